// The shell on Qt's offscreen platform with the fake instrument: the start and its arguments,
// closing windows, the toolbar, the load meter, keys and the wheel, the settings and the texts.

#include "CStandAloneToolBar.h"
#include "FakeDeviceManager.h"
#include "FakeMidi.h"
#include "RegisteredProducts.h"
#include "RegistryStore.h"
#include "ShellFixture.h"
#include "ShellKeys.h"
#include "ShellSettings.h"
#include "ShellStrings.h"
#include "TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSpinBox>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace registry = platform::registry;

namespace
{
// Compared character for character with the message box, line break included, so a change to the
// wording has to be made here too.
const char* const kLibraryNotFound =
    "Instrument DLL not found.\nPlease try to reinstall the software.";

// Adds a temporary folder and the start's answer to the shared fixture, so that a test can write
// documents and settings first and then start the shell on them. What the start is meant to read
// has to be in place before start().
class Shell : public ShellFixture
{
protected:
    // Hides the base's start(), which returns the answer itself. Here the answer goes into
    // `started` and the caller gets the shell, which is a valid reference even after a refused
    // start because the base creates the object before initInstance runs.
    CStandaloneApp& start(const std::vector<std::string>& arguments = {"tessaphon"})
    {
        // The qualified name is needed: a plain start(arguments) would call this function again
        // without end.
        started = ShellFixture::start(arguments);
        return *shell;
    }

    // A document of the fake instrument on MIDI channel 3.
    std::string writeDocument(const std::string& name)
    {
        // Needs registerFake() before it, since the base's writer scans the registered products
        // and opens the fake by its name. It also resets the fake, so calls recorded earlier are
        // gone afterwards.
        const std::string path = folder / name;
        writeFakeDocument(path, 3);
        return path;
    }

    // ASSERT_EQ returns from the enclosing function, which must therefore return void. A failed
    // write ends this helper and marks the test as failed, but the test's next lines still run.
    void writeSetting(const std::string& name, const std::string& value)
    {
        // Before `::` the compiler looks up only namespaces and types, so `registry::` is the
        // alias declared above, although the fixture has a member of the same name.
        ASSERT_EQ(registry::writeValue(registry::Hive::User, settings::kSettingsKey, name, value),
                  registry::kRegistryOk);
    }

    // Here `registry` is the fixture's member, whose root belongs to this test. Each value is a
    // file in this folder, named after the value, which lets a test compare the whole folder at
    // once.
    std::string settingsFolder() const
    {
        return registry.root() + "/registry/user/software/brisvane/tessaphon/settings";
    }

