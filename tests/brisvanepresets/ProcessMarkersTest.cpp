// The marker files in one process: the numbers trees take, what the last one to end leaves, and
// the reload a marker asks for. Each tree holds its own running marker locked, so two trees of
// one test program meet as two processes do (the process tests start real ones).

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
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Places files in an install folder, starts and ends trees on it, and checks the folder listing
// and the trees' contents. Three kinds of file steer a tree: runningN belongs to the tree with
// number N, modifiedN asks that tree to reread the store, and session.dat lets the next start rely
// on the cache in ptcf.dat. Tests change the store behind the trees' backs, so old names in a tree
// show that it has not reread it.
class ProcessMarkers : public testing::Test
{
protected:
    std::string installed(const std::string& name) const
    {
        return product.installDir() + "/" + name;
    }
    // The files directly in the install folder whose names begin with start.
    std::vector<std::string> filesBeginning(const std::string& start) const
    {
        std::vector<std::string> names;
        for (const auto& [name, what] : folderContents(product.installDir()))
        {
            // rfind() with position 0 tests for a prefix only. Names with a slash lie in
            // subfolders and are left out.
            if (name.rfind(start, 0) == 0 && name.find('/') == std::string::npos)
                names.push_back(name);
        }
        return names;
    }
    PluginSpecific* settings() { return &product.settings(); }

