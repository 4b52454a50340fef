/*
 * Runs the program's life: it starts the engine, opens the instrument windows, keeps the list of
 * recent files and shuts everything down. run() goes through initInstance(), the event loop and
 * exitInstance(), and a failed start takes the same way out. Windows are tracked in frameList
 * through addFrame() and removeFrame(), and removing the last one ends the event loop. The engine
 * reaches this object through static callbacks that carry it as their user pointer; work that must
 * happen on the user-interface thread is queued to the receiver member.
 */
#include "CStandaloneApp.h"

#include "Application.h"
#include "CMainFrame.h"
#include "FileTypes.h"
#include "MessageBox.h"
#include "Midi.h"
#include "RegisteredProducts.h"
#include "ShellStrings.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace
{
bool hasExtension(const std::string& path, const std::string& extension)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so "/a.b/file" has no extension. The
    // comparison includes the dot and is case-sensitive.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return path.compare(dot, std::string::npos, extension) == 0;
}

bool onUserInterfaceThread()
{
    // Without an application object the answer is no, and the caller then queues its work.
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

CStandaloneApp::CStandaloneApp(Application& application, ShellDialogs& dialogs)
    : app(application), shellDialogs(dialogs)
{
}

CStandaloneApp::~CStandaloneApp()
{
    if (started)
        exitInstance(0);
}

void CStandaloneApp::useMidiInput(std::unique_ptr<Midi> midi)
{
    midiInput = std::move(midi);
}

bool CStandaloneApp::initInstance(const std::vector<std::string>& arguments)
{
    // Set before anything else, so that exitInstance() also cleans up after a start that fails
    // further down.
    started = true;
    recent = readRecentFiles();

    app.setIdlePoster(&CStandaloneApp::postIdle, this);
    app.init(std::move(midiInput));
    app.setHostEventCallback(&CStandaloneApp::hostEventCallback, this);
    app.setDeviceEventPoster(&CStandaloneApp::postDeviceEvent, this);
    loadSettingsAndStartEngine(app, saved);

    // Without a product there is nothing to load: the start ends here, before any window.
    scanRegisteredProducts();
    if (registersFileTypes)
    {
        const RegisteredProduct* product = findRegisteredProduct(kDefaultInstrument);
        filetypes::registerFileTypes(filetypes::programPath(),
                                     product != nullptr ? product->installFolder : std::string());
    }
    if (getRegisteredProductCount() == 0)
    {
        platform::messageBox(shell::shellString(shell::kStringLibraryNotFound),
                             shell::shellString(shell::kStringApplicationTitle),
                             platform::kMessageBoxOk);
        startCode = -1;
        return false;
    }

    // The first argument that is not an option names a file to open.
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        if (!arguments[i].empty() && arguments[i][0] != '-')
        {
            openDocumentFile(arguments[i]);
            break;
        }
    }
    if (frameList.empty())
        onFileNew();
    if (frameList.empty())
    {
        startCode = 1;
        return false;
    }
    // A document that failed to open can have emptied the window list and set this flag through
    // removeFrame(). The exit() made there has no effect before the event loop runs, so the flag
    // alone needs resetting.
    quitting = false;
    startCode = 0;
    return true;
}

int CStandaloneApp::exitInstance(int code)
{
    if (!started)
        return code;
    // Cleared first: a second call returns at once, and removeFrame() no longer asks the event
    // loop to end while the windows close.
    started = false;
    // Closing or deleting a window can take it out of frameList, which would upset a loop over the
    // list itself, so both loops use a copy.
    const std::vector<CMainFrame*> open = frameList;
    for (CMainFrame* frame : open)
        frame->closeFrame();
    for (CMainFrame* frame : open)
        delete frame;
    frameList.clear();
    // Windows closed by the user wait for the event loop to delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The settings are written while the engine is still up, and its host callback is removed
    // before the shutdown so that no late host event arrives here.
    saveSettings(app);
    writeRecentFiles(recent);
    app.setHostEventCallback(nullptr, nullptr);
    app.shutdown();
    return code;
}

int CStandaloneApp::run(const std::vector<std::string>& arguments)
{
    if (!initInstance(arguments))
        return exitInstance(startCode);
    const int code = QCoreApplication::exec();
    return exitInstance(code);
}

void CStandaloneApp::onFileNew()
{
    auto* frame = new CMainFrame(*this, app);
    if (!frame->openInstrument(kDefaultInstrument))
    {
        delete frame;
        return;
    }
    frame->show();
    frame->clientView()->setFocus();
}

void CStandaloneApp::onFileOpen()
{
    const std::string path = shellDialogs.chooseOpenPath();
    if (!path.empty())
        openDocumentFile(path);
}