    TempFolder folder;
    // Stays false until start() stores initInstance's answer, so a test that forgets to start
    // fails its ASSERT_TRUE.
    bool started = false;
};

TEST_F(Shell, WithoutAnyArgumentOneWindowOpensOnTheInstrument)
{
    registerFake();
    start();
    ASSERT_TRUE(started);
    CMainFrame& frame = onlyFrame();
    // The slot is the number app.instrument() takes; a value of 0 or more means the window has its
    // instrument.
    EXPECT_GE(frame.slot(), 0);
    EXPECT_EQ(frame.windowTitle().toStdString(), fake.productName());
    EXPECT_TRUE(frame.instrumentDocument().documentPath().empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Shell, ADocumentArgumentOpensOnlyThatDocumentsWindow)
{
    registerFake();
    // The file is written through a separate Application that is shut down again, so the channel
    // read below can only have come from the file.
    const std::string path = writeDocument("song.tess");
    start({"tessaphon", path});
    ASSERT_TRUE(started);
    CMainFrame& frame = onlyFrame();
    EXPECT_EQ(frame.instrumentDocument().documentPath(), path);
    EXPECT_EQ(app.instrument(frame.slot())->getMidiChannel(), 3);
    // List index and channel number are the same number, with no offset: channel 3 is the entry at
    // index 3.
    EXPECT_EQ(frame.toolBar()->channel->currentIndex(), 3);
    ASSERT_FALSE(shell->recentFiles().empty());
    EXPECT_EQ(shell->recentFiles().front(), path);
}

// A bank file is not a document: it leaves neither a window nor a recent entry, and the start then
// goes on as if no argument had been given.
TEST_F(Shell, ABankArgumentOpensNothingThenOneNewWindow)
{
    registerFake();
    const std::string bank = folder / "sounds.tessbank";
    writeTextFile(bank, "bank");
    start({"tessaphon", bank});
    ASSERT_TRUE(started);
    EXPECT_TRUE(onlyFrame().instrumentDocument().documentPath().empty());
    EXPECT_TRUE(shell->recentFiles().empty());
}

// A document that cannot be read does not stop the start: initInstance still answers true, one
// message is shown and the window that opens has no path.
TEST_F(Shell, AMalformedDocumentArgumentIsReportedAndANewWindowOpens)
{
    registerFake();
    const std::string path = folder / "broken.tess";
    writeTextFile(path, "1 8 fakeb");
    start({"tessaphon", path});
    ASSERT_TRUE(started);
    EXPECT_TRUE(onlyFrame().instrumentDocument().documentPath().empty());
    EXPECT_EQ(boxes.count("tessaphon"), 1);
}

TEST_F(Shell, WithoutARegisteredProductTheStartShowsItsMessageAndEndsWithMinusOne)
{
    // The shell is built by hand because run() makes the whole start itself and returns the exit
    // status; the fixture's start() would stop at initInstance's answer. Nothing is registered, so
    // there is no product to find.
    shell = std::make_unique<CStandaloneApp>(app, dialogs);
    shell->useMidiInput(std::make_unique<FakeMidi>(2));
    // The program's status: -1, which the system reports as 255.
    const int status = shell->run({"tessaphon"});
    EXPECT_EQ(status, -1);
    // Only the low eight bits of a status reach the parent process: -1 has all its bits set, and
    // masking with 0xFF leaves 255.
    EXPECT_EQ(status & 0xFF, 255);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, kLibraryNotFound);
    EXPECT_TRUE(shell->frames().empty());
}

TEST_F(Shell, AModifiedWindowClosedWithNoStaysOpenWithItsInstrument)
{
    registerFake();
    start();
    CMainFrame& frame = onlyFrame();
    frame.toolBar()->channel->setCurrentIndex(2); // a routing change: the window is modified
    dialogs.yes = false;
    // QWidget::close() answers false when the close event was refused, which is how the "no" shows
    // here.
    EXPECT_FALSE(frame.close());
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], shell::shellString(shell::kStringUnsavedChanges));
    EXPECT_EQ(shell->frames().size(), 1u);
    // No effClose means that the instrument was not shut down before the question was answered;
    // the reverse order would leave an open window with a dead instrument.
    EXPECT_TRUE(fake.dispatchesOf(effClose).empty());
    EXPECT_FALSE(shell->quitRequested());

    dialogs.yes = true;
    // The shell drops the window from its list here, so the reference `frame` is not used after
    // this line.
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(shell->frames().empty());
    EXPECT_EQ(fake.dispatchesOf(effClose).size(), 1u);
    EXPECT_TRUE(shell->quitRequested()); // the last window ends the program
}

TEST_F(Shell, AnUnmodifiedWindowClosesWithoutAQuestion)
{
    registerFake();
    start();
    // The second window keeps the program running: with one window only, closing it would also
    // request the quit.
    shell->onFileNew();
    ASSERT_EQ(shell->frames().size(), 2u);
    EXPECT_TRUE(shell->frames().front()->close());
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(shell->frames().size(), 1u);
    EXPECT_FALSE(shell->quitRequested());
}

TEST_F(Shell, TheWindowIsTheToolbarAndTheMenuAboveTheEditorAndCannotBeResized)
{
    registerFake();
    // The editor's size has to be set before start(), because the window takes its size from the
    // instrument while it opens.
    fake.state().setup.editorWidth = 640;
    fake.state().setup.editorHeight = 700;
    start();
    CMainFrame& frame = onlyFrame();
    // Lets pending layout and resize events run, so that the geometry read below is the final one.
    QApplication::processEvents();
    EXPECT_EQ(frame.editorWidth(), 640);
    EXPECT_EQ(frame.editorHeight(), 700);
    const QPoint viewTop = frame.clientView()->mapTo(&frame, QPoint(0, 0));
    const QRect bar = frame.toolBar()->geometry();
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. A bar at y 20 of
    // height 30 has bottom 49, and the view begins at 50.
    EXPECT_EQ(viewTop, QPoint(0, bar.bottom() + 1));
    EXPECT_EQ(frame.clientView()->size(), QSize(640, 700));
    EXPECT_EQ(frame.height(), frame.menuBar()->height() + bar.height() + 700);
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(frame.minimumSize(), frame.maximumSize());
}

