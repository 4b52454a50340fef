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
#include "ShellFixture.h"
#include "ShellSettings.h"
#include "SignalMeasure.h"
#include "TempFolder.h"
#include "XvfbServer.h"
#include "parameters/ParameterTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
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
std::vector<float> pressA4(CMainFrame& frame, JackCapture& capture)
{
    const layout::WidgetRow& keyboard = keyboardRow();
    int x = 0;
    // In the lower part of its key.
    while (x < keyboard.width &&
           BTessaphonKeyboard::keyAt(x, 185) != 69 - BTessaphonKeyboard::kLowestNote)
        ++x;
    EXPECT_LT(x, keyboard.width);
    const QPoint key = frame.clientView()->mapToGlobal(
        QPoint(keyboard.x + x + 5, layout::kKeyboardPanelTop + keyboard.y + 185));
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
    scanRegisteredProducts();
    TempFolder folder;
    const std::string path = folder / "gio-opened.tess";
    {
        Application other;
        other.init(std::make_unique<FakeMidi>(1));
        InstrumentDocument window(other);
        ASSERT_TRUE(window.openInstrument(fake.productName()));
        window.selectMidiChannel(5);
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(window.writeDocument(out));
        window.closeInstrument();
        other.shutdown();
    }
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