void CStandaloneApp::onOpenRecentFile(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= recent.size())
        return;
    // A copy is needed, not a reference: opening the document calls addRecentFile(), which erases
    // and moves the entries of this very list.
    const std::string path = recent[static_cast<std::size_t>(index)];
    // An entry with another extension is dropped without being opened, and so is one that fails to
    // open.
    if (!hasExtension(path, kDocumentExtension) || !openDocumentFile(path))
        removeRecentFile(path);
}

void CStandaloneApp::onAppAbout()
{
    shellDialogs.showAbout();
}

bool CStandaloneApp::openDocumentFile(const std::string& path)
{
    if (hasExtension(path, kDocumentExtension))
    {
        auto* frame = new CMainFrame(*this, app);
        if (!frame->openDocument(path))
        {
            delete frame;
            return false;
        }
        addRecentFile(path);
        setFrameIcon(*frame, frame->instrumentDocument().instrumentName());
        frame->openEditor();
        frame->show();
        frame->clientView()->setFocus();
        return true;
    }
    return hasExtension(path, kBankExtension);
}

CMainFrame* CStandaloneApp::findFrameBySlot(int slot) const
{
    for (CMainFrame* frame : frameList)
    {
        if (frame->slot() == slot)
            return frame;
    }
    return nullptr;
}

void CStandaloneApp::addFrame(CMainFrame* frame)
{
    if (std::find(frameList.begin(), frameList.end(), frame) == frameList.end())
        frameList.push_back(frame);
}

void CStandaloneApp::removeFrame(CMainFrame* frame)
{
    const auto at = std::find(frameList.begin(), frameList.end(), frame);
    if (at == frameList.end())
        return;
    frameList.erase(at);
    // During exitInstance() the started flag is already false, so emptying the list then requests
    // no further exit.
    if (frameList.empty() && started)
    {
        quitting = true;
        QCoreApplication::exit(0);
    }
}

void CStandaloneApp::devicesChanged()
{
    for (CMainFrame* frame : frameList)
        frame->refillRouting();
}

void CStandaloneApp::onHostEvent(int slot, int opcode, int index, VstIntPtr value)
{
    if (opcode != audioMasterSizeWindow)
        return;
    // Width and height are taken as signed 16-bit numbers, so higher bits are dropped: a value of
    // 0x10190 gives 400. A slot without a window is ignored.
    if (CMainFrame* frame = findFrameBySlot(slot))
        frame->resizeToEditor(static_cast<int16_t>(index), static_cast<int16_t>(value));
}

int CStandaloneApp::hostEventCallback(int slot, int opcode, int index, VstIntPtr value, void* user)
{
    auto* self = static_cast<CStandaloneApp*>(user);
    // On the user-interface thread the window is resized before the engine gets its answer. From
    // another thread the event is queued, since widgets may only be touched on their own thread.
    if (onUserInterfaceThread())
        self->onHostEvent(slot, opcode, index, value);
    else
        QMetaObject::invokeMethod(
            &self->receiver,
            [self, slot, opcode, index, value] { self->onHostEvent(slot, opcode, index, value); },
            Qt::QueuedConnection);
    return 0;
}

void CStandaloneApp::postIdle(void* user)
{
    auto* self = static_cast<CStandaloneApp*>(user);
    // One idle waits at a time: a busy user-interface thread is not flooded.
    if (self->idlePending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &self->receiver,
        [self]
        {
            // The flag is cleared before idle() runs, so a request that arrives meanwhile queues
            // another call instead of being lost.
            self->idlePending.store(false);
            self->app.idle();
        },
        Qt::QueuedConnection);
}

void CStandaloneApp::postDeviceEvent(void* user, int protocol, DeviceEvent event)
{
    auto* self = static_cast<CStandaloneApp*>(user);
    QMetaObject::invokeMethod(
        &self->receiver,
        [self, protocol, event]
        {
            // The engine must deal with the event first, because devicesChanged() refills the
            // toolbars from the engine's state.
            self->app.handleDeviceEvent(protocol, event);
            self->devicesChanged();
        },
        Qt::QueuedConnection);
}

std::string CStandaloneApp::chooseSavePath()
{
    return shellDialogs.chooseSavePath();
}

void CStandaloneApp::addRecentFile(const std::string& path)
{
    // Erasing first moves a known path to the front instead of listing it twice: A, B, C becomes
    // C, A, B when C is opened. Beyond the limit, the oldest entries at the end fall off.
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > static_cast<std::size_t>(settings::kRecentFileCount))
        recent.resize(static_cast<std::size_t>(settings::kRecentFileCount));
    updateRecentMenus();
}

void CStandaloneApp::removeRecentFile(const std::string& path)
{
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    updateRecentMenus();
}

void CStandaloneApp::updateRecentMenus()
{
    for (CMainFrame* frame : frameList)
        frame->updateRecentMenu();
}