TEST_F(Shell, ASizeRequestOfTheInstrumentResizesItsWindow)
{
    registerFake();
    start();
    CMainFrame& frame = onlyFrame();
    // Calls the shell's handler directly, as if the instrument had asked: the first number is the
    // width, the second the height.
    shell->onHostEvent(frame.slot(), audioMasterSizeWindow, 500, 300);
    EXPECT_EQ(frame.clientView()->size(), QSize(500, 300));
    shell->onHostEvent(frame.slot() + 1, audioMasterSizeWindow, 100, 100); // no such window
    // Another event that happens to carry two numbers must not be taken for a size, so the view
    // keeps its 500 by 300.
    shell->onHostEvent(frame.slot(), audioMasterAutomate, 100, 100);
    EXPECT_EQ(frame.clientView()->size(), QSize(500, 300));
}

// The label is the first name, " / " and what remains of the second after their common beginning.
// "out 9" and "out 10" share "out ", which leaves "10"; "left" and "right" share nothing, so the
// second stays whole; equal names leave nothing, and the slash is dropped too.
TEST(PairLabels, JoinTheSecondNameAfterWhatBothShare)
{
    const struct
    {
        const char* first;
        const char* second;
        const char* label;
    } cases[] = {
        {"system:playback_1", "system:playback_2", "system:playback_1 / 2"},
        {"front", "front", "front"},
        {"left", "right", "left / right"},
        {"out 9", "out 10", "out 9 / 10"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pairLabel(c.first, c.second), c.label) << c.first << " | " << c.second;
}

TEST(LoadMeter, ShowsWholePercentsInTheirColours)
{
    float load = 0.0f;
    // The meter asks this function for the load and the lambda holds a reference, so assigning to
    // `load` changes what the next tick() reads.
    CCpuMeter meter([&load] { return load; });
    meter.resize(CCpuMeter::kWidth, 20);
    const struct
    {
        // The load is a share of 1, shown as a percentage held between 0 and 100: 1.50 shows 100
        // and -0.2 shows 0. The pairs 0.49/0.50 and 0.79/0.80 stand on either side of the colour
        // changes: green below 50, yellow from 50, red from 80.
        float share;
        int shown;
        QColor colour;
    } cases[] = {
        {0.49f, 49, QColor(0, 255, 0)},   {0.50f, 50, QColor(255, 255, 0)},
        {0.79f, 79, QColor(255, 255, 0)}, {0.80f, 80, QColor(255, 0, 0)},
        {1.50f, 100, QColor(255, 0, 0)},  {-0.2f, 0, QColor(0, 255, 0)},
    };
    for (const auto& c : cases)
    {
        load = c.share;
        meter.tick();
        EXPECT_EQ(meter.shownLoad(), c.shown) << c.share;
        EXPECT_EQ(CCpuMeter::colourOf(meter.shownLoad()), c.colour) << c.share;
        // The text is drawn in that colour (its edges blended into the black) and nothing else.
        const QImage image = meter.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int inColour = 0;
        int otherColours = 0;
        // Leaves out three pixels at the edges and looks at columns 3 to 34 only, so whatever is
        // drawn outside that area does not count.
        for (int y = 3; y < image.height() - 3; ++y)
        {
            for (int x = 3; x < 35; ++x)
            {
                const QColor p = image.pixelColor(x, y);
                // Raises any non-zero channel to full, which undoes the blending at the edges of
                // the letters: a dark (90, 90, 0) becomes (255, 255, 0) and counts as yellow.
                const auto lit = [](int channel) { return channel > 0 ? 255 : 0; };
                // Background pixels have to be skipped first; otherwise they would be counted as
                // another colour.
                if (p == Qt::black)
                    continue;
                if (QColor(lit(p.red()), lit(p.green()), lit(p.blue())) == c.colour)
                    ++inColour;
                else
                    ++otherColours;
            }
        }
        // Asks only for some lit pixels, since the exact number depends on the font of the
        // machine.
        EXPECT_GT(inColour, 4) << c.share;
        EXPECT_EQ(otherColours, 0) << c.share;
        EXPECT_EQ(image.pixelColor(3, 3), QColor(0, 0, 0));
    }
}

TEST_F(Shell, KeysReachTheInstrumentWithTheirCodesModifiersAndIndexes)
{
    registerFake();
    start();
    CMainFrame& frame = onlyFrame();
    const struct
    {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        // Zero when the key has a code. Otherwise 'A' (65) goes down as 97, '5' (53) as 85 and
        // Page Up (33) as 65.
        int downIndex;
        int code;
        int upIndex;
        // Shift counts 1, Alt 2 and Control 8, so all three together give 11. The keypad modifier
        // adds nothing. These flags belong to the press; the release is expected to carry 0
        // whatever is held.
        float flags;
    } cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, 0, 1, 0, 0.0f},
        {Qt::Key_Return, Qt::NoModifier, 0, 4, 0, 0.0f},
        {Qt::Key_Escape, Qt::ShiftModifier, 0, 6, 0, 1.0f},
        {Qt::Key_Space, Qt::NoModifier, 0, 7, 0, 0.0f},
        {Qt::Key_Left, Qt::ControlModifier, 0, 11, 0, 8.0f},
        {Qt::Key_Delete, Qt::AltModifier, 0, 22, 0, 2.0f},
        {Qt::Key_F1, Qt::NoModifier, 0, 40, 0, 0.0f},
        {Qt::Key_F12, Qt::NoModifier, 0, 51, 0, 0.0f},
        {Qt::Key_0, Qt::KeypadModifier, 0, 24, 0, 0.0f},
        {Qt::Key_Slash, Qt::KeypadModifier, 0, 39, 0, 0.0f},
        {Qt::Key_NumLock, Qt::NoModifier, 0, 52, 0, 0.0f},
        {Qt::Key_Control, Qt::ControlModifier, 0, 55, 0, 8.0f},
        // No code: the virtual key plus 32 going down, the virtual key going up.
        {Qt::Key_A, Qt::NoModifier, 'a', 0, 'A', 0.0f},
        {Qt::Key_5, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, '5' + 32, 0, '5',
         11.0f},
        {Qt::Key_PageUp, Qt::NoModifier, 33 + 32, 0, 33, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Each case starts with an empty record, so the single call expected below is its own.
        fake.state().calls.clear();
        QKeyEvent down(QEvent::KeyPress, c.qtKey, c.modifiers);
        QKeyEvent up(QEvent::KeyRelease, c.qtKey, c.modifiers);
        // sendEvent() delivers before it returns, so both calls are already recorded when they are
        // read.
        QApplication::sendEvent(&frame, &down);
        QApplication::sendEvent(&frame, &up);
        const std::vector<FakeCall> downs = fake.dispatchesOf(effEditKeyDown);
        const std::vector<FakeCall> ups = fake.dispatchesOf(effEditKeyUp);
        // An assertion rather than an expectation, because element 0 is read next and an empty
        // vector has none.
        ASSERT_EQ(downs.size(), 1u) << c.qtKey;
        ASSERT_EQ(ups.size(), 1u) << c.qtKey;
        EXPECT_EQ(downs[0].index, c.downIndex) << c.qtKey;
        EXPECT_EQ(downs[0].value, c.code) << c.qtKey;
        EXPECT_EQ(downs[0].opt, c.flags) << c.qtKey;
        EXPECT_EQ(ups[0].index, c.upIndex) << c.qtKey;
        EXPECT_EQ(ups[0].value, c.code) << c.qtKey;
        EXPECT_EQ(ups[0].opt, 0.0f) << c.qtKey;
    }
}

