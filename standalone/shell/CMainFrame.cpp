/*
 * Builds the instrument's window (menu, tool bar and the native child view that hosts the editor)
 * and passes user actions on to the document, the application or the shell. Tool bar changes go to
 * the document, and showRouting copies the document's state back with signals blocked. Keys and
 * wheel turns are dispatched to the instrument in slot(); a negative slot means there is none, and
 * most actions then fall back to Qt or do nothing. Closing goes through closeFrame, which may be
 * refused while there are unsaved changes.
 */
#include "CMainFrame.h"

#include "Application.h"
#include "CPrefsDialog.h"
#include "CStandAloneToolBar.h"
#include "CStandaloneApp.h"
#include "RegisteredProducts.h"
#include "ShellKeys.h"
#include "ShellStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>

namespace
{
// Packs four characters into one integer, the first in the highest byte: "stCA" gives 0x73744341.
// The casts through uint8_t keep a negative char from spilling its sign into the other bytes.
constexpr VstInt32 fourCharacters(const char (&text)[5])
{
    return VstInt32((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                    (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}
constexpr VstInt32 kWheelTarget = fourCharacters("stCA");
constexpr VstInt32 kWheelMessage = fourCharacters("Whee");
// Qt reports wheel turns in eighths of a degree, and a usual notch is 15 degrees, hence 120.
constexpr float kWheelNotch = 120.0f;

// The menu's captions in the user's language.
struct MenuTexts
{
    const char* file;
    const char* newWindow;
    const char* open;
    const char* save;
    const char* saveAs;
    const char* preferences;
    const char* exit;
    const char* help;
    const char* about;
};

// The tables are filled by position, so their entries must follow the field order of MenuTexts. A
// language without a table gets English.
const MenuTexts& menuTexts()
{
    static const MenuTexts english{"&File", "&New",        "&Open...",
                                   "&Save", "Save &As...", "&Preferences",
                                   "E&xit", "&Help",       "&About tessaphon..."};
    static const MenuTexts french{"&Fichier",
                                  "&Nouveau",
                                  "&Ouvrir...",
                                  "&Enregistrer",
                                  "Enregistrer &sous...",
                                  "&Préférences",
                                  "&Quitter",
                                  "&Aide",
                                  "À &propos de tessaphon..."};
    static const MenuTexts japanese{"ファイル(&F)",
                                    "新規作成(&N)",
                                    "開く(&O)...",
                                    "上書き保存(&S)",
                                    "名前を付けて保存(&A)...",
                                    "環境設定(&P)",
                                    "終了(&X)",
                                    "ヘルプ(&H)",
                                    "tessaphon のバージョン情報(&A)..."};
    switch (shell::userLanguage())
    {
    case shell::Language::French:
        return french;
    case shell::Language::Japanese:
        return japanese;
    default:
        return english;
    }
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

CChildView::CChildView(QWidget* parent) : QWidget(parent)
{
    // The view needs a window of its own because openEditor hands its id to the instrument. The
    // painting attributes below keep Qt from filling a background under what the editor draws.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors, false);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

bool CChildView::event(QEvent* event)
{
    // Tab is a key for the instrument here, not a move to the next control.
    const bool press = event->type() == QEvent::KeyPress;
    if (press || event->type() == QEvent::KeyRelease)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* frame = dynamic_cast<CMainFrame*>(window());
        // QWidget::event would use Tab to move the focus before any key handler saw it, so the key
        // goes straight to the frame. It counts as handled even when the instrument does not want
        // it.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && frame != nullptr)
        {
            if (press)
                frame->keyPressEvent(key);
            else
                frame->keyReleaseEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

// The menu and tool bar are made before the signals are connected, since connectToolBar reaches
// into bar. The view sits in the central widget without a layout; resizeToEditor gives it its
// size. The frame is announced to the application last, once it is complete.
CMainFrame::CMainFrame(CStandaloneApp& owner, Application& application)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      shellApp(owner), app(application), document(application)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text(shell::shellString(shell::kStringFrameTitle)));
    buildMenu();
    bar = new CStandAloneToolBar(app, this);
    addToolBar(Qt::TopToolBarArea, bar);
    connectToolBar();
    auto* central = new QWidget(this);
    view = new CChildView(central);
    view->move(0, 0);
    setCentralWidget(central);
    shellApp.addFrame(this);
}

CMainFrame::~CMainFrame()
{
    // A frame closed through closeFrame has already been removed there; this call covers one
    // destroyed in any other way.
    shellApp.removeFrame(this);
}

void CMainFrame::buildMenu()
{
    const MenuTexts& t = menuTexts();
    fileMenu = menuBar()->addMenu(text(t.file));
    QAction* newWindow = fileMenu->addAction(text(t.newWindow), [this] { shellApp.onFileNew(); });
    newWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* open = fileMenu->addAction(text(t.open), [this] { shellApp.onFileOpen(); });
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* save = fileMenu->addAction(text(t.save), [this] { document.save(shellApp); });
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    fileMenu->addAction(text(t.saveAs), [this] { document.saveAs(shellApp); });
    // The dialog is modal and lives on the stack, so its callback cannot outlast the frame's this
    // pointer while exec runs.
    QAction* preferences =
        fileMenu->addAction(text(t.preferences),
                            [this]
                            {
                                CPrefsDialog dialog(
                                    app, [this] { shellApp.devicesChanged(); }, this);
                                dialog.exec();
                            });
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    fileMenu->addSeparator();
    // Recent files are inserted before this second separator, so they stand between the two.
    // updateRecentMenu needs it to exist, hence the call at the end.
    recentSeparator = fileMenu->addSeparator();
    exitAction = fileMenu->addAction(text(t.exit), [this] { close(); });
    QMenu* help = menuBar()->addMenu(text(t.help));
    help->addAction(text(t.about), [this] { shellApp.onAppAbout(); });
    updateRecentMenu();
}

// Rebuilds the entries from scratch. Captions count from 1 and the calls from 0: the first file
// shows as "&1 path" and triggers onOpenRecentFile(0). With no files the second separator is
// hidden, so two do not stand together.
void CMainFrame::updateRecentMenu()
{
    for (QAction* action : recentActions)
    {
        fileMenu->removeAction(action);
        delete action;
    }
    recentActions.clear();
    const std::vector<std::string>& files = shellApp.recentFiles();
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const int index = static_cast<int>(i);
        auto* action = new QAction(
            QString("&%1 %2").arg(index + 1).arg(QString::fromStdString(files[i])), fileMenu);
        connect(action, &QAction::triggered, this,
                [this, index] { shellApp.onOpenRecentFile(index); });
        fileMenu->insertAction(recentSeparator, action);
        recentActions.push_back(action);
    }
    recentSeparator->setVisible(!files.empty());
}

void CMainFrame::connectToolBar()
{
    connect(bar->midiIn, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int selection) { document.selectMidiIn(selection); });
    connect(bar->channel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int selection) { document.selectMidiChannel(selection); });
    connect(bar->range, &QCheckBox::toggled, this,
            [this](bool on)
            {
                // Without an instrument the switch changes neither the controls nor the document.
                if (slot() < 0)
                    return;
                bar->setRangeEnabled(on);
                document.selectKeyRange(on);
            });
    connect(bar->low, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int low)
            {
                document.selectLowKey(low);
                // Choosing one bound may move the other in the document, so the other box is
                // refreshed from there. Its signal is blocked, or showing the value would come
                // back as a choice of the user's. The high box below does the same for the low
                // one.
                const QSignalBlocker quiet(bar->high);
                bar->high->setValue(document.rangeHigh());
            });
    connect(bar->high, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int high)
            {
                document.selectHighKey(high);
                const QSignalBlocker quiet(bar->low);
                bar->low->setValue(document.rangeLow());
            });
    connect(bar->octave, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int octave) { document.selectOctave(octave); });
    connect(bar->outputs, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int pair)
            {
                // A combo box reports -1 when it is emptied or has no selection; that is no choice
                // of a pair and must not reach the document.
                if (pair >= 0)
                    document.selectOutputPair(pair);
            });
    connect(bar->inputs, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int pair)
            {
                if (pair >= 0)
                    document.selectInputPair(pair);
            });
    connect(bar->panic, &QAction::triggered, this,
            [this]
            {
                if (slot() >= 0)
                    app.panic();
            });
}

