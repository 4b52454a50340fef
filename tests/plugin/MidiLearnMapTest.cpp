// The MIDI-learn map: bindings, the learn queue, the map file, and learning in the instrument.

#include "MidiLearnMap.h"
#include "CCPFileIO.h"
#include "InstalledProduct.h"
#include "InstrumentHarness.h"
#include "PresetStoreFixture.h"
#include "TempFolder.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Checks the map that ties parameters to MIDI controllers, first on a bare MidiLearnMap, then
// through its text file, then inside a running instrument. The map is looked at from two sides
// that have to agree: the controller stored for a parameter, and the row of parameters a
// controller drives, in row order. The file tests share a fixture that puts an empty map file into
// a temporary install before the test body runs. The instrument tests go through learning from
// incoming MIDI and through saving and loading when the file has gone.
constexpr const char* kMapFile = "save/controlMidi";

// Collects the ids in the order forEachBound visits them, so comparisons with this result check
// the row's order as well as its content. Freed entries do not show up as gaps.
std::vector<int> rowOf(const MidiLearnMap& map, int controller)
{
    std::vector<int> ids;
    map.forEachBound(controller, [&](int id) { ids.push_back(id); });
    return ids;
}

// The assignable parameters, host ones first, as the map file lists them.
std::vector<int> assignableIds()
{
    // The ids are spelled out here instead of asked from the map, so the map and its writer are
    // checked against an independent list. Ids 0 to 41 without 12 to 14 give 39, the ranges below
    // give 37, together 76.
    std::vector<int> ids;
    for (int id = 0; id <= 41; ++id)
        if (id < 12 || id > 14)
            ids.push_back(id);
    const int ranges[][2] = {{100, 101}, {105, 111}, {113, 113}, {115, 115},
                             {123, 142}, {144, 146}, {149, 151}};
    for (const auto& range : ranges)
        for (int id = range[0]; id <= range[1]; ++id)
            ids.push_back(id);
    return ids;
}

// The product member is built before SetUp runs, which is why path() can already be used there.
class MidiMapFile : public testing::Test
{
protected:
    void SetUp() override { writeTextFile(path(), ""); }
    std::string path() const { return product.installDir() + "/" + kMapFile; }

    // The caller owns the returned file and has to close it. A failed open is recorded as a test
    // failure but does not stop the test.
    std::unique_ptr<CCPFileIO> open(const char* mode)
    {
        std::unique_ptr<CCPFileIO> file(createFileIO(&product.settings()));
        EXPECT_EQ(file->openInInstallDir(kMapFile, mode), kFileOk);
        return file;
    }
    void readInto(MidiLearnMap& map, const std::string& text)
    {
        writeTextFile(path(), text);
        auto file = open("r");
        EXPECT_EQ(map.read(*file), 0);
        EXPECT_EQ(file->close(), kFileOk);
    }
    // The file is closed before it is read back, so the returned text is what reached the disk.
    std::string writeFrom(MidiLearnMap& map)
    {
        auto file = open("w");
        EXPECT_EQ(map.write(*file), 0);
        EXPECT_EQ(file->close(), kFileOk);
        return readTextFile(path());
    }

    InstalledProduct product;
};
} // namespace

TEST(MidiLearnMap, OnlyTheListedParametersAreAssignable)
{
    const std::vector<int> expected = assignableIds();
    std::vector<int> found;
    // The scan starts below zero and runs past the last listed id, 151, so ids beyond both ends
    // must be refused too.
    for (int id = -3; id < 200; ++id)
        if (MidiLearnMap::isMidiAssignable(id))
            found.push_back(id);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found.size(), 76u);
}

