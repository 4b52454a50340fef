// The ".tess" document of an instrument window: its bytes as written, what reading it restores,
// malformed documents, the modified flag and saving, with the fake instrument and tessaphon.so.

#include "InstrumentDocument.h"
#include "FakeInstrument.h"
#include "FakeMidi.h"
#include "MessageBoxRecorder.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The window shows this one text for a missing file, a malformed document and a failed save alike,
// so the tests below tell these cases apart by other means such as the slot, the path or the file
// on disk.
const char* const kFileNotFound = "File not found.";
const char* const kLibraryNotFound =
    "Instrument DLL not found.\nPlease try to reinstall the software.";

// A locale whose decimal point is a comma, as many users' are.
struct CommaPoint : std::numpunct<char>
{
    // Code that formats through a stream's locale turns 0.5 into "0,5" under this facet, which
    // would break the document format.
    char do_decimal_point() const override { return ','; }
};

// Stands in for the user at the save dialog. The answer starts empty, which the window takes as
// cancelled, and the counters let a test see how often it was asked and which paths became recent.
class Recorder : public DocumentDialogs
{
public:
    std::string chooseSavePath() override
    {
        ++asked;
        return answer;
    }
    void addRecentFile(const std::string& path) override { recent.push_back(path); }
    std::string answer;
    int asked = 0;
    std::vector<std::string> recent;
};

// Gives the tests an application with one registered product, the fake instrument, and records
// message boxes instead of showing them. Windows declared in a test body are destroyed before the
// members here, so the application outlives them.
class Document : public testing::Test
{
protected:
    Document()
    {
        fake.state().setup.params = 3;
        // Without effFlagsProgramChunks the fake has no chunk to offer, so its documents take the
        // parameter form. The chunk form is covered with tessaphon.so at the end.
        fake.state().setup.flags = effFlagsCanReplacing | effFlagsIsSynth;
        fake.state().setup.programName = "Bright";
        registry.add(fake.productName(), FakeInstrumentModule::folder());
        scanRegisteredProducts();
        // Two inputs, so that a test can pick the second one and tell it from the first.
        app.init(std::make_unique<FakeMidi>(2));
    }

    std::string write(InstrumentDocument& window)
    {
        // The stream is made at the time of the call and so takes the global locale of that
        // moment. The locale test relies on this.
        std::ostringstream out;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a string.
        EXPECT_TRUE(window.writeDocument(out));
        return out.str();
    }
    bool read(InstrumentDocument& window, const std::string& bytes)
    {
        std::istringstream in(bytes);
        return window.readDocument(in);
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes.boxes())
            texts.push_back(box.text);
        return texts;
    }

    // The order of these members matters: they are destroyed in reverse, so the application lets
    // go of its instruments while the fake module and the registry still exist.
    ProductRegistry registry;
    FakeInstrumentModule fake{FakeBuild::Both};
    MessageBoxRecorder boxes;
    Application app;
};

// A document of the fake with three parameters, as this program writes it.
// The routing: channel, octave, range on, low and high.
std::string parameterDocument(const std::string& values,
                              const std::string& routing = "0 0 0 0 127 ")
{
    // Text fields end in a space, but counted names are followed directly by the next field: in "8
    // fakeboth0 " the 0 is already the length of an empty MIDI input name. The 1 before the 3
    // selects the parameter form. "Bright" has 6 bytes, and 19 zero bytes fill it up to 25; they
    // are built with a count because a literal would end at its first zero.
    return "1 8 fakeboth0 " + routing + "0 0 1 3 " + values + "25 Bright" + std::string(19, '\0');
}
} // namespace