void CMainFrame::showRouting()
{
    // The blockers last until the end of the method, so that showing the stored routing does not
    // write it back through the handlers of connectToolBar.
    const QSignalBlocker a(bar->midiIn), b(bar->channel), c(bar->low), d(bar->high), e(bar->octave),
        f(bar->outputs), g(bar->inputs);
    bar->midiIn->setCurrentIndex(document.midiInSelection());
    bar->channel->setCurrentIndex(document.midiChannel());
    bar->setRangeEnabled(document.rangeOn() != 0);
    bar->low->setValue(document.rangeLow());
    bar->high->setValue(document.rangeHigh());
    bar->octave->setValue(document.octave());
    bar->outputs->setCurrentIndex(document.outputPairSelection());
    bar->inputs->setCurrentIndex(document.inputPairSelection());
}

bool CMainFrame::openInstrument(const std::string& name)
{
    // The requested name shows while the instrument loads; after success the document's own name
    // replaces it.
    setWindowTitle(QString::fromStdString(name));
    if (!document.openInstrument(name))
        return false;
    setWindowTitle(QString::fromStdString(document.instrumentName()));
    showRouting();
    openEditor();
    return true;
}

// The title and controls change only after the document has loaded. Unlike openInstrument, this
// method does not call openEditor.
bool CMainFrame::openDocument(const std::string& path)
{
    if (!document.openDocument(path))
        return false;
    setWindowTitle(QString::fromStdString(document.instrumentName()));
    showRouting();
    return true;
}

