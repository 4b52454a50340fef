/*
 * Shows the shell's questions and the program's message boxes as modal Qt dialogs, with the active
 * window as parent. The open and save dialogs share one routine that differs only by accept mode.
 * Message boxes arrive through a handler installed by showMessageBoxesWithQt and may come from
 * other threads; those are handed to the thread of the application object, and the asking thread
 * waits for the answer.
 */
#include "ShellDialogs.h"

#include "InstrumentDocument.h"
#include "MessageBox.h"
#include "ShellStrings.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

namespace
{
// The document filter in Qt's form.
const char* const kFilter = "tessaphon Standalone Files (*.tess);;All Files (*)";

QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

int showBoxHere(const char* text, const char* caption, int buttons)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(caption), QString::fromUtf8(text),
                    QMessageBox::Ok, activeWindow());
    if (buttons == platform::kMessageBoxOkCancel)
    {
        // The box starts as an error with Ok alone; with two buttons it becomes a question, and
        // closing it with Escape then counts as Cancel.
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    }
    return box.exec() == QMessageBox::Ok ? platform::kMessageBoxAnswerOk
                                         : platform::kMessageBoxAnswerCancel;
}

// Boxes asked for on other threads are shown by the user-interface thread, which answers.
int showBox(void*, const char* text, const char* caption, int buttons)
{
    QCoreApplication* qt = QCoreApplication::instance();
    // This test must stay: a blocking queued call to the caller's own thread would deadlock.
    if (qt == nullptr || QThread::currentThread() == qt->thread())
        return showBoxHere(text, caption, buttons);
    int answer = platform::kMessageBoxAnswerCancel;
    // The lambda can capture locals by reference because this call returns only after it has run.
    // Until then `answer` holds Cancel.
    QMetaObject::invokeMethod(
        qt, [&] { answer = showBoxHere(text, caption, buttons); }, Qt::BlockingQueuedConnection);
    return answer;
}

std::string chooseDocument(QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(activeWindow());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(kFilter);
    // Qt adds this suffix to a name typed without one; mid(1) leaves off the extension's first
    // character.
    dialog.setDefaultSuffix(QString(kDocumentExtension).mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    return dialog.selectedFiles().front().toStdString();
}
} // namespace

std::string QtDialogs::chooseOpenPath()
{
    return chooseDocument(QFileDialog::AcceptOpen);
}

std::string QtDialogs::chooseSavePath()
{
    return chooseDocument(QFileDialog::AcceptSave);
}

// No is the default button, and whatever is not an explicit Yes answers false.
bool QtDialogs::askYesNo(const std::string& text)
{
    return QMessageBox::question(
               activeWindow(),
               QString::fromUtf8(shell::shellString(shell::kStringApplicationTitle)),
               QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::showAbout()
{
    QMessageBox box(activeWindow());
    box.setWindowTitle("About tessaphon ");
    box.setIconPixmap(QApplication::windowIcon().pixmap(32, 32));
    box.setText("tessaphon 1.6");
    box.setInformativeText("A 32-voice polyphonic synthesizer.\n"
                           "Engine, sounds, editor and standalone program by the Tessaphon "
                           "developers.");
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void showMessageBoxesWithQt()
{
    // showBox ignores its user pointer, hence the null.
    platform::setMessageBoxHandler(&showBox, nullptr);
}