TEST_F(Document, TheParameterFormIsItsCountItsValuesAndTheNamesTwentyFiveBytes)
{
    InstrumentDocument window(app);
    ASSERT_TRUE(window.openInstrument("fakeboth"));
    app.setParameter(window.slot(), 0, 0.1f);
    app.setParameter(window.slot(), 1, 0.5f);
    app.setParameter(window.slot(), 2, 1e-5f);
    // The decimal point stays "." whatever the program's locale.
    const std::locale old =
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // Written while the comma locale is global. The old locale comes back before the result is
    // checked, so a failed check cannot leave the comma to later tests.
    const std::string written = write(window);
    std::locale::global(old);
    EXPECT_EQ(written, parameterDocument("0.1 0.5 1e-05 "));

    // Read back, here with a three-digit exponent as other libraries write it.
    InstrumentDocument other(app);
    // Routing "5 -2 -1 60 72" is channel 5, octave -2, range on (stored as -1, not 1), low key 60
    // and high key 72.
    std::istringstream in(parameterDocument("0.25 0.1 1e-005 ", "5 -2 -1 60 72 "));
    // Here the stream itself carries the comma, so the reader has to parse numbers independently
    // of the locale it is handed. The locale owns the facet and deletes it.
    in.imbue(std::locale(std::locale::classic(), new CommaPoint));
    ASSERT_TRUE(other.readDocument(in));
    EXPECT_FLOAT_EQ(app.getParameter(other.slot(), 0), 0.25f);
    EXPECT_FLOAT_EQ(app.getParameter(other.slot(), 1), 0.1f);
    EXPECT_FLOAT_EQ(app.getParameter(other.slot(), 2), 1e-5f);
    char name[25] = {};
    app.getProgramName(other.slot(), name);
    EXPECT_STREQ(name, "Bright");
    const VstInstrument& instrument = *app.instrument(other.slot());
    EXPECT_EQ(instrument.getMidiPort(), -1); // the empty name: every port
    EXPECT_EQ(other.midiInSelection(), 0);
    EXPECT_EQ(instrument.getMidiChannel(), 5);
    EXPECT_EQ(instrument.getOctave(), -2);
    EXPECT_TRUE(instrument.isKeyRangeEnabled());
    EXPECT_EQ(instrument.getLowKey(), 60);
    EXPECT_EQ(instrument.getHighKey(), 72);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Document, AChosenMidiInputIsStoredByNameAndFoundAgain)
{
    InstrumentDocument window(app);
    ASSERT_TRUE(window.openInstrument("fakeboth"));
    // Selection 0 means every port, so selection 2 is port 1. The document stores that port's
    // name, "fake 1", not its number.
    window.selectMidiIn(2);
    window.selectKeyRange(true);
    // The high key goes first: with high at 40, a low key of 50 would cross it, and the range
    // becomes 50 to 50 instead of an inverted one.
    window.selectHighKey(40);
    window.selectLowKey(50); // drags the high key along
    const std::string written = write(window);
    // The 6 is the length of "fake 1", and the 0 right behind that name is the channel.
    EXPECT_EQ(written.substr(0, 37), "1 8 fakeboth6 fake 10 0 -1 50 50 0 0 ");

    InstrumentDocument other(app);
    ASSERT_TRUE(read(other, written));
    EXPECT_EQ(app.instrument(other.slot())->getMidiPort(), 1);
    EXPECT_EQ(other.midiInSelection(), 2);
    EXPECT_EQ(other.rangeLow(), 50);
    EXPECT_EQ(other.rangeHigh(), 50);
    // Writing what was just read gives the same bytes, so no field is lost or altered on the way
    // through.
    EXPECT_EQ(write(other), written);
}

TEST_F(Document, TheModifiedFlagFollowsRoutingAndTheInstrumentsOwnState)
{
    InstrumentDocument window(app);
    ASSERT_TRUE(window.openInstrument("fakeboth"));
    EXPECT_FALSE(window.isModified());
    window.selectMidiChannel(3);
    EXPECT_TRUE(window.isModified());
    // Writing also clears the flag and makes the present sound the one that later edits are
    // compared with.
    const std::string written = write(window);
    EXPECT_FALSE(window.isModified());

    // A sound edited on the instrument counts; set back, it no longer does.
    app.setParameter(window.slot(), 1, 0.7f);
    EXPECT_TRUE(window.isModified());
    // Zero is the value this parameter had when the document was written. The change goes through
    // the application, not the window, so the window has to compare states rather than remember
    // that something was touched.
    app.setParameter(window.slot(), 1, 0.0f);
    EXPECT_FALSE(window.isModified());
    char renamed[25] = "Dark";
    app.setProgramName(window.slot(), renamed);
    // The parameters are back at their written values here, so the program name alone makes the
    // difference.
    EXPECT_TRUE(window.isModified());

    InstrumentDocument other(app);
    ASSERT_TRUE(read(other, written));
    // Reading sets routing, parameters and name, yet none of that may count as an edit by the
    // user.
    EXPECT_FALSE(other.isModified());
    EXPECT_FALSE(app.isModified(other.slot()));
    other.selectOctave(1);
    EXPECT_TRUE(other.isModified());
}