TEST_F(Shell, TabInTheClientViewIsTheInstrumentsKey)
{
    registerFake();
    start();
    CMainFrame& frame = onlyFrame();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Qt's default handling takes Tab to move the focus before keyPressEvent() sees it, so the key
    // is sent to the client view itself to show that the view passes it on.
    QApplication::sendEvent(frame.clientView(), &tab);
    const std::vector<FakeCall> downs = fake.dispatchesOf(effEditKeyDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].value, 2);
}

TEST(KeyTable, EveryVirtualKeyOfTheTableHasItsCode)
{
    // Pairs of virtual key and code, where 0 means no code. The keys just outside a run are there
    // to catch a range that is one too wide: 95 before 96, and 124 after 123. Within a run the
    // code rises with the key, as from 112 and 40 to 123 and 51.
    const std::pair<int, int> table[] = {
        {8, 1},    {9, 2},   {12, 3},   {13, 4},   {16, 54},  {17, 55},  {19, 5},
        {27, 6},   {32, 7},  {34, 8},   {35, 9},   {36, 10},  {37, 11},  {38, 12},
        {39, 13},  {40, 14}, {41, 17},  {42, 18},  {44, 20},  {45, 21},  {46, 22},
        {47, 23},  {96, 24}, {105, 33}, {111, 39}, {112, 40}, {123, 51}, {144, 52},
        {145, 53}, {33, 0},  {43, 0},   {65, 0},   {95, 0},   {124, 0},  {18, 0},
    };
    for (const auto& [virtualKey, code] : table)
        EXPECT_EQ(shell::mapVirtualKey(virtualKey), code) << virtualKey;
}

