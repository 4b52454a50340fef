#pragma once

// The standalone program's application object: it starts the engine with the saved settings,
// keeps the list of instrument windows, opens documents and new windows, keeps the ten recent
// files, routes the instruments' host events to their windows, runs the editors' idle on the
// user-interface thread, and at the end closes every window, saves the settings and stops the
// engine. The QApplication is made before it and outlives it.
//
//     QApplication qt(argc, argv);
//     QtDialogs dialogs;
//     CStandaloneApp shell(*Application::instance(), dialogs);
//     return shell.run(arguments);         // the program's exit status

#include "InstrumentDocument.h"
#include "ShellDialogs.h"
#include "ShellSettings.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class Application;
class CMainFrame;
class Midi;

class CStandaloneApp : public DocumentDialogs
{
public:
    static constexpr const char* kDefaultInstrument = "tessaphon";
    static constexpr const char* kBankExtension = ".tessbank";

    CStandaloneApp(Application& app, ShellDialogs& dialogs);
    ~CStandaloneApp() override;
    CStandaloneApp(const CStandaloneApp&) = delete;
    CStandaloneApp& operator=(const CStandaloneApp&) = delete;

    // The engine's MIDI input, in place of the machine's (before initInstance).
    void useMidiInput(std::unique_ptr<Midi> midi);

    // The start: the recent files, the engine with the saved settings, the registered products
    // (none: string 106 and the start fails with -1), the first file named by the arguments
    // (the program's own name left out), and a new window when none opened (none: the start
    // fails with 1). False when the start failed; exitCode() then tells the status.
    bool initInstance(const std::vector<std::string>& arguments);
    // The end: every window closed, the settings and the recent files saved, the engine
    // stopped. Answers `code`.
    int exitInstance(int code);
    // initInstance, the event loop until the last window closed, exitInstance.
    int run(const std::vector<std::string>& arguments);
    int exitCode() const { return startCode; }
    // Set when the last window closed (the event loop is asked to end with 0).
    bool quitRequested() const { return quitting; }

    // Whether the start registers the document types with the desktop (on unless turned off
    // before initInstance).
    void setRegistersFileTypes(bool on) { registersFileTypes = on; }

    // The commands.
    void onFileNew();
    void onFileOpen();
    // An index outside the list does nothing; an entry that does not open leaves the list.
    void onOpenRecentFile(int index);
    void onAppAbout();
    // ".tess": a window with that document; ".tessbank": true, nothing opened; else false.
    bool openDocumentFile(const std::string& path);

    const std::vector<CMainFrame*>& frames() const { return frameList; }
    CMainFrame* findFrameBySlot(int slot) const;
    void addFrame(CMainFrame* frame);
    // Takes the window out of the list; the last one out asks the event loop to end.
    void removeFrame(CMainFrame* frame);
    // After the device changed: every window's lists filled again and its routing re-applied.
    void devicesChanged();

    // An instrument's host event: a size request resizes the window of its slot.
    void onHostEvent(int slot, int opcode, int index, VstIntPtr value);

    const std::vector<std::string>& recentFiles() const { return recent; }
    // DocumentDialogs
    std::string chooseSavePath() override;
    void addRecentFile(const std::string& path) override;
    void removeRecentFile(const std::string& path);

    ShellDialogs& dialogs() { return shellDialogs; }
    const SavedSettings& savedSettings() const { return saved; }

private:
    static int hostEventCallback(int slot, int opcode, int index, VstIntPtr value, void* user);
    static void postIdle(void* user);
    static void postDeviceEvent(void* user, int protocol, DeviceEvent event);
    void updateRecentMenus();

    Application& app;
    ShellDialogs& shellDialogs;
    std::unique_ptr<Midi> midiInput;
    SavedSettings saved;
    std::vector<CMainFrame*> frameList;
    std::vector<std::string> recent;
    // The receiver of the calls posted from other threads: the editors' idle, host events and
    // device events run on the user-interface thread through it.
    QObject receiver;
    std::atomic<bool> idlePending{false};
    bool registersFileTypes = true;
    bool started = false;
    bool quitting = false;
    int startCode = 0;
};