TEST_F(Document, AMalformedDocumentLoadsNothingAndSaysSo)
{
    // The cases splice this document at byte offsets: 12 is just behind "fakeboth", and 30 is just
    // before the digit that selects the form. Changing the document's head moves both.
    const std::string good = parameterDocument("0.25 0.5 0.75 ");
    struct Case
    {
        const char* what;
        std::string bytes;
        bool opens;
        const char* box;     // null: none
        float second = 0.0f; // the second parameter of a window that opens
    };
    std::vector<Case> cases = {
        {"a negative count", "1 -9 fakeboth" + good.substr(13), false, kFileNotFound},
        {"a count of 2^31", "1 2147483648 fakeboth" + good.substr(13), false, kFileNotFound},
        {"a chunk beyond the end", good.substr(0, 30) + "0 1000 abc", false, kFileNotFound},
        {"a chunk above 16 MiB", good.substr(0, 30) + "0 16777217 abc", false, kFileNotFound},
        {"a negative parameter count", good.substr(0, 30) + "1 -3 25 ", false, kFileNotFound},
        {"a parameter count of 2^31", good.substr(0, 30) + "1 2147483648 0.5 ", false,
         kFileNotFound},
        {"a value that is no number", parameterDocument("0.25 x 0.75 "), false, kFileNotFound},
        {"an empty file", "", false, kFileNotFound},
        {"form 7", good.substr(0, 30) + "7 ", true, nullptr},
        {"a name that is a path", "1 4 ../x" + good.substr(12), false, kLibraryNotFound},
        {"a name with a slash", "1 6 /tmp/x" + good.substr(12), false, kLibraryNotFound},
        {"a name with a backslash", "1 3 a\\b" + good.substr(12), false, kLibraryNotFound},
        {"an unregistered name", "1 6 nosuch" + good.substr(12), true, nullptr, 0.5f},
    };
    // Guards offset 30: if the head changed its length, the spliced cases would fail for the wrong
    // reason or test nothing.
    ASSERT_EQ(good.substr(0, 30), "1 8 fakeboth0 0 0 0 0 127 0 0 ");
    // Every document cut short of its end.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"truncated", good.substr(0, cut), false, kFileNotFound});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + ": \"" + c.bytes.substr(0, 40) + "\"");
        boxes.clear();
        // The counter runs on across the cases, so each one is measured against its own starting
        // value. A refused document must not even create an instrument.
        const int created = fake.state().created;
        InstrumentDocument window(app);
        EXPECT_EQ(read(window, c.bytes), c.opens);
        EXPECT_EQ(boxTexts(),
                  c.box != nullptr ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(fake.state().created, created + (c.opens ? 1 : 0));
        EXPECT_EQ(window.slot() >= 0, c.opens);
        if (c.opens)
        {
            // Form 7 restores no state: the value stays where a new instrument has it.
            EXPECT_EQ(app.getParameter(window.slot(), 1), c.second);
            // The name "nosuch" falls back to the first registered product, here the fake, and the
            // window then goes by the name of what was loaded. The document's values still apply,
            // hence the expected 0.5.
            EXPECT_EQ(window.instrumentName(), "fakeboth");
            window.closeInstrument();
        }
    }
    // The highest slot is 0 even with nothing loaded, so slot 0 itself has to be checked for being
    // empty.
    EXPECT_EQ(app.highestSlot(), 0);
    EXPECT_EQ(app.instrument(0), nullptr);
}

TEST_F(Document, AFileThatDoesNotOpenSaysSo)
{
    TempFolder folder;
    InstrumentDocument window(app);
    EXPECT_FALSE(window.openDocument(folder / "missing.tess"));
    // The path is kept although the document did not open.
    EXPECT_EQ(window.documentPath(), folder / "missing.tess");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kFileNotFound});
    EXPECT_EQ(window.slot(), -1);
}