TEST_F(Shell, TheWheelSendsWholeNotchesToTheInstrument)
{
    registerFake();
    start();
    CMainFrame& frame = onlyFrame();
    // Qt reports 120 units for one notch of a wheel, so 240 has to arrive as 2.0, and the sign is
    // kept. The first element names the pair type for the braced ones after it.
    for (const auto& [delta, sent] : {std::pair{120, 1.0f}, {-120, -1.0f}, {240, 2.0f}})
    {
        fake.state().calls.clear();
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&frame, &wheel);
        const std::vector<FakeCall> calls = fake.dispatchesOf(effVendorSpecific);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].index, 0x73744341); // 'stCA'
        EXPECT_EQ(calls[0].value, 0x57686565); // 'Whee'
        EXPECT_EQ(calls[0].opt, sent) << delta;
    }
}

TEST_F(Shell, TheOctaveStopsAtThreeEitherWayAndTheKeyRangeDragsItsOtherEnd)
{
    registerFake();
    start();
    CMainFrame& frame = onlyFrame();
    CStandAloneToolBar& bar = *frame.toolBar();
    VstInstrument& instrument = *app.instrument(frame.slot());

    bar.octave->setValue(2);
    // 2 + 5 would be 7 and is held at 3; from there 3 - 10 would be -7 and is held at -3. The
    // instrument has to be told the held value, not the requested one.
    bar.octave->stepBy(5);
    EXPECT_EQ(bar.octave->value(), 3);
    EXPECT_EQ(instrument.getOctave(), 3);
    bar.octave->stepBy(-10);
    EXPECT_EQ(bar.octave->value(), -3);
    EXPECT_EQ(instrument.getOctave(), -3);

    // The key fields can be used only while the range is switched on.
    EXPECT_FALSE(bar.low->isEnabled());
    bar.range->setChecked(true);
    EXPECT_TRUE(bar.low->isEnabled() && bar.high->isEnabled());
    EXPECT_TRUE(instrument.isKeyRangeEnabled());
    // Set first, so that the 70 given to the low key really lies above the high one.
    bar.high->setValue(60);
    bar.low->setValue(70); // above the high key: the high key follows
    EXPECT_EQ(bar.high->value(), 70);
    EXPECT_EQ(instrument.getLowKey(), 70);
    EXPECT_EQ(instrument.getHighKey(), 70);
    bar.high->setValue(40); // below the low key: the low key follows
    EXPECT_EQ(bar.low->value(), 40);
    EXPECT_EQ(instrument.getLowKey(), 40);
    EXPECT_EQ(instrument.getHighKey(), 40);
    // The document has to know the dragged low key as well, although only the high field was set
    // last.
    EXPECT_EQ(frame.instrumentDocument().rangeLow(), 40);
}

TEST_F(Shell, TheMidiInListIsDisabledWithoutAnInputAndListsThePorts)
{
    registerFake();
    start();
    CStandAloneToolBar& bar = *onlyFrame().toolBar();
    // "All" comes first, then the two ports of the fake input.
    ASSERT_EQ(bar.midiIn->count(), 3);
    EXPECT_EQ(bar.midiIn->itemText(0), "All");
    EXPECT_EQ(bar.midiIn->itemText(2), "fake 1");
    EXPECT_TRUE(bar.midiIn->isEnabled());
    bar.midiIn->setCurrentIndex(2);
    // "All" takes index 0, so a port's index in the list is its number plus one: index 2 is port
    // 1.
    EXPECT_EQ(app.instrument(onlyFrame().slot())->getMidiPort(), 1);

    Application bare;
    bare.init(std::make_unique<FakeMidi>(0));
    // A toolbar can be built on an engine alone, without a window; this engine has no MIDI port,
    // which disables the port list but leaves the channel list filled.
    CStandAloneToolBar empty(bare);
    EXPECT_FALSE(empty.midiIn->isEnabled());
    EXPECT_EQ(empty.channel->count(), 17);
    bare.shutdown();
}