    InstalledProduct product;
    MessageBoxRecorder boxes;
    // Built from the install path of product, which therefore has to be declared first.
    PresetStoreFixture store{product.installDir()};
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(ProcessMarkers, ATreeTakesTheNextNumberThatNoLiveProcessHolds)
{
    const struct
    {
        const char* what;
        Names live;  // markers a live process holds
        Names stale; // left by processes that are gone
        bool withoutLibrary;
        int number;
        // In name order, since the listing is compared element by element.
        Names after;
    } cases[] = {
        {"the first process", {}, {}, false, 1, {"running1"}},
        {"a second one", {"running1"}, {}, false, 2, {"running1", "running2"}},
        {"a gone process's marker is removed", {}, {"running1"}, false, 1, {"running1"}},
        {"live and gone ones",
         {"running1"},
         {"running2", "running7"},
         false,
         2,
         {"running1", "running2"}},
        {"a number a live process holds is passed over",
         {"running2"},
         {},
         false,
         3,
         {"running2", "running3"}},
        {"names that are no marker's count for nothing and stay",
         {},
         {"runningX.txt", "running01", "running"},
         false,
         1,
         {"running", "running01", "running1", "runningX.txt"}},
        {"without the support library nothing is counted",
         {"running1"},
         {},
         true,
         2,
         {"running1", "running2"}},
        {"nor removed", {}, {"running1"}, true, 2, {"running1", "running2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new install folder for each case, so that no marker carries over to the next row.
        InstalledProduct fresh;
        // The held locks are what makes these markers live. Declared before the tree, they last
        // until it is gone.
        std::vector<platform::FileLock> held;
        for (const std::string& name : c.live)
        {
            bool taken = false;
            held.push_back(platform::createLockedFile(fresh.installDir() + "/" + name, &taken));
            ASSERT_TRUE(held.back().held());
        }
        // The same kind of file without a lock, as a process that is gone leaves it.
        for (const std::string& name : c.stale)
            writeTextFile(fresh.installDir() + "/" + name, "");
        // Has to be in place before the tree is constructed and stay until the count at the end of
        // the case, hence an optional in the scope of the loop body.
        std::optional<MissingSupportLibrary> missing;
        if (c.withoutLibrary)
            missing.emplace();

        PresetTree tree(&fresh.settings());
        EXPECT_EQ(tree.getInstanceNumber(), c.number);
        Names after;
        for (const auto& [name, what] : folderContents(fresh.installDir()))
        {
            if (name.rfind("running", 0) == 0)
                after.push_back(name);
        }
        EXPECT_EQ(after, c.after);
        // The tree counts itself: one live marker gives 2. Without the library the answer is 0,
        // not even the tree itself.
        EXPECT_EQ(tree.countRunningInstances(), c.withoutLibrary ? 0 : int(c.live.size()) + 1);
    }
}

TEST_F(ProcessMarkers, TheLastProcessToEndVouchesForTheCacheItLeaves)
{
    store.write({{"Analog", {{"Bass", {"Fat"}}}}});
    {
        PresetTree first(settings());
        PresetTree second(settings());
        EXPECT_EQ(filesBeginning("running"), (Names{"running1", "running2"}));
        second.clearLists();
        second.close();
        EXPECT_FALSE(fileExists(installed("session.dat"))) << "the first still runs";
        EXPECT_EQ(filesBeginning("running"), Names{"running1"});
        // Now the only tree left, so its end is the one that writes session.dat.
        first.clearLists();
        first.close();
    }
    Names top;
    for (const auto& [name, what] : folderContents(product.installDir()))
    {
        if (name.find('/') == std::string::npos)
            top.push_back(name);
    }
    // The whole top level is compared, so a leftover running marker would fail here too.
    EXPECT_EQ(top, (Names{"ptcf.dat", "save", "session.dat"}));

    // A start after a clean end trusts that cache, so a name changed by hand meanwhile is not
    // seen; a start after any other end reads the store.
    store.writePreset(0, 0, 0, "Warm");
    {
        PresetTree next(settings());
        EXPECT_EQ(describeTree(next), "Analog Bass[Fat]");
        EXPECT_FALSE(fileExists(installed("session.dat"))) << "taken by the start";
    }
    // The tree before this one used up session.dat and went out of scope without close(). That
    // stands for the crash, so this start reads the store and finds "Warm".
    PresetTree afterACrash(settings());
    EXPECT_EQ(describeTree(afterACrash), "Analog Bass[Warm]");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ProcessMarkers, AReloadMarkerMakesItsProcessRereadTheStoreAndTellItsListenersInOrder)
{
    store.write({{"Analog", {{"Bass", {"Fat"}}}}});
    PresetTree first(settings());
    PresetTree second(settings());
    ASSERT_EQ(second.getInstanceNumber(), 2);
    std::vector<std::string> log;
    RecordingListener a("a", log);
    RecordingListener b("b", log);
    second.addListener(&a);
    second.addListener(&b);

    // Another process changed the store and asks process 2 to read it again.
    store.write({{"Analog", {{"Bass", {"Warm"}}}}, {"Added", {{"Pad", {"Soft"}}}}});
    // The changed store alone triggers nothing. The return value is 0 whether or not a reload
    // happened, so the log and the tree's contents have to tell the difference.
    EXPECT_EQ(second.reloadIfModified(), 0);
    EXPECT_TRUE(log.empty()) << "not asked yet";
    // The file's existence is the whole request; it needs no content. The digit is the instance
    // number asserted above.
    writeTextFile(installed("modified2"), "");
    EXPECT_EQ(first.reloadIfModified(), 0);
    EXPECT_EQ(describeTree(first), "Analog Bass[Fat]") << "process 1 was not asked";

    EXPECT_EQ(second.reloadIfModified(), 0);
    EXPECT_EQ(log, (Names{"aB", "bB", "aS", "bS", "aP", "bP"}));
    EXPECT_EQ(describeTree(second), "Analog Bass[Warm] | Added Pad[Soft]");
    // Bank 2 is "All", after the two real banks, with Bass and Pad gathered.
    EXPECT_EQ(second.getSubBankCount(2), 2) << "the All bank gathers the new banks";
    EXPECT_FALSE(fileExists(installed("modified2")));
    log.clear();
    EXPECT_EQ(second.reloadIfModified(), 0);
    EXPECT_TRUE(log.empty()) << "the marker was taken";

    // A bank without sub-banks cannot be read back from a cache: the banks after it still
    // come, from the scan that wrote it.
    store.write({{"Analog", {{"Bass", {"Warm"}}}}, {"Added", {}}, {"Third", {{"Lead", {"x"}}}}});
    // The earlier store had Pad at this place. Removing the folder makes sure that bank 1 has no
    // sub-bank on disk.
    fs::remove_all(store.subBankFolder(1, 0));
    writeTextFile(installed("modified2"), "");
    EXPECT_EQ(second.reloadIfModified(), 0);
    EXPECT_EQ(describeTree(second), "Analog Bass[Warm] | Added | Third Lead[x]");
    // Three passes for two listeners, counted from the clear above.
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(ProcessMarkers, AReloadWaitsForAnotherProcessAndForTheCache)
{
    store.write({{"Analog", {{"Bass", {"Fat"}}}}});
    PresetTree first(settings());
    std::vector<std::string> log;
    RecordingListener listener("r", log);
    first.addListener(&listener);
    store.writePreset(0, 0, 0, "Warm");
    // The request stays pending through the next two attempts; each fails a different condition
    // and must leave this file in place.
    writeTextFile(installed("modified1"), "");

    EXPECT_EQ(first.reloadIfModified(), 0);
    EXPECT_TRUE(log.empty()) << "alone, a process has nothing to follow";
    EXPECT_TRUE(fileExists(installed("modified1")));

    // With a second tree running, the first condition is met; deleting the cache right after it
    // leaves the other one open.
    PresetTree second(settings());
    fs::remove(installed("ptcf.dat"));
    EXPECT_EQ(first.reloadIfModified(), 0);
    EXPECT_TRUE(log.empty()) << "no cache: a later idle tries again";
    EXPECT_TRUE(fileExists(installed("modified1")));
    EXPECT_EQ(describeTree(first), "Analog Bass[Fat]");

    // Puts the cache back, so the marker that has been waiting is now followed and removed.
    EXPECT_EQ(second.writeCacheFile(false), kFileOk);
    EXPECT_EQ(first.reloadIfModified(), 0);
    EXPECT_EQ(log, (Names{"rB", "rS", "rP"}));
    EXPECT_EQ(describeTree(first), "Analog Bass[Warm]");
    EXPECT_FALSE(fileExists(installed("modified1")));
}
