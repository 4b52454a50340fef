// The shell in real windows, on the tests' own X server: the editor's window inside the client
// view, keys typed into a focused window, and a whole run of the program on a JACK server of
// the test's own, from the saved settings to the settings written at the end; the preferences
// on a JACK server, and a saved document opened by the desktop through the registered types.

#include "BTessaphonKeyboard.h"
#include "CBitmap.h"
#include "CPrefsDialog.h"
#include "CStandAloneToolBar.h"
#include "ChildProcess.h"
#include "FileTypes.h"
#include "FrequencyAnalysis.h"
#include "HostedEditor.h"
#include "JackManager.h"
#include "JackTestServer.h"
#include "PanelLayout.h"
#include "ParameterSettings.h"
#include "RegistryStore.h"
#include "ShellDialogs.h"
#include "ShellFixture.h"
#include "ShellSettings.h"
#include "SignalMeasure.h"
#include "TempFolder.h"
#include "XvfbServer.h"
#include "parameters/ParameterTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

// Last: Xlib defines names (None, Bool, Status) that other headers use.
#include <X11/Xlib.h>

namespace registry = platform::registry;

namespace
{
using Clock = std::chrono::steady_clock;

// Runs the event loop until the condition holds; false after the timeout.
bool processUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = Clock::now() + timeout;
    while (!condition())
    {
        if (Clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Lets the windows draw what they were asked to, for a screenshot to look at.
void settle()
{
    const auto until = Clock::now() + std::chrono::milliseconds(300);
    processUntil([&] { return Clock::now() > until; });
}

// The X server's own answers about a window.
struct XGeometry
{
    unsigned long parent = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned long> children;
};

XGeometry geometryOf(unsigned long window)
{
    XGeometry g;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return g;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0)
    {
        g.x = attributes.x;
        g.y = attributes.y;
        g.width = attributes.width;
        g.height = attributes.height;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0)
    {
        g.parent = parent;
        g.children.assign(children, children + count);
        XFree(children);
    }
    XCloseDisplay(display);
    return g;
}

std::string pngFolder()
{
    const char* folder = std::getenv("TESSAPHON_PNG_DIR");
    const QString path = folder != nullptr ? folder : "/tmp/tessaphon-png";
    QDir().mkpath(path);
    return path.toStdString();
}

// What the server shows of a window, its children included.
QImage screenshot(QWidget& window)
{
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class ShellWindow : public ShellFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "no X server of the tests' own (Xvfb)";
    }

    // The real instrument in the program's one window, drawn.
    CMainFrame& startTessaphon()
    {
        registry.addTessaphon();
        EXPECT_TRUE(start());
        CMainFrame& frame = onlyFrame();
        EXPECT_TRUE(processUntil([&] { return frame.windowHandle()->isExposed(); }));
        settle();
        return frame;
    }

    CMainFrame& startWithFake()
    {
        registerFake();
        EXPECT_TRUE(start());
        CMainFrame& frame = onlyFrame();
        EXPECT_TRUE(processUntil([&] { return frame.windowHandle()->isExposed(); }));
        return frame;
    }
};

TEST_F(ShellWindow, TheEditorOpensInTheClientViewsWindowBelowTheToolbar)
{
    fake.state().setup.editorWidth = 1016;
    fake.state().setup.editorHeight = 700;
    CMainFrame& frame = startWithFake();

    const std::vector<FakeCall> opens = fake.dispatchesOf(effEditOpen);
    ASSERT_EQ(opens.size(), 1u);
    const unsigned long view = frame.clientView()->winId();
    const XGeometry placed = geometryOf(view);
    EXPECT_EQ(placed.width, 1016);
    EXPECT_EQ(placed.height, 700);
    // The view's window lies in the frame's window, right below the menu and the toolbar.
    const QPoint top = frame.clientView()->mapTo(&frame, QPoint(0, 0));
    EXPECT_EQ(top.y(), frame.menuBar()->height() + frame.toolBar()->height());
    EXPECT_EQ(frame.height(), top.y() + 700);
    EXPECT_EQ(frame.width(), 1016);
    settle();
    screenshot(frame).save(QString::fromStdString(pngFolder() + "/shell-fake-window.png"));
}

TEST_F(ShellWindow, AKeyTypedInTheFocusedWindowReachesTheInstrumentWithItsCode)
{
    CMainFrame& frame = startWithFake();
    frame.activateWindow();
    const std::string window = std::to_string(frame.winId());
    auto focus = startXdotool({"windowfocus", "--sync", window});
    ASSERT_TRUE(focus->wait(std::chrono::seconds(5)).has_value());
    ASSERT_TRUE(processUntil([&] { return frame.isActiveWindow(); }));

    auto typed = startXdotool({"key", "F5", "a"});
    const bool reached = processUntil([&] { return fake.dispatchesOf(effEditKeyUp).size() >= 2; });
    typed->wait(std::chrono::seconds(5));
    ASSERT_TRUE(reached);
    const std::vector<FakeCall> downs = fake.dispatchesOf(effEditKeyDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].index, 0);
    EXPECT_EQ(downs[0].value, 44); // F5
    EXPECT_EQ(downs[1].index, 'a');
    EXPECT_EQ(downs[1].value, 0);
}