void CMainFrame::openEditor()
{
    if (slot() < 0)
        return;
    // Sized first, so that the window is made at its size; the editor reports its size again
    // as a host event once it is open.
    int w = 0;
    int h = 0;
    if (VstInstrument* instrument = app.instrument(slot());
        instrument != nullptr && instrument->getEditorSize(w, h) == 0)
        resizeToEditor(w, h);
    // The window id is an X11 window only on Qt's xcb platform. On others the frame is still
    // sized, but no editor is opened into it.
    if (QGuiApplication::platformName() == "xcb")
        app.openEditor(slot(), reinterpret_cast<void*>(view->winId()));
}

// Fixes every size, so the user cannot stretch the frame. Menu and tool bar count by their size
// hints, which are available before the window is first laid out. An 800 by 600 editor under a
// menu of 22 and a tool bar of 40 makes a frame of 800 by 662.
void CMainFrame::resizeToEditor(int editorWidth, int editorHeight)
{
    editorW = editorWidth;
    editorH = editorHeight;
    view->setFixedSize(editorW, editorH);
    centralWidget()->setFixedSize(editorW, editorH);
    const int menu = menuBar()->sizeHint().height();
    const int tools = bar->sizeHint().height();
    setFixedSize(editorW, menu + tools + editorH);
}

// Refills the tool bar's lists and applies the document's routing to them again, then shows the
// result. Without an instrument just the lists and controls are renewed.
void CMainFrame::refillRouting()
{
    bar->fillMidiInputs();
    bar->fillPairs();
    if (slot() >= 0)
    {
        document.applyRouting();
        // A pair whose stored name the device no longer has plays through the first pair, so
        // that no instrument is left routed to channels that are gone; the name is kept.
        const bool modified = app.isModified(slot());
        if (bar->outputs->count() > 0 && document.outputPairSelection() == 0)
            app.setOutputPair(slot(), 0, 1);
        if (bar->inputs->count() > 0 && document.inputPairSelection() == 0)
            app.setInputPair(slot(), 0, 1);
        app.setModified(slot(), modified);
    }
    showRouting();
}