TEST_F(Shell, AfterADeviceChangeTheListsAreFilledAgainAndTheStoredRoutingAppliedAgain)
{
    registerFake();
    start();
    Audio& audio = *app.audio();
    // Replaces both protocols' managers: the first gets a device of six outputs, the second one of
    // two.
    audio.init(std::make_unique<FakeDeviceManager>(audio, 2, 6, 256),
               std::make_unique<FakeDeviceManager>(audio, 2, 2, 256));
    // The driver has to run before devicesChanged(), which fills the lists from the channels of
    // the running device.
    ASSERT_EQ(app.selectDriver(0), 0);
    shell->devicesChanged();
    CMainFrame& frame = onlyFrame();
    CStandAloneToolBar& bar = *frame.toolBar();
    const VstInstrument& instrument = *app.instrument(frame.slot());
    // Outputs are listed in pairs: six make three entries, and entry 2 stands for channels 4 and
    // 5.
    ASSERT_EQ(bar.outputs->count(), 3);
    bar.outputs->setCurrentIndex(2);
    EXPECT_EQ(instrument.outputRouting(), (std::vector<int>{4, 5}));

    // A device of two outputs: the third pair is gone, the instrument plays through the first.
    ASSERT_EQ(app.selectProtocol(1), 0);
    ASSERT_EQ(app.selectDriver(0), 0);
    shell->devicesChanged();
    EXPECT_EQ(bar.outputs->count(), 1);
    EXPECT_EQ(bar.outputs->currentIndex(), 0);
    EXPECT_EQ(instrument.outputRouting(), (std::vector<int>{0, 1}));

    // The first device again (made anew: the fake's channels do not outlive their release): the
    // stored name is found there.
    audio.init(std::make_unique<FakeDeviceManager>(audio, 2, 6, 256),
               std::make_unique<FakeDeviceManager>(audio, 2, 2, 256));
    ASSERT_EQ(app.selectDriver(0), 0);
    shell->devicesChanged();
    EXPECT_EQ(bar.outputs->count(), 3);
    // The test did not choose the third pair again. Falling back to the first pair must therefore
    // leave the stored name untouched, or the routing could not return with the device.
    EXPECT_EQ(bar.outputs->currentIndex(), 2);
    EXPECT_EQ(instrument.outputRouting(), (std::vector<int>{4, 5}));
}