TEST_F(ShellWindow, TessaphonsEditorShowsInTheWindowAsItRendersHeadless)
{
    registry.addTessaphon();
    ASSERT_TRUE(start());
    CMainFrame& frame = onlyFrame();
    ASSERT_TRUE(processUntil([&] { return frame.windowHandle()->isExposed(); }));
    EXPECT_EQ(frame.editorWidth(), 1016);
    EXPECT_EQ(frame.editorHeight(), 700);
    EXPECT_EQ(frame.height(), frame.menuBar()->height() + frame.toolBar()->height() + 700);
    const std::vector<unsigned long> editorWindows =
        geometryOf(frame.clientView()->winId()).children;
    if (editorWindows.empty())
        GTEST_SKIP() << "this build's editor opens no window of its own";
    const XGeometry editor = geometryOf(editorWindows.front());
    EXPECT_EQ(editor.width, 1016);
    EXPECT_EQ(editor.height, 700);

    // The same editor opened headless, in an instance of the instrument linked into the test
    // and told it is in this program: every pixel of the window's editor is that render's.
    HostAnswers standalone;
    standalone.vendor = "BrisvaneStandalone";
    standalone.product = "Tessaphon Standalone";
    HostedEditor alone(standalone);
    ASSERT_TRUE(alone.created());
    ASSERT_TRUE(alone.open());
    CFrame& headless = *alone.editor().getFrame();
    headless.draw();
    std::vector<unsigned int> rendered(std::size_t(1016) * 700);
    for (int y = 0; y < 700; ++y)
    {
        for (int x = 0; x < 1016; ++x)
        {
            const CColor p = headless.getContext()->getPixel(x, y);
            rendered[std::size_t(y) * 1016 + std::size_t(x)] =
                (unsigned(p.red) << 16) | (unsigned(p.green) << 8) | unsigned(p.blue);
        }
    }
    alone.close();

    const int top = frame.clientView()->mapTo(&frame, QPoint(0, 0)).y();
    long differing = -1;
    processUntil(
        [&]
        {
            const QImage image = screenshot(frame);
            differing = 0;
            for (int y = 0; y < 700; ++y)
                for (int x = 0; x < 1016; ++x)
                    differing += (image.pixel(x, top + y) & 0xFFFFFFu) !=
                                 rendered[std::size_t(y) * 1016 + std::size_t(x)];
            return differing == 0;
        });
    EXPECT_EQ(differing, 0) << "pixels of the window's editor unlike the headless render";
    settle();
    screenshot(frame).save(QString::fromStdString(pngFolder() + "/shell-tessaphon-window.png"));
}