// Parameters are named on assignment but compared by number: CUT_OFF is 26, EMPHASIS 27 and AMOUNT
// 28.
TEST(MidiLearnMap, AssigningMovesAParameterBetweenRowsAndMinusOneFreesItsEntry)
{
    MidiLearnMap map;
    EXPECT_FALSE(map.modified());
    map.assign(Param::CUT_OFF, 7);
    map.assign(Param::EMPHASIS, 7);
    EXPECT_TRUE(map.modified());
    EXPECT_EQ(rowOf(map, 7), (std::vector<int>{26, 27}));

    map.assign(Param::CUT_OFF, -1);
    EXPECT_EQ(map.assignedController(Param::CUT_OFF), -1);
    EXPECT_EQ(rowOf(map, 7), (std::vector<int>{27}));
    map.assign(Param::AMOUNT, 7); // takes the freed first entry
    EXPECT_EQ(rowOf(map, 7), (std::vector<int>{28, 27}));

    // Assigning to a new controller must also take the parameter out of its old row, or controller
    // 7 would go on driving it.
    map.assign(Param::EMPHASIS, 9);
    EXPECT_EQ(rowOf(map, 7), (std::vector<int>{28}));
    EXPECT_EQ(rowOf(map, 9), (std::vector<int>{27}));

    // Clearing has to undo both sides: the row becomes empty and the parameter reports -1 again.
    map.clearController(7);
    EXPECT_EQ(map.assignedController(Param::AMOUNT), -1);
    EXPECT_TRUE(rowOf(map, 7).empty());
    map.clearMap();
    EXPECT_EQ(map.assignedController(Param::EMPHASIS), -1);
    EXPECT_TRUE(rowOf(map, 9).empty());
}

// A row has 16 entries. Ids 0 to 15 fill it; id 16 still reports controller 7 but is missing from
// the row, so the two sides differ here. Ids 12 to 14 also take entries, because assign accepts
// ids that isMidiAssignable refuses.
TEST(MidiLearnMap, ASeventeenthParameterIsReportedButNotMoved)
{
    MidiLearnMap map;
    for (int id = 0; id < 17; ++id)
        map.assign(id, 7);
    EXPECT_EQ(map.assignedController(16), 7);
    const std::vector<int> row = rowOf(map, 7);
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row.back(), 15);
}

// Controllers end at 127, so 128 is the first one outside. Rejected calls must also leave the
// modified flag alone, since saving depends on there being a change.
TEST(MidiLearnMap, ControllersAndIdsOutsideTheMapBindNothing)
{
    MidiLearnMap map;
    map.assign(Param::CUT_OFF, 128);
    map.assign(Param::CUT_OFF, 1000);
    map.assign(194, 5);
    map.assign(-1, 5);
    map.clearController(128);
    map.clearController(-1);
    EXPECT_FALSE(map.modified());
    EXPECT_EQ(map.assignedController(Param::CUT_OFF), -1);
    EXPECT_EQ(map.assignedController(194), -1);
    EXPECT_TRUE(rowOf(map, 5).empty());
    EXPECT_TRUE(rowOf(map, 128).empty());
}

// The queue answers 1 for every one of the 17 ids, even for the two that will not be learned. One
// learn call binds ids 0 to 14 and drops the rest, so the leftovers cannot attach themselves to
// the next controller.
TEST(MidiLearnMap, SeventeenQueuedParametersLearnTheFirstFifteen)
{
    MidiLearnMap map;
    for (int id = 0; id < 17; ++id)
        EXPECT_EQ(map.addToLearnQueue(id), 1);
    EXPECT_TRUE(map.learning());
    map.learn(30);
    EXPECT_FALSE(map.learning());
    std::vector<int> first15;
    for (int id = 0; id < 15; ++id)
        first15.push_back(id);
    EXPECT_EQ(rowOf(map, 30), first15);
    EXPECT_EQ(map.assignedController(15), -1);
    EXPECT_EQ(map.assignedController(16), -1);

    map.learn(31); // the queue is empty now
    EXPECT_TRUE(rowOf(map, 31).empty());
    map.addToLearnQueue(Param::CUT_OFF);
    // Clearing drops the waiting parameter, so the learn call that follows has nothing to bind.
    EXPECT_EQ(map.clearLearnQueue(), 0);
    map.learn(31);
    EXPECT_TRUE(rowOf(map, 31).empty());
}