TEST_F(Shell, TheEditorsIdleRunsInTheEventLoop)
{
    registerFake();
    start();
    // Drops what the start itself recorded, so only calls made while the loop runs are counted.
    fake.state().calls.clear();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    // The idle calls come from a timer, which fires only while events are processed; sleeping for
    // 400 ms would give none.
    while (std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Every 50 ms: about 8 in 400 ms, fewer when the machine is busy.
    EXPECT_GE(fake.dispatchesOf(effEditIdle).size(), 2u);
}

// The window's menu command of that shortcut.
QAction* commandOf(CMainFrame& frame, const QKeySequence& keys)
{
    // findChildren() searches the whole tree below the window, so actions owned by its menus are
    // found too. The first match wins, and null means that no command has this shortcut.
    for (QAction* action : frame.findChildren<QAction*>())
    {
        if (action->shortcut() == keys)
            return action;
    }
    return nullptr;
}

TEST_F(Shell, TheMenusShortcutsMakeSaveAndOpenWindows)
{
    registerFake();
    start();
    CMainFrame& frame = onlyFrame();
    QAction* save = commandOf(frame, QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* open = commandOf(frame, QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* newWindow = commandOf(frame, QKeySequence(Qt::CTRL | Qt::Key_N));
    ASSERT_TRUE(save != nullptr && open != nullptr && newWindow != nullptr);

    // Changes the routing so that the window is modified; only then does the check after the save
    // show that saving clears the mark. The 5 is also the value looked for after reopening.
    frame.toolBar()->channel->setCurrentIndex(5);
    // The scripted dialog answers at once, so the path has to be set before the command is
    // triggered.
    dialogs.savePath = folder / "saved.tess";
    save->trigger();
    EXPECT_EQ(dialogs.saved, 1);
    EXPECT_TRUE(fileExists(dialogs.savePath));
    EXPECT_FALSE(frame.instrumentDocument().isModified());
    EXPECT_EQ(shell->recentFiles(), std::vector<std::string>{dialogs.savePath});

    newWindow->trigger();
    EXPECT_EQ(shell->frames().size(), 2u);
    dialogs.openPath = dialogs.savePath;
    open->trigger();
    // Opening adds a window instead of replacing the document of an existing one, and the new
    // window is last in the list.
    ASSERT_EQ(shell->frames().size(), 3u);
    CMainFrame& opened = *shell->frames().back();
    EXPECT_EQ(opened.instrumentDocument().documentPath(), dialogs.savePath);
    EXPECT_EQ(opened.toolBar()->channel->currentIndex(), 5);
}

TEST_F(Shell, ARecentFileOutsideTheListIsIgnoredAndOneThatFailsLeavesIt)
{
    registerFake();
    const std::string path = writeDocument("kept.tess");
    start({"tessaphon", path});
    // New entries go to the front and the file need not exist, so gone.tess is at index 0 and
    // kept.tess at 1.
    shell->addRecentFile(folder / "gone.tess");
    ASSERT_EQ(shell->recentFiles().size(), 2u);
    shell->onOpenRecentFile(7);
    shell->onOpenRecentFile(-1);
    EXPECT_EQ(shell->frames().size(), 1u);
    shell->onOpenRecentFile(0); // gone.tess does not open
    EXPECT_EQ(shell->recentFiles(), std::vector<std::string>{path});
    // The failed entry has left the list, so index 0 is now kept.tess. It opens a second window
    // although the same document is already open in the first.
    shell->onOpenRecentFile(0);
    EXPECT_EQ(shell->frames().size(), 2u);
}

TEST_F(Shell, TheRecentFilesKeepTenAndComeBackAtTheNextStart)
{
    registerFake();
    start();
    // After these twelve, song11 to song2 remain; song0 and song1 have dropped off the end.
    for (int i = 0; i < 12; ++i)
        shell->addRecentFile(folder / ("song" + std::to_string(i) + ".tess"));
    // The list becomes 5, 11, 10, 9, 8, 7, 6, 4, 3, 2. Moving an entry does not push another one
    // out, so song2 is still the tenth.
    shell->addRecentFile(folder / "song5.tess"); // again: to the top, not twice
    const std::vector<std::string> kept = shell->recentFiles();
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept[0], folder / "song5.tess");
    EXPECT_EQ(kept[1], folder / "song11.tess");
    EXPECT_EQ(kept[9], folder / "song2.tess");
    // Leaving is what stores the list, so it has to happen before the second shell reads it.
    shell->exitInstance(0);

    CStandaloneApp again(app, dialogs);
    again.useMidiInput(std::make_unique<FakeMidi>(2));
    ASSERT_TRUE(again.initInstance({"tessaphon"}));
    EXPECT_EQ(again.recentFiles(), kept);
    again.exitInstance(0);
}

TEST_F(Shell, AnEmptySavedDriverAppliesTheKnobModeOnly)
{
    registerFake();
    writeSetting("protocol", "JACK");
    // The empty name decides the case: the saved protocol, latency and rate are still read and
    // kept in savedSettings(), but the engine is not switched to JACK.
    writeSetting("driver", "");
    writeSetting("knobmode", "2");
    writeSetting("latency", "512");
    writeSetting("srate", "48000");
    start();
    EXPECT_EQ(app.getKnobMode(), 2);
    EXPECT_EQ(app.getCurrentProtocol(), Audio::kProtocolAlsa); // as the engine started
    EXPECT_EQ(shell->savedSettings().protocol, "JACK");
    EXPECT_EQ(shell->savedSettings().latency, 512);
    const std::vector<FakeCall> modes = fake.dispatchesOf(effSetEditKnobMode);
    ASSERT_FALSE(modes.empty());
    // The instrument may be told more than once during the start; the last value is the one that
    // stays.
    EXPECT_EQ(modes.back().value, 2);
}

TEST_F(Shell, WithNoDriverAtTheEndOnlyTheKnobModeIsWritten)
{
    registerFake();
    start();
    app.selectDriver(-1);
    app.setKnobMode(1);
    shell->exitInstance(0);
    // Compares the whole folder, so a protocol, driver, latency or rate written without a running
    // driver would fail the test as an additional file.
    EXPECT_EQ(folderContents(settingsFolder()), (FolderContents{{"knobmode", "1"}}));
}

TEST_F(Shell, TheSettingsComeBackAtTheNextStart)
{
    registerFake();
    start();
    int driver = -1;
    // Takes the first driver that starts: selectDriver() answers 0 on success, and any other
    // answer leaves -1 and the search goes on.
    for (int i = 0; i < app.getDriverCount() && driver < 0; ++i)
        driver = app.selectDriver(i) == 0 ? i : -1;
    // This test runs on the machine's own devices, so where none starts it is skipped, not failed.
    if (driver < 0)
        GTEST_SKIP() << "no ALSA device starts here";
    app.setKnobMode(2);
    // Name and latency are noted while the driver is still running, before the shell leaves.
    const std::string driverName = app.getDriverName(driver);
    const int latency = app.getLatency();
    shell->exitInstance(0);

    const SavedSettings saved = settings::readSettings();
    EXPECT_EQ(saved.protocol, "ALSA");
    EXPECT_EQ(saved.driver, driverName);
    EXPECT_EQ(saved.latency, latency);
    EXPECT_EQ(saved.knobMode, 2);
    EXPECT_EQ(saved.sampleRate, 44100);

    Application next;
    next.init(std::make_unique<FakeMidi>(0));
    SavedSettings read;
    EXPECT_EQ(loadSettingsAndStartEngine(next, read), 0);
    // The driver is compared by its name, which is what the settings store, and not by its index.
    EXPECT_EQ(next.getDriverName(next.getCurrentDriver()), driverName);
    EXPECT_EQ(next.getKnobMode(), 2);
    next.shutdown();
}

TEST_F(Shell, ASavedDeviceThatIsGoneLeavesNoDriver)
{
    writeSetting("protocol", "ALSA");
    writeSetting("driver", "a device unplugged long ago");
    app.init(std::make_unique<FakeMidi>(0));
    SavedSettings saved;
    // No other device is started in place of the missing one: the answer is -2 and the engine is
    // left without a driver.
    EXPECT_EQ(loadSettingsAndStartEngine(app, saved), -2);
    EXPECT_EQ(app.getCurrentDriver(), -1);
    writeSetting("protocol", "alsa"); // names compare exactly
    EXPECT_EQ(loadSettingsAndStartEngine(app, saved), -2);
    app.shutdown();
}

TEST(ShellTexts, FollowTheUsersLanguage)
{
    using shell::Language;
    EXPECT_EQ(shell::languageOf("fr_FR.UTF-8"), Language::French);
    EXPECT_EQ(shell::languageOf("ja_JP.UTF-8"), Language::Japanese);
    // A language other than French and Japanese falls back to English, and so does the plain "C"
    // locale.
    EXPECT_EQ(shell::languageOf("de_DE.UTF-8"), Language::English);
    EXPECT_EQ(shell::languageOf("C"), Language::English);
    EXPECT_STREQ(shell::shellString(131, Language::French),
                 "Cette fenêtre a été modifiée.\nÊtes-vous sûr de vouloir la fermer ?");
    EXPECT_STREQ(shell::shellString(104, Language::Japanese), "直線モード");
    EXPECT_STREQ(shell::shellString(117, Language::Japanese), "Midi in: ");
    // An unknown number gives an empty text and not null; EXPECT_STREQ would tell the two apart.
    EXPECT_STREQ(shell::shellString(999, Language::French), "");

    const char* previous = std::getenv("LANG");
    // Copied into a string because the pointer from getenv() may no longer be valid once setenv()
    // has changed the variable.
    const std::string kept = previous != nullptr ? previous : "";
    // LC_ALL and LC_MESSAGES go before LANG in the usual order of locale variables, so both have
    // to be absent for LANG to decide.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "fr_CA.UTF-8", 1);
    EXPECT_STREQ(shell::shellString(105), "Erreur lors du chargement de l'instrument");
    // LANG still says French here, so the Japanese text shows that LC_MESSAGES wins and that the
    // language is looked up again after the earlier call.
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    EXPECT_STREQ(shell::shellString(102), "回転モード");
    unsetenv("LC_MESSAGES");
    if (previous != nullptr)
        setenv("LANG", kept.c_str(), 1);
    else
        unsetenv("LANG");
}

} // namespace