TEST_F(ShellWindow, TheProgramPlaysOnTheSavedServerAndWritesTheSettingsWhenTheLastWindowCloses)
{
    quietJack();
    JackTestServer server(48000, 256);
    if (!server.available())
        GTEST_SKIP() << server.why();
    registerFake();
    std::string driver;
    {
        Application probe;
        probe.init(std::make_unique<FakeMidi>(0));
        probe.selectProtocol(Audio::kProtocolJack);
        driver = probe.getDriverName(0);
        probe.shutdown();
    }
    ASSERT_EQ(
        registry::writeValue(registry::Hive::User, settings::kSettingsKey, "protocol", "JACK"), 0);
    ASSERT_EQ(registry::writeValue(registry::Hive::User, settings::kSettingsKey, "driver", driver),
              0);
    ASSERT_EQ(registry::writeValue(registry::Hive::User, settings::kSettingsKey, "knobmode", "1"),
              0);

    JackCapture capture(server.name(), 2, 2.0);
    ASSERT_TRUE(capture.ready());
    shell = std::make_unique<CStandaloneApp>(app, dialogs);
    shell->useMidiInput(std::make_unique<FakeMidi>(1));
    int protocolWhileRunning = -1;
    std::vector<float> left;
    std::vector<float> right;
    QTimer::singleShot(0,
                       [&]
                       {
                           protocolWhileRunning = app.getCurrentProtocol();
                           auto& jack = static_cast<JackManager&>(
                               *app.audio()->manager(Audio::kProtocolJack));
                           capture.connect(jack.outputPortName(0), 0);
                           capture.connect(jack.outputPortName(1), 1);
                           capture.restart();
                           capture.waitForFrames(4800, std::chrono::seconds(5));
                           left = capture.channel(0);
                           right = capture.channel(1);
                           shell->frames().front()->close();
                       });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); }); // never a hang
    EXPECT_EQ(shell->run({"tessaphon"}), 0);
    EXPECT_EQ(protocolWhileRunning, Audio::kProtocolJack);
    ASSERT_GE(left.size(), 4800u);
    // The fake plays 0.125 on its first output and 0.25 on its second, on the saved server.
    EXPECT_NEAR(left[4000], 0.125f, 1e-6f);
    EXPECT_NEAR(right[4000], 0.25f, 1e-6f);

    const SavedSettings saved = settings::readSettings();
    EXPECT_EQ(saved.protocol, "JACK");
    EXPECT_EQ(saved.driver, driver);
    EXPECT_EQ(saved.sampleRate, 48000);
    EXPECT_EQ(saved.knobMode, 1);
    EXPECT_GT(saved.latency, 0);
}
TEST_F(ShellWindow, TheFirstStartPlaysOnTheJackServerThatAnswers)
{
    quietJack();
    JackTestServer server(44100, 256);
    if (!server.available())
        GTEST_SKIP() << server.why();
    registerFake();
    ASSERT_TRUE(start());
    EXPECT_EQ(app.getCurrentProtocol(), Audio::kProtocolJack);
    EXPECT_EQ(app.getCurrentDriver(), 0);
    EXPECT_EQ(app.getSampleRate(), 44100.0f);
}