TEST_F(Document, SavingAsksForAPathOnceAndWritesTheDocumentThere)
{
    TempFolder folder;
    Recorder dialogs;
    InstrumentDocument window(app);
    ASSERT_TRUE(window.openInstrument("fakeboth"));
    // A new window has no path, so save asks for one. The empty answer cancels: nothing is written
    // and no path is remembered.
    EXPECT_FALSE(window.save(dialogs)); // cancelled
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_TRUE(window.documentPath().empty());

    dialogs.answer = folder / "song.tess";
    window.selectMidiChannel(9);
    ASSERT_TRUE(window.save(dialogs));
    app.setParameter(window.slot(), 0, 0.5f);
    EXPECT_TRUE(window.isModified());
    // The path is known by now, so this save asks nothing: the count stays at 2, and the recent
    // list does not get a second entry.
    ASSERT_TRUE(window.save(dialogs));
    EXPECT_EQ(dialogs.asked, 2);
    EXPECT_EQ(dialogs.recent, std::vector<std::string>{folder / "song.tess"});
    EXPECT_FALSE(window.isModified());
    EXPECT_EQ(readTextFile(folder / "song.tess"), parameterDocument("0.5 0 0 ", "9 0 0 0 127 "));
    EXPECT_EQ(folderContents(folder.path()).size(), 1u); // no temporary file left
    // The keyword struct is needed because a function named stat hides the type.
    struct stat status
    {
    };
    ASSERT_EQ(stat((folder / "song.tess").c_str(), &status), 0);
    // Other users can read the saved file. A temporary file from mkstemp has mode 0600, and
    // renaming it into place would keep that mode.
    EXPECT_NE(status.st_mode & S_IROTH, 0u);

    InstrumentDocument other(app);
    ASSERT_TRUE(other.openDocument(folder / "song.tess"));
    EXPECT_FLOAT_EQ(app.getParameter(other.slot(), 0), 0.5f);
    EXPECT_EQ(other.midiChannel(), 9);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Document, ASaveThatFailsSaysSoKeepsTheOldFileAndTheFlag)
{
    TempFolder folder;
    const std::string locked = folder / "locked";
    writeTextFile(locked + "/song.tess", "the old document");
    // The child may run as another user, who needs search permission here to reach the locked
    // folder at all.
    chmod(folder.path().c_str(), 0755);
    // Mode 0555 still allows listing and reading, but no entry can be created, replaced or
    // removed.
    chmod(locked.c_str(), 0555);
    InstrumentDocument window(app);
    ASSERT_TRUE(window.openInstrument("fakeboth"));
    window.selectMidiChannel(4);

    // In a child that cannot write the folder (as root, the folder's mode does not hold: the
    // child gives root up), reporting what the window said.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        Recorder dialogs;
        dialogs.answer = locked + "/song.tess";
        const bool saved = window.saveAs(dialogs);
        const bool told = boxTexts() == std::vector<std::string>{kFileNotFound};
        // The child works on a copy of the parent's memory, so its findings travel as exit bits: 5
        // is 1 + 4, saved and flag cleared, and 0 means that all four expectations held. _exit
        // skips destructors and exit handlers, which would otherwise clean up the parent's folder
        // from the child.
        _exit((saved ? 1 : 0) | (told ? 0 : 2) | (window.isModified() ? 0 : 4) |
              (dialogs.recent.empty() ? 0 : 8));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 saved, 2 not told, 4 flag cleared, 8 made recent";
    EXPECT_EQ(readTextFile(locked + "/song.tess"), "the old document");
    EXPECT_EQ(folderContents(locked).size(), 1u);
    // Files in the folder can be deleted again only once it is writable.
    chmod(locked.c_str(), 0755);
}

// tessaphon.so keeps its sound as a chunk: its 740-byte program record.
TEST(DocumentOfTessaphon, TheChunkFormIsTheRecordAndReadsBackToTheSameBytes)
{
    ProductRegistry registry;
    registry.addTessaphon();
    scanRegisteredProducts();
    MessageBoxRecorder boxes;
    Application app;
    app.init(std::make_unique<FakeMidi>());
    InstrumentDocument window(app);
    ASSERT_TRUE(window.openInstrument("tessaphon"));
    // The rest compares chunk bytes, which an instrument without chunks would not have.
    ASSERT_TRUE(app.hasChunk(window.slot()));
    app.setParameter(window.slot(), 0, 0.3f);
    app.setParameter(window.slot(), 5, 0.8f);
    std::ostringstream out;
    ASSERT_TRUE(window.writeDocument(out));
    const std::string written = out.str();
    // The 0 before 740 selects the chunk form. The head is 37 bytes long, so the whole document
    // has 777, and the record follows the last space unencoded.
    const std::string head = "1 9 tessaphon0 0 0 0 0 127 0 0 0 740 ";
    ASSERT_EQ(written.size(), head.size() + 740);
    EXPECT_EQ(written.substr(0, head.size()), head);
    void* chunk = nullptr;
    ASSERT_EQ(app.getChunk(window.slot(), &chunk), 740);
    // Copied with its length, since the record may contain zero bytes, and copied now, since the
    // sound is changed below while this state is still needed for comparison.
    const std::string record(static_cast<const char*>(chunk), 740);
    EXPECT_EQ(written.substr(head.size()), record);

    // A changed sound counts as a change; the document read back gives the same record.
    EXPECT_FALSE(window.isModified());
    app.setParameter(window.slot(), 5, 0.2f);
    EXPECT_TRUE(window.isModified());
    InstrumentDocument other(app);
    std::istringstream in(written);
    ASSERT_TRUE(other.readDocument(in));
    ASSERT_EQ(app.getChunk(other.slot(), &chunk), 740);
    // The first window has moved on to 0.2 for parameter 5, but the document still holds 0.8, so
    // the record taken before the change is the one to expect.
    EXPECT_EQ(std::string(static_cast<const char*>(chunk), 740), record);
    EXPECT_FALSE(other.isModified());
    EXPECT_TRUE(boxes.boxes().empty());
}
