// The install of the instrument component lays the preset store into the install folder the way
// the store reads it, and installing again renews the factory bank while everything the user
// keeps in the store stays as it was. Each test installs for real, with cmake --install, into an
// install folder of its own.

#include "ChildProcess.h"
#include "InstalledProduct.h"
#include "PresetStoreFixture.h"
#include "PresetTree.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kSources = TESSAPHON_PRESET_SOURCES;

// The banks store.txt describes, written as describeTree writes a tree.
std::string describeSources()
{
    std::ifstream in(kSources + "/store.txt");
    std::string text;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        if (kind == "bank")
        {
            std::string mark;
            words >> mark;
            text += (text.empty() ? "" : " | ") + name + (mark == "FACTORY" ? "*" : "");
        }
        else if (kind == "sub")
        {
            text += " " + name + "[";
            std::string preset;
            for (bool first = true; words >> preset; first = false)
                text += (first ? "" : " ") + preset;
            text += "]";
        }
    }
    return text;
}

// An install folder of its own, registered, and the install into it.
class Installation
{
public:
    // Installs the instrument component: the exit status.
    int install()
    {
        ChildProcess cmake({TESSAPHON_CMAKE, "--install", TESSAPHON_BUILD_DIR, "--component",
                            "instrument", "--prefix", product.installDir()});
        return cmake.wait(std::chrono::seconds(120)).value_or(-1);
    }
    std::string folder() const { return product.installDir(); }
    std::string store() const { return product.installDir() + "/save"; }

    InstalledProduct product;
};
} // namespace

TEST(StoreInstall, LaysOutTheBanksOfTheSourcesAsTheStoreReadsThem)
{
    Installation installation;
    ASSERT_EQ(installation.install(), 0);

    PresetTree tree(&installation.product.settings());
    EXPECT_EQ(describeTree(tree), describeSources());
    EXPECT_EQ(readTextFile(installation.store() + "/controlMidi"),
              readTextFile(kSources + "/controlMidi"));
    EXPECT_TRUE(fileExists(installation.folder() + "/tessaphon.so"));
    EXPECT_TRUE(fileExists(installation.folder() + "/libDolvect.so"));
}

TEST(StoreInstall, AReinstallRenewsTheFactoryBankAndKeepsTheUsersBankAndMidiMap)
{
    Installation installation;
    const std::string store = installation.store();
    ASSERT_EQ(installation.install(), 0);
    const FolderContents factory = folderContents(store + "/P0");
    // What a user and an older version leave: a preset of the user's own and new bindings; a
    // factory preset renamed and one the new version no longer has; the marker that vouches for
    // a tree cache of the old store.
    writeTextFile(store + "/P1/B0/I1/NomInstrument", "Mine");
    writeTextFile(store + "/P1/B0/I1/Parametres", "Nom Mine\nCUT_OFF 0.25\n");
    writeTextFile(store + "/controlMidi", "AUTO_CUT_OFF 20\n");
    writeTextFile(store + "/P0/B0/I0/NomInstrument", "Renamed");
    int presets = 0;
    while (fileExists(store + "/P0/B0/I" + std::to_string(presets) + "/NomInstrument"))
        ++presets;
    writeTextFile(store + "/P0/B0/I" + std::to_string(presets) + "/NomInstrument", "Dropped");
    writeTextFile(installation.folder() + "/session.dat", "");
    const FolderContents user = folderContents(store + "/P1");

    ASSERT_EQ(installation.install(), 0);
    EXPECT_EQ(folderContents(store + "/P0"), factory);
    EXPECT_EQ(folderContents(store + "/P1"), user);
    EXPECT_EQ(readTextFile(store + "/controlMidi"), "AUTO_CUT_OFF 20\n");
    EXPECT_FALSE(fileExists(installation.folder() + "/session.dat"));
    EXPECT_FALSE(fileExists(store + "/P0.new"));
    EXPECT_FALSE(fileExists(store + "/P0.old"));
}

// A store folder or bank folder that is a link would lead the install anywhere: it writes
// nothing through it and fails. A first bank that is the user's is kept, without the factory
// bank.
TEST(StoreInstall, WritesNothingThroughALinkNorOverABankThatIsNotFactory)
{
    struct Case
    {
        const char* what;
        const char* link; // in the install folder, to a folder outside it; none: a user bank P0
        bool installs;
    };
    for (const Case& c :
         {Case{"store folder a link", "save", false}, Case{"bank folder a link", "save/P0", false},
          Case{"first bank the user's", nullptr, true}})
    {
        SCOPED_TRACE(c.what);
        Installation installation;
        TempFolder outside;
        const FolderContents userBank = {
            {"NomPreset", "Mine"}, {"B0", "/"}, {"B0/NomBanque", "Songs"}};
        writeFolderContents(outside.path(), userBank);
        std::string kept = outside.path();
        if (c.link != nullptr)
        {
            const fs::path link = fs::path(installation.folder()) / c.link;
            fs::create_directories(link.parent_path());
            fs::create_directory_symlink(outside.path(), link);
        }
        else
        {
            kept = installation.store() + "/P0";
            writeFolderContents(kept, userBank);
        }

        EXPECT_EQ(installation.install() == 0, c.installs);
        EXPECT_EQ(folderContents(kept), userBank);
    }
}