TEST_F(ShellWindow, TheProgramEndsWithZeroWhenItsWindowIsLeftByItsMenu)
{
    registerFake();
    ChildProcess program({TESSAPHON_PROGRAM_PATH});
    ASSERT_TRUE(program.started());
    auto found = startXdotool({"search", "--sync", "--onlyvisible", "--name", fake.productName()});
    const std::optional<std::string> window = found->readLine(std::chrono::seconds(10));
    ASSERT_TRUE(window.has_value()) << "the program showed no window";
    auto focus = startXdotool({"windowfocus", "--sync", *window});
    focus->wait(std::chrono::seconds(5));
    // File, then Exit, by their keys.
    auto keys = startXdotool({"key", "--delay", "100", "alt+f", "x"});
    keys->wait(std::chrono::seconds(5));
    const std::optional<int> status = program.wait(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(settings::readSettings().knobMode, 0);
    std::string written;
    EXPECT_EQ(
        registry::readValue(registry::Hive::User, settings::kSettingsKey, "knobmode", written),
        registry::kRegistryOk);
    EXPECT_EQ(written, "0");
}
// The keyboard row of the keyboard panel.
const layout::WidgetRow& keyboardRow()
{
    const layout::PanelLayout& panel = layout::kKeyboardPanelLayout;
    for (int i = 0; i < panel.count; ++i)
    {
        if (panel.rows[i].kind == layout::WidgetKind::Keyboard)
            return panel.rows[i];
    }
    ADD_FAILURE() << "no keyboard in the keyboard panel";
    return panel.rows[0];
}

// What a player hears who holds A4 (note 69) down with the pointer on the window's on-screen
// keyboard for 0.8 s: the whole capture from the press on, or nothing when the press failed.
std::vector<float> pressA4At(QPoint view, JackCapture& capture);

std::vector<float> pressA4(CMainFrame& frame, JackCapture& capture)
{
    return pressA4At(frame.clientView()->mapToGlobal(QPoint(0, 0)), capture);
}

// The same press on a window whose client view begins at `view` on the screen.
std::vector<float> pressA4At(QPoint view, JackCapture& capture)
{
    const layout::WidgetRow& keyboard = keyboardRow();
    int x = 0;
    // In the lower part of its key.
    while (x < keyboard.width &&
           BTessaphonKeyboard::keyAt(x, 185) != 69 - BTessaphonKeyboard::kLowestNote)
        ++x;
    EXPECT_LT(x, keyboard.width);
    const QPoint key =
        view + QPoint(keyboard.x + x + 5, layout::kKeyboardPanelTop + keyboard.y + 185);
    capture.restart();
    auto press =
        startXdotool({"mousemove", "--sync", std::to_string(key.x()), std::to_string(key.y()),
                      "mousedown", "1", "sleep", "0.8", "mouseup", "1"});
    bool pressed = false;
    processUntil([&] { return (pressed = press->wait(std::chrono::milliseconds(1)).has_value()); },
                 std::chrono::seconds(10));
    if (!pressed)
        return {};
    settle();
    return capture.channel(0);
}

// The loudest stretch of 16384 samples: the held key.
std::vector<float> loudestStretch(const std::vector<float>& played)
{
    std::size_t loudest = 0;
    double loudestRms = -1.0;
    for (std::size_t at = 0; at + 16384 <= played.size(); at += 2048)
    {
        const double level = measure::rms(measure::slice(played, at, 16384));
        if (level > loudestRms)
        {
            loudestRms = level;
            loudest = at;
        }
    }
    return measure::slice(played, loudest, 16384);
}

// The program's first window on tessaphon, on the JACK server, with the plain voice and a
// capture of its first output; false (after a failure or a skip) when the test cannot go on.
bool startTessaphonOnJack(ProductRegistry& registry, ShellDialogs& dialogs,
                          std::unique_ptr<CStandaloneApp>& shell, Application& app,
                          JackCapture& capture)
{
    registry.addTessaphon();
    shell = std::make_unique<CStandaloneApp>(app, dialogs);
    shell->useMidiInput(std::make_unique<FakeMidi>(1));
    EXPECT_TRUE(shell->initInstance({"tessaphon"})); // on the JACK server that answers
    if (shell->frames().size() != 1)
        return false;
    CMainFrame& frame = *shell->frames().front();
    EXPECT_EQ(app.getCurrentProtocol(), Audio::kProtocolJack);
    EXPECT_TRUE(processUntil([&] { return frame.windowHandle()->isExposed(); }));
    for (const auto& [id, value] : plainVoice())
        app.setParameter(frame.slot(), id, value);
    app.setParameter(frame.slot(), Param::POLY_ON, 1.0f);
    EXPECT_TRUE(capture.ready());
    auto& jack = static_cast<JackManager&>(*app.audio()->manager(Audio::kProtocolJack));
    EXPECT_TRUE(capture.connect(jack.outputPortName(0), 0));
    settle(); // the editor drawn, the instrument's level settled
    return capture.ready();
}

bool editorHasWindow(CMainFrame& frame)
{
    return !geometryOf(frame.clientView()->winId()).children.empty();
}

TEST_F(ShellWindow, AKeyPressedOnTheScreenKeyboardSoundsAtItsPitch)
{
    constexpr int kRate = 44100;
    quietJack();
    JackTestServer server(kRate, 256);
    if (!server.available())
        GTEST_SKIP() << server.why();
    JackCapture capture(server.name(), 2, 4.0);
    ASSERT_TRUE(startTessaphonOnJack(registry, dialogs, shell, app, capture));
    CMainFrame& frame = onlyFrame();
    if (!editorHasWindow(frame))
        GTEST_SKIP() << "this build's editor opens no window of its own";

    const std::vector<float> played = pressA4(frame, capture);
    ASSERT_GT(played.size(), std::size_t(kRate));
    const std::vector<float> held = loudestStretch(played);
    const double level = measure::rms(held);
    EXPECT_GT(level, 0.01) << "the key sounds";
    EXPECT_NEAR(spectrum::peakFrequency(held, 440.0, kRate), 440.0, 2.0);
    const double tail = measure::rms(measure::slice(played, played.size() - 4410, 4410));
    EXPECT_LT(tail, level * 1e-2) << "and stops once released";
}

// The cutoff knob's centre in the client view, on the closed control panel the editor opens with.
QPoint cutoffKnob()
{
    const layout::PanelLayout& panel = layout::kClosedControlPanel;
    for (int i = 0; i < panel.count; ++i)
    {
        const layout::WidgetRow& row = panel.rows[i];
        if (row.kind == layout::WidgetKind::Knob && row.parameter == Param::CUT_OFF)
            return QPoint(row.x + row.width / 2, layout::kBarHeight + row.y + row.height / 2);
    }
    ADD_FAILURE() << "no cutoff knob on the closed control panel";
    return QPoint();
}

// Presses the pointer on the cutoff knob's centre in the client view that begins at `view` on
// the screen, moves it `rise` pixels straight up in steps of 10 and lets go; false when the
// pointer did not finish.
bool dragCutoffUp(QPoint view, int rise)
{
    const QPoint at = view + cutoffKnob();
    std::vector<std::string> steps = {"mousemove",
                                      std::to_string(at.x()),
                                      std::to_string(at.y()),
                                      "sleep",
                                      "0.2",
                                      "mousedown",
                                      "1",
                                      "sleep",
                                      "0.1"};
    for (int up = 10; up <= rise; up += 10)
    {
        for (const std::string& step :
             {std::string("mousemove"), std::string("--sync"), std::to_string(at.x()),
              std::to_string(at.y() - up), std::string("sleep"), std::string("0.05")})
            steps.push_back(step);
    }
    steps.push_back("mouseup");
    steps.push_back("1");
    auto drag = startXdotool(steps);
    bool done = false;
    processUntil([&] { return (done = drag->wait(std::chrono::milliseconds(1)).has_value()); },
                 std::chrono::seconds(10));
    settle();
    return done;
}

constexpr int kLinearKnobs = 2; // the third knob mode in the preferences

TEST_F(ShellWindow, TessaphonsKnobsDragInTheModeThePreferencesChose)
{
    CMainFrame& frame = startTessaphon();
    if (!editorHasWindow(frame))
        GTEST_SKIP() << "this build's editor opens no window of its own";
    const QPoint view = frame.clientView()->mapToGlobal(QPoint(0, 0));
    struct Case
    {
        int mode;
        float after; // the cutoff after a drag of 40 pixels up from the knob's centre
    };
    // Linear: 128 pixels span the whole range, from the value the press found. Circular: the
    // value follows the pointer's angle around the knob, and straight up is the middle.
    for (const Case& c : {Case{kLinearKnobs, 0.3f + 40.0f / 128.0f}, Case{0, 0.5f}})
    {
        SCOPED_TRACE("knob mode " + std::to_string(c.mode));
        app.setParameter(frame.slot(), Param::CUT_OFF, 0.3f);
        settle();
        CPrefsDialog dialog(app, [] {});
        dialog.knobModes->setCurrentIndex(c.mode);
        EXPECT_EQ(app.getKnobMode(), c.mode);
        ASSERT_TRUE(dragCutoffUp(view, 40));
        EXPECT_NEAR(app.getParameter(frame.slot(), Param::CUT_OFF), c.after, 0.03f);
    }
}

TEST_F(ShellWindow, TheMenusShortcutsWorkWithThePointerOverTessaphonsEditor)
{
    CMainFrame& frame = startTessaphon();
    if (!editorHasWindow(frame))
        GTEST_SKIP() << "this build's editor opens no window of its own";
    // The server sends the keys to the window under the pointer: the editor's.
    const QPoint overEditor = frame.clientView()->mapToGlobal(QPoint(508, 350));
    TempFolder folder;
    dialogs.savePath = folder / "keyed.tess";
    auto keys = startXdotool({"mousemove", "--sync", std::to_string(overEditor.x()),
                              std::to_string(overEditor.y()), "windowfocus", "--sync",
                              std::to_string(frame.winId()), "key", "ctrl+s", "sleep", "0.3", "key",
                              "ctrl+n"});
    EXPECT_TRUE(processUntil([&] { return shell->frames().size() == 2; }, std::chrono::seconds(8)));
    keys->wait(std::chrono::seconds(5));
    EXPECT_EQ(dialogs.saved, 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dialogs.savePath)));
}