// Answers false, with nothing changed, when the user declines to lose unsaved changes. Otherwise
// it closes the instrument and takes the frame off the application's list. The frame is hidden but
// not deleted here; deletion follows from an accepted close event.
bool CMainFrame::closeFrame()
{
    if (slot() >= 0 && document.isModified())
    {
        raise();
        activateWindow();
        if (!shellApp.dialogs().askYesNo(shell::shellString(shell::kStringUnsavedChanges)))
            return false;
    }
    closing = true;
    hide();
    document.closeInstrument();
    shellApp.removeFrame(this);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // When closeFrame has already run, closing is set and the question is not asked twice.
    // Accepting the event deletes the frame, because of WA_DeleteOnClose; ignoring it keeps the
    // window open.
    if (closing || closeFrame())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag goes along because Qt uses the same key code for a digit on the keypad and
    // in the main row. An answer of 0 means no virtual key, and Qt then handles the event.
    const int virtualKey =
        shell::virtualKeyOf(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    if (slot() < 0 || virtualKey == 0)
    {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // A modifier key counts as down while it goes down.
    const int key = event->key();
    const Qt::KeyboardModifiers held = event->modifiers();
    // Each modifier is added at most once, whether it is held or is the key itself. Pressing Shift
    // with Control down gives kModifierControl + kModifierShift.
    int modifiers = 0;
    if ((held & Qt::ControlModifier) || key == Qt::Key_Control)
        modifiers += shell::kModifierControl;
    if ((held & Qt::ShiftModifier) || key == Qt::Key_Shift)
        modifiers += shell::kModifierShift;
    if ((held & Qt::AltModifier) || key == Qt::Key_Alt)
        modifiers += shell::kModifierAlt;
    const VstIntPtr answer =
        app.dispatch(slot(), effEditKeyDown, shell::keyDownIndex(virtualKey),
                     shell::mapVirtualKey(virtualKey), nullptr, static_cast<float>(modifiers));
    // An answer of -1 means that the instrument used the key. With any other the event goes on to
    // Qt's default handling.
    if (answer == -1)
        event->accept();
    else
        QMainWindow::keyPressEvent(event);
}

void CMainFrame::keyReleaseEvent(QKeyEvent* event)
{
    const int virtualKey =
        shell::virtualKeyOf(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    // A held key repeats its key-down alone.
    if (slot() < 0 || virtualKey == 0 || event->isAutoRepeat())
    {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    // A key-up carries no modifiers, so the last argument is 0.
    const VstIntPtr answer = app.dispatch(slot(), effEditKeyUp, shell::keyUpIndex(virtualKey),
                                          shell::mapVirtualKey(virtualKey), nullptr, 0.0f);
    if (answer == -1)
        event->accept();
    else
        QMainWindow::keyReleaseEvent(event);
}

void CMainFrame::wheelEvent(QWheelEvent* event)
{
    if (slot() < 0)
    {
        event->ignore();
        return;
    }
    // The vertical turn is sent in notches: 120 becomes 1.0, -240 becomes -2.0, and a fine step of
    // 30 becomes 0.25. The answer is not looked at; the event is accepted either way.
    const auto delta = static_cast<int16_t>(event->angleDelta().y());
    app.dispatch(slot(), effVendorSpecific, kWheelTarget, kWheelMessage, nullptr,
                 static_cast<float>(delta) / kWheelNotch);
    event->accept();
}

// Looks for the product's .ico file and sets its best image as the frame's icon. With no
// registered product or no readable image the icon stays empty, and Qt then falls back to the
// application's icon.
void setFrameIcon(CMainFrame& frame, const std::string& instrumentName)
{
    // The path comes from the registered entry alone: the document's text names no file.
    const RegisteredProduct* product = findRegisteredProduct(instrumentName);
    QIcon icon;
    if (product != nullptr)
    {
        QImageReader reader(
            QString::fromStdString(product->installFolder + "/" + product->productName + ".ico"));
        QImage best;
        // The image of 64 pixels, else the largest, drawn at 64.
        for (int i = 0; i < std::max(1, reader.imageCount()); ++i)
        {
            if (i > 0 && !reader.jumpToNextImage())
                break;
            const QImage image = reader.read();
            if (image.isNull())
                continue;
            // Widths 16, 32, 64, 256 end with 64, since a larger image no longer replaces it.
            // Widths 16, 48, 256 end with 256, which is then scaled down.
            if (best.isNull() || image.width() == 64 ||
                (best.width() != 64 && image.width() > best.width()))
                best = image;
        }
        if (!best.isNull())
            icon = QIcon(QPixmap::fromImage(
                best.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    frame.setWindowIcon(icon);
}