TEST_F(MidiMapFile, ReadsKeysWithAndWithoutTheHostPrefixAndSkipsBadLines)
{
    const std::string longWord(60, 'X');
    struct Case
    {
        std::string text;
        // Listed by rising id, because the result it is compared with is gathered in that order.
        std::vector<std::pair<int, int>> bound; // id, controller; everything else unbound
    };
    // A bad value and a missing value differ. A number out of range, even one too long for an int,
    // loses its own line and reading goes on; a word that is not wholly a number, such as 74x,
    // stops it and binds nothing for its key. Controller 0 is a valid binding, not an empty one.
    const Case cases[] = {
        {"AUTO_CUT_OFF 74\n", {{26, 74}}},
        {"CUT_OFF 74\n", {{26, 74}}},
        {"CUT_OFF -1\nEMPHASIS 200\nAMOUNT 128\n", {}},
        {"NO_SUCH_KEY 5\nCUT_OFF 6\n", {{26, 6}}},
        {"AUTO 5\nAUTO_ 6\nCUT_OFF 0\n", {{26, 0}}},
        {longWord + " 5\nCUT_OFF 127\n", {{26, 127}}},
        {"CUT_OFF 99999999999999999999999\nEMPHASIS 5\n", {{27, 5}}},
        // A key without a number after it ends the reading.
        {"CUT_OFF abc\nEMPHASIS 5\n", {}},
        {"CUT_OFF 74x EMPHASIS 5\n", {}},
        {"EMPHASIS 5\nCUT_OFF", {{27, 5}}},
        // The reader takes keys the writer never lists.
        {"FICHIER_MENU 5\nMODULATION01_OUTPUT 3\nMODULATION07_AMOUNT 3\n", {{120, 5}, {152, 3}}},
    };
    for (const Case& c : cases)
    {
        MidiLearnMap map;
        map.assign(Param::VOLUME, 9); // forgotten by reading
        readInto(map, c.text);
        EXPECT_FALSE(map.modified()) << c.text;
        std::vector<std::pair<int, int>> bound;
        for (int id = 0; id < MidiLearnMap::kParameterIds; ++id)
            if (map.assignedController(id) != -1)
                bound.emplace_back(id, map.assignedController(id));
        EXPECT_EQ(bound, c.bound) << c.text;
        // Within a case no controller is bound twice, so each row must hold exactly one id.
        for (const auto& [id, controller] : c.bound)
            EXPECT_EQ(rowOf(map, controller), std::vector<int>{id}) << c.text;
        EXPECT_TRUE(rowOf(map, 9).empty()) << c.text;
    }
}

// Unbound parameters are written too, with -1, so the file has one line for each of the 76
// assignable ids.
TEST_F(MidiMapFile, WrittenMapListsEveryAssignableParameterAndReadsBackTheSame)
{
    MidiLearnMap map;
    map.assign(Param::CUT_OFF, 74);
    map.assign(Param::EMPHASIS, 74);
    map.assign(Param::VOLUME, 7);
    map.assign(Param::LFO_SYNC, 127);
    map.assign(Param::ON_GLIDE, 0);
    map.assign(Param::FICHIER_MENU, 3); // not assignable: not written
    const std::string text = writeFrom(map);
    EXPECT_FALSE(map.modified());

    std::ostringstream expected;
    // Ids below 100 carry the AUTO_ prefix, the others the bare key.
    for (int id : assignableIds())
        expected << (id < 100 ? "AUTO_" : "") << findParameter(id)->key << ' '
                 << map.assignedController(id) << '\n';
    EXPECT_EQ(text, expected.str());
    EXPECT_EQ(text.rfind("AUTO_VOLUME 7\n", 0), 0u);
    EXPECT_NE(text.find("\nAUTO_CUT_OFF 74\nAUTO_EMPHASIS 74\nAUTO_AMOUNT -1\n"),
              std::string::npos);
    // This is the seam between the two groups: id 41 is the last with the prefix, and id 100
    // follows without it.
    EXPECT_NE(text.find("\nAUTO_MODULATION06_AMOUNT -1\nON_GLIDE 0\n"), std::string::npos);
    // The 14 characters are the line break before the last line, "LFO_SYNC 127" and its own line
    // break, so nothing may follow the last parameter.
    EXPECT_EQ(text.substr(text.size() - 14), "\nLFO_SYNC 127\n");

    // A new map has no bindings of its own, so whatever it reports after reading came from the
    // file. FICHIER_MENU is the one difference: it was bound in memory but not written.
    MidiLearnMap fresh;
    auto file = open("r");
    EXPECT_EQ(fresh.read(*file), 0);
    EXPECT_EQ(file->close(), kFileOk);
    for (int id = 0; id < MidiLearnMap::kParameterIds; ++id)
        EXPECT_EQ(fresh.assignedController(id),
                  id == Param::FICHIER_MENU ? -1 : map.assignedController(id))
            << id;
    // The row is rebuilt in file order, which is id order; it matches the original because CUT_OFF
    // was also assigned before EMPHASIS.
    EXPECT_EQ(rowOf(fresh, 74), (std::vector<int>{26, 27}));
}