// The amplitudes of the first eight harmonics of A4, in dB.
std::vector<double> harmonicsDb(const std::vector<float>& held, double rate)
{
    std::vector<double> levels;
    for (int h = 1; h <= 8; ++h)
        levels.push_back(20.0 * std::log10(spectrum::amplitudeAt(held, 440.0 * h, rate) + 1e-12));
    return levels;
}

// The routing widgets of a window's toolbar as the screen shows them (the MIDI input's port
// names are the fake's here and the system's in a program of its own, so not that one).
std::vector<QRect> routingRects(CMainFrame& frame)
{
    CStandAloneToolBar& bar = *frame.toolBar();
    std::vector<QRect> rects;
    const QWidget* widgets[] = {bar.channel, bar.range,  bar.low,    bar.high,
                                bar.octave,  bar.inputs, bar.outputs};
    for (const QWidget* w : widgets)
        rects.emplace_back(w->mapTo(&frame, QPoint(0, 0)), w->size());
    return rects;
}

// Running, and not only waiting to be reaped.
bool processAlive(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number;
    std::string name;
    std::string state;
    return pid > 0 && (stat >> number >> name >> state) && state != "Z";
}

TEST_F(ShellWindow, ASoundPlayedTurnedAndSavedReopensFromTheDesktopAsItWasLeft)
{
    constexpr int kRate = 44100;
    if (!QFile::exists("/usr/bin/gio"))
        GTEST_SKIP() << "gio is not installed";
    quietJack();
    JackTestServer server(kRate, 256);
    if (!server.available())
        GTEST_SKIP() << server.why();
    JackCapture capture(server.name(), 2, 4.0);
    // The real file dialogs; the question before a modified window closes answered Yes, so that
    // no box waits for a user when a failed step leaves the window modified.
    struct FileDialogs : QtDialogs
    {
        bool askYesNo(const std::string&) override { return true; }
    } realDialogs;
    // The shell ends before the dialogs it asks through, also when a step fails.
    struct EndShellFirst
    {
        std::unique_ptr<CStandaloneApp>& shell;
        ~EndShellFirst() { shell.reset(); }
    } endShellFirst{shell};
    ASSERT_TRUE(startTessaphonOnJack(registry, realDialogs, shell, app, capture));
    CMainFrame& frame = onlyFrame();
    if (!editorHasWindow(frame))
        GTEST_SKIP() << "this build's editor opens no window of its own";
    const QPoint viewInFrame = frame.clientView()->mapTo(&frame, QPoint(0, 0));
    const std::string port =
        static_cast<JackManager&>(*app.audio()->manager(Audio::kProtocolJack)).outputPortName(0);

    // A note on the on-screen keyboard, captured at its pitch.
    const std::vector<float> first = loudestStretch(pressA4(frame, capture));
    EXPECT_GT(measure::rms(first), 0.01);
    EXPECT_NEAR(spectrum::peakFrequency(first, 440.0, kRate), 440.0, 2.0);

    // The cutoff knob dragged up in the linear mode the preferences chose; the toolbar's MIDI
    // channel changed.
    {
        CPrefsDialog prefs(app, [] {});
        prefs.knobModes->setCurrentIndex(kLinearKnobs);
    }
    const float before = app.getParameter(frame.slot(), Param::CUT_OFF);
    ASSERT_TRUE(dragCutoffUp(frame.clientView()->mapToGlobal(QPoint(0, 0)), 40));
    EXPECT_NEAR(app.getParameter(frame.slot(), Param::CUT_OFF), before + 40.0f / 128.0f, 0.03f);
    frame.toolBar()->channel->setCurrentIndex(5);
    const std::vector<float> turned = loudestStretch(pressA4(frame, capture));
    settle();
    const QImage shown = screenshot(frame);
    const std::vector<QRect> routing = routingRects(frame);
    const QString title = frame.windowTitle();
    // A point over the editor, away from its controls' centres.
    const QPoint editorInFrame = viewInFrame + QPoint(508, 350);

    // Ctrl+S with the pointer over the editor; the save dialog, once up, gets the name typed and
    // Return. A dialog still up after 20 s is closed: no hang.
    TempFolder folder;
    const std::string path = folder / "played.tess";
    std::unique_ptr<ChildProcess> typing;
    std::unique_ptr<ChildProcess> pressing;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout,
                     [&]
                     {
                         auto* dialog =
                             qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                         if (dialog == nullptr || !dialog->isVisible())
                             return;
                         if (typing == nullptr)
                         {
                             dialog->activateWindow();
                             if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                                 name->setFocus();
                             typing = startXdotool({"windowfocus", "--sync",
                                                    std::to_string(dialog->winId()), "sleep", "0.3",
                                                    "key", "ctrl+a", "type", "--delay", "5", path});
                         }
                         // Return once the name is in (again while the name's completion
                         // list takes the first).
                         else if (typing->wait(std::chrono::milliseconds(1)).has_value() &&
                                  (pressing == nullptr ||
                                   pressing->wait(std::chrono::milliseconds(1)).has_value()))
                             pressing = startXdotool({"sleep", "0.3", "key", "Return"});
                     });
    answer.start(100);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout,
                     []
                     {
                         if (QWidget* modal = QApplication::activeModalWidget())
                             modal->close();
                     });
    guard.start(20000);
    const QPoint onEditor = frame.mapToGlobal(editorInFrame);
    auto save = startXdotool({"mousemove", "--sync", std::to_string(onEditor.x()),
                              std::to_string(onEditor.y()), "windowfocus", "--sync",
                              std::to_string(frame.winId()), "key", "ctrl+s"});
    EXPECT_TRUE(processUntil(
        [&]
        {
            return QFile::exists(QString::fromStdString(path)) &&
                   QApplication::activeModalWidget() == nullptr;
        },
        std::chrono::seconds(25)))
        << "no document saved through the dialog; the dialog "
        << (typing != nullptr ? "was up" : "never came up");
    answer.stop();
    guard.stop();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));

    // The program quits: its window closed, the settings written, the JACK client gone.
    frame.close();
    processUntil([&] { return shell->frames().empty(); });
    shell->exitInstance(0);

    // The desktop opens the document in a program of its own.
    filetypes::registerFileTypes(TESSAPHON_PROGRAM_PATH, "");
    ChildProcess open({"/usr/bin/gio", "open", path});
    ASSERT_TRUE(open.started());
    EXPECT_EQ(open.wait(std::chrono::seconds(10)), std::optional<int>(0));
    auto found = startXdotool({"search", "--sync", "--onlyvisible", "--name", title.toStdString()});
    const std::optional<std::string> window = found->readLine(std::chrono::seconds(10));
    ASSERT_TRUE(window.has_value()) << "gio started no program with the document's window";
    auto pidOf = startXdotool({"getwindowpid", *window});
    const std::optional<std::string> pidText = pidOf->readLine(std::chrono::seconds(5));
    const long pid = pidText.has_value() ? std::atol(pidText->c_str()) : 0;
    EXPECT_GT(pid, 0);
    const unsigned long reopenedId = std::stoul(*window);
    // Its editor drawn and its engine on the server.
    EXPECT_TRUE(processUntil([&] { return !geometryOf(reopenedId).children.empty(); },
                             std::chrono::seconds(10)));
    EXPECT_TRUE(processUntil([&] { return capture.connect(port, 0); }, std::chrono::seconds(10)));
    settle();
    settle();
    const XGeometry placed = geometryOf(reopenedId); // on the root: Xvfb runs no window manager
    const std::vector<float> reopened =
        loudestStretch(pressA4At(QPoint(placed.x, placed.y) + viewInFrame, capture));
    const QImage reshown = QGuiApplication::primaryScreen()
                               ->grabWindow(reopenedId)
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);

    // Same pitch, level and spectrum as the note played before the save.
    EXPECT_NEAR(spectrum::peakFrequency(reopened, 440.0, kRate), 440.0, 2.0);
    const double levelDb = 20.0 * std::log10(measure::rms(reopened) / measure::rms(turned));
    EXPECT_NEAR(levelDb, 0.0, 0.5);
    const std::vector<double> want = harmonicsDb(turned, kRate);
    const std::vector<double> got = harmonicsDb(reopened, kRate);
    const std::vector<double> untouched = harmonicsDb(first, kRate);
    double turnedApart = 0.0;
    for (std::size_t h = 0; h < want.size(); ++h)
    {
        if (want[h] > -80.0)
        {
            EXPECT_NEAR(got[h], want[h], 1.0) << "harmonic " << h + 1;
        }
        turnedApart = std::max(turnedApart, std::abs(want[h] - untouched[h]));
    }
    EXPECT_GT(turnedApart, 3.0) << "the cutoff's drag changed the sound that was saved";
    // The toolbar shows the same routing.
    for (const QRect& r : routing)
        EXPECT_EQ(reshown.copy(r), shown.copy(r)) << "routing widget at " << r.x() << "," << r.y();
    reshown.save(QString::fromStdString(pngFolder() + "/shell-reopened-window.png"));

    // Left by its menu, the pointer over the editor; ended by the test if it stays.
    const QPoint onReopenedEditor = QPoint(placed.x, placed.y) + editorInFrame;
    auto focus =
        startXdotool({"mousemove", "--sync", std::to_string(onReopenedEditor.x()),
                      std::to_string(onReopenedEditor.y()), "windowfocus", "--sync", *window});
    focus->wait(std::chrono::seconds(5));
    auto keys = startXdotool({"key", "--delay", "100", "alt+f", "x"});
    keys->wait(std::chrono::seconds(5));
    const bool ended = processUntil([&] { return !processAlive(pid); }, std::chrono::seconds(10));
    if (!ended && pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(ended) << "the reopened program did not end";
}

} // namespace

