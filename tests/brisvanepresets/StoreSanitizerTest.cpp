// The store sanitiser on small stores: what each one holds afterwards, file by file, what it
// said it removed, that nothing outside the store changes (links included), that the tree
// follows the store it leaves, and when it must leave the store alone.

#include "CCPFileIO.h"
#include "FileLock.h"
#include "InstalledProduct.h"
#include "MessageBoxRecorder.h"
#include "MissingSupportLibrary.h"
#include "PresetStoreFixture.h"
#include "PresetTree.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Adds the folders that hold the entries described, as folderContents lists them.
FolderContents withFolders(const FolderContents& contents)
{
    FolderContents all = contents;
    // Walks the argument while adding to the copy. Each slash yields one parent: "P0/B0/NomBanque"
    // adds "P0" and "P0/B0". An entry already listed keeps its value, because emplace does not
    // overwrite.
    for (const auto& [path, what] : contents)
    {
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            all.emplace(path.substr(0, slash), "/");
    }
    return all;
}

// Where two parts hold the same path, the earlier one wins, because insert leaves existing keys
// alone.
FolderContents merged(std::initializer_list<FolderContents> parts)
{
    FolderContents all;
    for (const FolderContents& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

// A whole bank in folder: its name file, sub-bank B0 and its preset I0, each named after it.
FolderContents bank(const std::string& folder, const std::string& name)
{
    // The name runs through all three levels, so bank("P2", "Two") holds "Two", "TwoSub" and
    // "TwoPreset". After a renumbering, the contents still tell which bank ended up in which
    // folder.
    return {{folder + "/NomPreset", name},
            {folder + "/B0/NomBanque", name + "Sub"},
            {folder + "/B0/I0/NomInstrument", name + "Preset"},
            {folder + "/B0/I0/Parametres", "CUT_OFF 0.25\n"}};
}

// Link targets written "@out" stand for the folder outside the store.
FolderContents placed(const FolderContents& contents, const std::string& outside)
{
    FolderContents result;
    // Copies each entry, since the text is changed before it is stored in the result.
    for (auto [path, what] : contents)
    {
        // The 4 is the length of "@out". With the outside folder at /tmp/x, "-> @out/bank" becomes
        // "-> /tmp/x/bank". The tables need this because the temporary folder's path is known only
        // once a case runs.
        if (const std::size_t at = what.find("@out"); at != std::string::npos)
            what.replace(at, 4, outside);
        result[path] = what;
    }
    return result;
}

// An existing file of this name must come through with its text unchanged. The first case of the
// table starts without one and expects an empty one to be made.
const FolderContents kMidiMap = {{"controlMidi", "AUTO_CUT_OFF 74\n"}};

// Beside the store: a sentinel file and a folder shaped like a bank.
const FolderContents kOutside = merged({{{"sentinel.txt", "keep me"}}, bank("bank", "Far")});
} // namespace

// Every case compares the whole store with the expected listing, so a leftover counts as much as a
// loss. Numbering closes up in order: P0, P2 and P7 become P0, P1 and P2, and P-1 before P0
// becomes P0 while the old P0 becomes P1.
TEST(StoreSanitizer, BringsEveryLevelIntoShapeAndTouchesNothingOutsideTheStore)
{
    MessageBoxRecorder boxes;
    const struct
    {
        const char* what;
        // Files and links are listed without their parent folders, which withFolders adds before
        // the comparison.
        FolderContents before;
        FolderContents after;
        // Renumbering is not a removal, so the cases that only close gaps expect an empty list. A
        // Parametres that is a folder is listed, and an empty file takes its place.
        std::vector<std::string> logged; // removals, relative to the store folder
        bool settled = true;             // a second run finds nothing to do
    } cases[] = {
        {"a store of one bank name and a stray file",
         {{"readme.txt", "x"}, {"P0/NomPreset", "Zero"}},
         {{"controlMidi", ""},
          {"P0/NomPreset", "Zero"},
          {"P0/B0/NomBanque", "Default_SubBank"},
          {"P0/B0/I0/NomInstrument", "Default_Preset"},
          {"P0/B0/I0/Parametres", ""}},
         {"readme.txt"}},
        {"the user's notes, folders and a backup copy of a bank",
         merged({kMidiMap,
                 bank("P0", "Zero"),
                 bank("P1", "One"),
                 bank("P1 backup", "One"),
                 {{"README.txt", "my notes"},
                  {"my presets/a/NomInstrument", "Mine"},
                  {"P1/B0/I0/notes.txt", "warm pad, from 2019"},
                  {"P0/B0/I1/NomInstrument", "Second"},
                  {"P0/B0/I1/Parametres/CUT_OFF", "0.5"}}}),
         merged({kMidiMap,
                 bank("P0", "Zero"),
                 bank("P1", "One"),
                 {{"P0/B0/I1/NomInstrument", "Second"}, {"P0/B0/I1/Parametres", ""}}}),
         {"P1 backup", "README.txt", "my presets", "P1/B0/I0/notes.txt", "P0/B0/I1/Parametres"}},
        {"gaps at every level",
         merged({kMidiMap,
                 bank("P0", "Zero"),
                 bank("P2", "Two"),
                 bank("P7", "Seven"),
                 {{"P0/B3/NomBanque", "Late"},
                  {"P0/B3/I0/NomInstrument", "a"},
                  {"P0/B3/I0/Parametres", ""},
                  {"P0/B0/I4/NomInstrument", "Fourth"},
                  {"P0/B0/I4/Parametres", "LFO 1\n"}}}),
         merged({kMidiMap,
                 bank("P0", "Zero"),
                 bank("P1", "Two"),
                 bank("P2", "Seven"),
                 {{"P0/B1/NomBanque", "Late"},
                  {"P0/B1/I0/NomInstrument", "a"},
                  {"P0/B1/I0/Parametres", ""},
                  {"P0/B0/I1/NomInstrument", "Fourth"},
                  {"P0/B0/I1/Parametres", "LFO 1\n"}}}),
         {}},
        {"foreign folders, and a negative number that sorts first",
         merged({kMidiMap,
                 bank("P-1", "Minus"),
                 bank("P0", "Zero"),
                 {{"Pa1/x", "x"}, {"P1a/x", "x"}, {"P/x", "x"}, {"Presets/x", "x"}}}),
         merged({kMidiMap, bank("P0", "Minus"), bank("P1", "Zero")}),
         {"Pa1", "P1a", "P", "Presets"}},
        {"numbers written otherwise never move the real P0 away",
         merged({kMidiMap, bank("P0", "Real"), bank("P00", "Double"), bank("P-", "Dash"),
                 bank("P03", "Three")}),
         merged({kMidiMap, bank("P0", "Real"), bank("P1", "Dash"), bank("P2", "Double"),
                 bank("P3", "Three")}),
         {}},
        {"missing name files and foreign files",
         {{"controlMidi", ""},
          {"P0/notes.txt", "x"},
          {"P0/B0/old.txt", "x"},
          {"P0/B0/I0/Parametres", "CUT_OFF 0.5\n"},
          {"P0/B0/I1/NomInstrument", "Keep"},
          {"P0/B0/I1/Patch1.syx", "sysex"},
          {"P0/B0/I2/NomInstrument", "Full"},
          {"P0/B0/I2/Parametres", "LFO 0.1\n"},
          {"P0/B0/I2/patch02", "p"},
          {"P0/B0/I2/PATCHES.txt", "p"},
          {"P0/B0/I2/Pat", "too short a name"},
          {"P0/B0/I2/notes.txt", "n"},
          {"P0/B0/I2/old/x", "x"}},
         {{"controlMidi", ""},
          {"P0/NomPreset", "Default_Bank"},
          {"P0/B0/NomBanque", "Default_SubBank"},
          {"P0/B0/I0/NomInstrument", "Default_Preset"},
          {"P0/B0/I0/Parametres", "CUT_OFF 0.5\n"},
          {"P0/B0/I1/NomInstrument", "Keep"},
          {"P0/B0/I1/Patch1.syx", "sysex"},
          {"P0/B0/I1/Parametres", ""},
          {"P0/B0/I2/NomInstrument", "Full"},
          {"P0/B0/I2/Parametres", "LFO 0.1\n"},
          {"P0/B0/I2/patch02", "p"},
          {"P0/B0/I2/PATCHES.txt", "p"}},
         {"P0/notes.txt", "P0/B0/old.txt", "P0/B0/I2/Pat", "P0/B0/I2/notes.txt", "P0/B0/I2/old"}},
        {"a bank whose only sub-folder is foreign keeps no sub-bank",
         {{"controlMidi", ""}, {"P0/NomPreset", "Empty"}, {"P0/Temp/x", "x"}},
         {{"controlMidi", ""}, {"P0/NomPreset", "Empty"}},
         {"P0/Temp"},
         false}, // the next run finds no sub-folder and makes B0
        {"links pointing out of the store are removed, never followed",
         merged({kMidiMap,
                 bank("P0", "Zero"),
                 {{"P1", "-> @out/bank"},
                  {"Backup", "-> @out"},
                  {"Junk/escape", "-> @out"},
                  {"Junk/file", "x"},
                  {"P0/B1", "-> @out/bank/B0"},
                  {"P0/B0/I1", "-> @out/bank/B0/I0"},
                  {"P0/B0/I0/notes", "-> @out/sentinel.txt"},
                  {"P0/B0/I0/Patch.lnk", "-> @out/sentinel.txt"}}}),
         merged({kMidiMap, bank("P0", "Zero"), {{"P0/B0/I0/Patch.lnk", "-> @out/sentinel.txt"}}}),
         {"P1", "Backup", "Junk", "P0/B1", "P0/B0/I1", "P0/B0/I0/notes"}},
        {"a renumbering cut short loses nothing",
         merged({kMidiMap, bank("P0", "Zero"), bank("1", "Moved"), bank("P5", "Five")}),
         merged({kMidiMap, bank("P0", "Zero"), bank("P1", "Moved"), bank("P2", "Five")}),
         {}},
        {"names no layout knows are removed as they are",
         merged({kMidiMap,
                 bank("P0", "Zero"),
                 {{"P0\\B0", "x"}, {std::string(255, 'n'), "x"}, {"P0/B0/I0/..\\..", "x"}}}),
         merged({kMidiMap, bank("P0", "Zero")}),
         {"P0\\B0", std::string(255, 'n'), "P0/B0/I0/..\\.."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both folders are new for each case, so neither the removed entries nor the outside files
        // of one case can reach the next.
        InstalledProduct product;
        TempFolder outside;
        writeFolderContents(outside.path(), kOutside);
        const std::string save = product.installDir() + "/save";
        writeFolderContents(save, placed(c.before, outside.path()));
        // Built after the store is written and before it is sanitised, so this tree starts from
        // the untidy store and has to catch up with the changes.
        PresetTree tree(&product.settings());

        // Removals are reported on stderr. The capture spans just the sanitiser call, which keeps
        // output from the setup out of the log.
        testing::internal::CaptureStderr();
        EXPECT_EQ(tree.sanitizeStore(), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        const FolderContents after = withFolders(placed(c.after, outside.path()));
        EXPECT_EQ(folderContents(save), after);
        // The outside folder must be intact even where links led to it. Removing "P1 -> @out/bank"
        // has to take the link and leave the bank it points to.
        EXPECT_EQ(folderContents(outside.path()), withFolders(kOutside));
        // The " (" after the path marks where the name ends. Without it, looking for the removal
        // of "P" would also be satisfied by the lines for "Pa1", "P1a" or "Presets".
        for (const std::string& removed : c.logged)
            EXPECT_NE(log.find("removing save/" + removed + " ("), std::string::npos) << removed;
        // Nothing is lost: every entry taken out of the store lies beside it, byte for byte,
        // at its path in the store, in one folder for the run.
        const std::string aside = product.installDir() + "/save-removed";
        // With nothing to remove, the folder for removed entries must not even be created.
        if (c.logged.empty())
        {
            EXPECT_FALSE(fs::exists(aside));
        }
        else
        {
            // Rebuilds the expected contents from the state before the run: each logged entry and
            // what lay under it. The added slash keeps "P1" from matching "P1 backup". For
            // "P1/B0/I0/notes.txt" alone, the folders P1, P1/B0 and P1/B0/I0 are expected too.
            FolderContents removed;
            for (const auto& [path, what] : withFolders(placed(c.before, outside.path())))
                for (const std::string& entry : c.logged)
                    if (path == entry || path.rfind(entry + "/", 0) == 0)
                        removed[path] = what;
            // The folders on the way to an entry are made for it.
            removed = merged({removed, withFolders(removed)});
            // The name of the run's folder is not fixed here, so it is found by listing. The size
            // check has to stop the test on failure, because the next line uses the first element.
            std::vector<std::string> runs;
            for (const auto& run : fs::directory_iterator(aside))
                runs.push_back(run.path().string());
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(folderContents(runs[0]), removed);
        }

        // The tree follows the store it left, and a second run finds nothing to do.
        PresetTree scanned(&product.settings(), PresetTree::kInMemory);
        EXPECT_EQ(scanned.writeCacheFile(true), 0);
        // A sanitiser that moved folders but kept its old list of banks would fail here, since the
        // other tree is created after the changes.
        EXPECT_EQ(describeTree(tree), describeTree(scanned));
        if (!c.settled)
            continue;
        // An empty log shows that the second run removed nothing, and the comparison after it
        // shows that it renumbered and created nothing either.
        testing::internal::CaptureStderr();
        EXPECT_EQ(tree.sanitizeStore(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(folderContents(save), after);
    }
    // The recorder lives outside the loop, so this covers all the cases: tidying a store is
    // reported in the log and not in message boxes.
    EXPECT_TRUE(boxes.boxes().empty());
}

// Each refusal still returns 0, so the return value does not show whether anything was done. The
// comparison of the folder after each case does.
TEST(StoreSanitizer, LeavesTheStoreAloneUnlessThisProcessIsTheOnlyOneUsingIt)
{
    MessageBoxRecorder boxes;
    // Chosen so that a sanitiser that did run would show: it would remove readme.txt and move P2
    // to P0.
    const FolderContents store = {{"readme.txt", "x"}, {"P2/NomPreset", "Late"}};
    const struct
    {
        const char* what;
        std::function<void(InstalledProduct&)> run;
    } cases[] = {
        {"another process runs",
         [](InstalledProduct& product)
         {
             bool taken = false;
             // The lock has to be held before the tree starts and until the sanitiser returns.
             // Locals are destroyed in reverse order, so the tree goes first and the lock after
             // it.
             const platform::FileLock other =
                 platform::createLockedFile(product.installDir() + "/running1", &taken);
             PresetTree tree(&product.settings());
             EXPECT_EQ(tree.sanitizeStore(), 0);
         }},
        {"the support library is missing",
         [](InstalledProduct& product)
         {
             // The tree is built while the library can still be found, so what is tested is the
             // library missing at the time of the sanitiser call, not a failed start.
             PresetTree tree(&product.settings());
             const MissingSupportLibrary missing;
             EXPECT_EQ(tree.sanitizeStore(), 0);
         }},
        {"the tree holds no running marker",
         [](InstalledProduct& product)
         {
             // An in-memory tree does not announce itself to other processes, so it must not
             // change a store that they may be using.
             PresetTree tree(&product.settings(), PresetTree::kInMemory);
             EXPECT_EQ(tree.sanitizeStore(), 0);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        InstalledProduct product;
        writeFolderContents(product.installDir() + "/save", store);
        c.run(product);
        EXPECT_EQ(folderContents(product.installDir() + "/save"), withFolders(store));
    }
}

// A store folder that is a link (a store moved to another disk and linked back), and an install
// folder whose store folder is no store (a registry value naming the wrong folder): the tree
// reads what it can and changes nothing on disk, and one message says why.
TEST(StoreSanitizer, AStoreFolderThatIsALinkOrNoStoreIsLeftAsItIs)
{
    // Apart from the link this store would need work: readme.txt is stray and P3 leaves a gap.
    // That both survive shows that the link alone is enough to stop the sanitiser.
    const FolderContents store =
        merged({kMidiMap, bank("P0", "Zero"), {{"readme.txt", "x"}, {"P3/NomPreset", "Gap"}}});
    // Nothing here looks like a bank folder, so by the usual rules every entry would be foreign
    // and would be taken out.
    const FolderContents someoneElses = {{"readme.txt", "x"}, {"photos/cat.jpg", "jpg"}};
    const struct
    {
        const char* what;
        bool linked;
        FolderContents contents;
        // P3 is absent from the first text because reading stops at the gap after P0. The second
        // is empty because there is no bank to read.
        const char* banks; // what the tree reads
    } cases[] = {
        {"a store folder linked to a store elsewhere", true, store, "Zero ZeroSub[ZeroPreset]"},
        {"a store folder that holds no store", false, someoneElses, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew in each case, so the single message expected at the end belongs to that case
        // alone.
        MessageBoxRecorder boxes;
        InstalledProduct product;
        TempFolder elsewhere;
        const std::string save = product.installDir() + "/save";
        if (c.linked)
        {
            writeFolderContents(elsewhere.path(), c.contents);
            // The link itself is named save, so whatever is written under that path would land in
            // the other folder.
            fs::create_directory_symlink(elsewhere.path(), save);
        }
        else
        {
            writeFolderContents(save, c.contents);
        }
        // Both listings are taken before the tree exists, so they also catch what its start might
        // write. The second one reveals writes that went through the link.
        const FolderContents install = folderContents(product.installDir());
        const FolderContents target = folderContents(elsewhere.path());
        {
            // The inner block ends the tree before the folders are compared, so the whole of its
            // life is covered, including what it does on closing.
            PresetTree tree(&product.settings());
            EXPECT_EQ(describeTree(tree), c.banks);
            testing::internal::CaptureStderr();
            EXPECT_EQ(tree.sanitizeStore(), 0);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            // Creating a bank is refused as well, even though index 1 is free in both cases.
            EXPECT_EQ(tree.createBankFolder("New", 1), kErrOpenFailed);
            // A normal end, with the lists cleared before closing. Elsewhere the last process to
            // close leaves session.dat and ptcf.dat in the install folder; here the comparison
            // below allows neither, nor a running marker.
            tree.clearLists();
            tree.close();
        }
        EXPECT_EQ(folderContents(product.installDir()), install);
        EXPECT_EQ(folderContents(elsewhere.path()), target);
        // Reading, sanitising, creating and closing together may raise one message, not one each.
        // The assertion stops the test on failure because the next line uses the first box.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // The message has to give the full path of the store folder, so the user can tell which
        // one was left alone.
        EXPECT_NE(boxes.boxes()[0].text.find(save), std::string::npos);
    }
}