TEST(MidiLearnInstrument, TwoQueuedParametersLearnController20AndFollowItsGlide)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    RecordingEditor& editor = harness.attachRecordingEditor();
    t.addToLearnQueue(Param::CUT_OFF);
    t.addToLearnQueue(Param::LEVEL_OSC1);

    // Both events fall into one block: the first message from controller 20 binds the queued pair,
    // and the value 127 then sets the target they glide to.
    MidiBlock jump;
    jump.controller(20, 0);
    jump.controller(20, 127);
    harness.process(jump, kEngineBlockSize);
    EXPECT_EQ(t.getAssignedController(Param::CUT_OFF), 20);
    EXPECT_EQ(t.getAssignedController(Param::LEVEL_OSC1), 20);
    // Row order: the first queued parameter hears the controller first.
    std::vector<int32_t> heard;
    for (const auto& [id, value] : editor.parameters)
        heard.push_back(id);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], Param::CUT_OFF);
    EXPECT_EQ(heard[1], Param::LEVEL_OSC1);

    float previous = t.getParameter(Param::CUT_OFF);
    EXPECT_GT(previous, 0.0f);
    EXPECT_LT(previous, 0.1f); // one fast step from 0 toward 1
    // No more MIDI is sent, so the glide has to continue by itself. Every render must raise the
    // value and keep both parameters equal; the limit of 2000 ends the loop if 1 is never reached,
    // and the check after it then fails.
    for (int render = 0; render < 2000 && previous < 1.0f; ++render)
    {
        harness.process(kEngineBlockSize);
        const float now = t.getParameter(Param::CUT_OFF);
        ASSERT_GT(now, previous) << render;
        ASSERT_EQ(t.getParameter(Param::LEVEL_OSC1), now) << render;
        previous = now;
    }
    EXPECT_EQ(previous, 1.0f);
}

// The instrument is created while the map file exists, and the folder is removed afterwards, so
// the failures come from saving and loading and not from start-up.
TEST(MidiLearnInstrument, WithoutItsFileTheMapCannotBeLoadedOrSaved)
{
    InstalledProduct product;
    PresetStoreFixture store(product.installDir());
    store.write({{"Analog FACTORY", {{"Bass", {"Fat"}}}}});
    writeTextFile(store.storeFolder() + "/controlMidi", "");
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    std::filesystem::remove_all(store.storeFolder());
    t.assignController(Param::CUT_OFF, 5);
    EXPECT_EQ(t.saveMidiMap(), 1); // changed, but there is no file to write
    // The failed load still empties the map and leaves it unmodified, which is why the binding is
    // gone and the second save returns 0 without needing a file.
    EXPECT_EQ(t.loadMidiMap(), 1);
    EXPECT_EQ(t.getAssignedController(Param::CUT_OFF), -1);
    EXPECT_EQ(t.saveMidiMap(), 0); // nothing changed since
}