TEST_F(ShellWindow, OnAJackServerAt48000ThePreferencesOfferThatRateAlone)
{
    quietJack();
    JackTestServer server(48000, 256);
    if (!server.available())
        GTEST_SKIP() << server.why();
    startWithFake();
    ASSERT_EQ(app.getCurrentProtocol(), Audio::kProtocolJack);
    int changes = 0;
    CPrefsDialog dialog(app, [&] { ++changes; });
    ASSERT_EQ(dialog.sampleRates->count(), 1);
    EXPECT_EQ(dialog.sampleRates->itemText(0).toStdString(), "48000");
    EXPECT_EQ(dialog.sampleRates->currentIndex(), 0);
    EXPECT_EQ(dialog.drivers->currentIndex(), 1);
    dialog.show();
    ASSERT_TRUE(processUntil([&] { return dialog.windowHandle()->isExposed(); }));
    settle();
    screenshot(dialog).save(QString::fromStdString(pngFolder() + "/shell-preferences.png"));
    EXPECT_EQ(changes, 0);
}

TEST_F(ShellWindow, GioOpensASavedDocumentInTheProgramThroughTheRegisteredTypes)
{
    if (!QFile::exists("/usr/bin/gio"))
        GTEST_SKIP() << "gio is not installed";
    registerFake();
    TempFolder folder;
    const std::string path = folder / "gio-opened.tess";
    writeFakeDocument(path, 5);
    filetypes::registerFileTypes(TESSAPHON_PROGRAM_PATH, "");

    ChildProcess open({"/usr/bin/gio", "open", path});
    ASSERT_TRUE(open.started());
    EXPECT_EQ(open.wait(std::chrono::seconds(10)), std::optional<int>(0));
    auto found = startXdotool({"search", "--sync", "--onlyvisible", "--name", fake.productName()});
    const std::optional<std::string> window = found->readLine(std::chrono::seconds(10));
    ASSERT_TRUE(window.has_value()) << "gio started no program with the document's window";
    settle();
    // The program opened the document: its recent files begin with it.
    auto focus = startXdotool({"windowfocus", "--sync", *window});
    focus->wait(std::chrono::seconds(5));
    auto keys = startXdotool({"key", "--delay", "100", "alt+f", "x"});
    keys->wait(std::chrono::seconds(5));
    const bool gone = processUntil(
        [&]
        {
            auto search = startXdotool({"search", "--onlyvisible", "--name", fake.productName()});
            return !search->readLine(std::chrono::seconds(2)).has_value();
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(gone) << "the program's window stayed";
    EXPECT_EQ(readRecentFiles(), (std::vector<std::string>{path}));
}
