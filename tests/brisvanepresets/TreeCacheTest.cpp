// The tree cache: the bytes a scan of the store writes, what reads back from them, which caches
// are trusted at a start, and the chunk codec's answers.

#include "Bank.h"
#include "CCPFileIO.h"
#include "Chunk.h"
#include "InstalledProduct.h"
#include "MessageBoxRecorder.h"
#include "Preset.h"
#include "PresetStoreFixture.h"
#include "PresetTree.h"
#include "SubBank.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// One factory bank Analog, its sub-bank Bass, its presets Fat and Thin: 88 bytes.
const std::string kExampleCache("TESS\x00\x04"
                                "0000"
                                "NBBK\x00\x02"
                                "01"
                                "BANK\x00\x06"
                                "Analog"
                                "TYPE\x00\x07"
                                "FACTORY"
                                "NBSB\x00\x02"
                                "01"
                                "SBNK\x00\x04"
                                "Bass"
                                "NBPR\x00\x02"
                                "02"
                                "PRST\x00\x03"
                                "Fat"
                                "PRST\x00\x04"
                                "Thin",
                                88);
// In this notation a star marks a factory bank, brackets hold the presets of a sub-bank, and " | "
// stands between banks.
const std::string kExampleStore = "Analog* Bass[Fat Thin]";

// The chunks of a cache file as "TAG=data"; "?" for bytes that end inside a chunk.
std::vector<std::string> chunksOf(const std::string& bytes)
{
    std::vector<std::string> chunks;
    std::size_t at = 0;
    while (at + kChunkHeaderBytes <= bytes.size())
    {
        // The length has its high byte first: 02 58 is 2 * 256 + 88 = 600. The casts to uint8_t
        // keep bytes above 7F from turning negative.
        const std::size_t length =
            (std::size_t(uint8_t(bytes[at + 4])) << 8) | uint8_t(bytes[at + 5]);
        // The loop condition guarantees a whole header, so this subtraction cannot wrap below
        // zero. Data that runs past the end stops the walk.
        if (bytes.size() - at - kChunkHeaderBytes < length)
            break;
        chunks.push_back(bytes.substr(at, 4) + "=" + bytes.substr(at + kChunkHeaderBytes, length));
        at += kChunkHeaderBytes + length;
    }
    // Reached with bytes left over in two cases: fewer than a header remain, or a header promises
    // more data than there is.
    if (at < bytes.size())
        chunks.push_back("?");
    return chunks;
}

class TreeCache : public testing::Test
{
protected:
    std::string installed(const std::string& relative) const
    {
        return product.installDir() + "/" + relative;
    }
    std::string cacheBytes() const { return readTextFile(installed("ptcf.dat")); }
    // A cache file of these bytes, open for reading.
    std::unique_ptr<CCPFileIO> openBytes(const std::string& bytes)
    {
        // Written to a scratch folder, so the cache in the install folder stays untouched. Each
        // call overwrites the file of the previous one.
        writeTextFile(scratch / "cache", bytes);
        std::unique_ptr<CCPFileIO> file(createFileIO(&product.settings()));
        EXPECT_EQ(file->open(scratch / "cache", "rb"), kFileOk);
        return file;
    }

    InstalledProduct product;
    MessageBoxRecorder boxes;
    // Built from the install folder, so product has to be declared before it.
    PresetStoreFixture store{product.installDir()};
    TempFolder scratch;
};
} // namespace

TEST_F(TreeCache, TheExampleStoreIsWrittenByteForByteAndReadsBackToTheSameTree)
{
    store.write({{"Analog FACTORY", {{"Bass", {"Fat", "Thin"}}}}});
    {
        PresetTree tree(&product.settings());
        EXPECT_EQ(cacheBytes(), kExampleCache) << "written by the scan at the start";
        EXPECT_EQ(describeTree(tree), kExampleStore);
        tree.clearLists();
        tree.close();
    }
    EXPECT_EQ(cacheBytes(), kExampleCache) << "written again at the end";

    // With the store gone the next start still has the tree: the cache the last one vouched
    // for is all it reads.
    fs::remove_all(store.storeFolder());
    PresetTree again(&product.settings());
    EXPECT_EQ(describeTree(again), kExampleStore);
    const PresetTreeView view = again.view();
    const SubBank& bass = *view.getBank(0)->getSubBank(0);
    EXPECT_EQ(bass.getPreset(0)->getIndex(), 0);
    EXPECT_EQ(bass.getPreset(1)->getIndex(), 1);
    EXPECT_EQ(view.getBank(0)->getIndex(), 0);
    EXPECT_EQ(bass.getIndex(), 0);
    // Without its store folder the install holds no store: one message says so.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("holds no preset store"), std::string::npos);
}

TEST_F(TreeCache, ACacheReplacesTheBanksOnlyWhenItReadsWhole)
{
    PresetTree tree(&product.settings(), PresetTree::kInMemory);
    // Emptied first, so that the tree holds the bank Old and nothing else. It is the known state
    // that each failed read must leave behind.
    tree.replaceBanks({});
    tree.addBank(makeBank(&product.settings(), {"Old", {{"Lead", {"a"}}}}), false);

    // Tries every cut from 0 to 87 bytes, those between chunks included. At 78 bytes the last
    // chunk is whole, but NBPR announced 02 presets and only Fat is there.
    for (std::size_t length = 0; length < kExampleCache.size(); ++length)
    {
        SCOPED_TRACE(testing::Message() << "the first " << length << " bytes");
        EXPECT_LT(tree.readCache(openBytes(kExampleCache.substr(0, length)).get()), 0);
        EXPECT_EQ(describeTree(tree), "Old Lead[a]");
    }

    const std::string header = kExampleCache.substr(0, 10); // TESS 0000
    std::string emptyName = kExampleCache;
    // The BANK chunk takes 12 bytes, a header of 6 and the 6 of "Analog"; a bare header of length
    // 0 replaces it. The explicit 6 is needed because the literal contains zero bytes.
    emptyName.replace(emptyName.find("BANK"), 12, std::string("BANK\x00\x00", 6));
    const struct
    {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"a length above 512", std::string("TESS\x02\x58", 6) + std::string(600, '0'),
         kErrChunkTooLong},
        {"no bank", header + std::string("NBBK\x00\x02", 6) + "00", kErrCacheCountBelowOne},
        {"a count that is no number", header + std::string("NBBK\x00\x02", 6) + "xx",
         kErrCacheCountBelowOne},
        {"a name of no byte", emptyName, kErrChunkReadShort},
        {"a chunk beyond the last count", kExampleCache + std::string("PRST\x00\x01", 6) + "x",
         kChunkOk},
    };
    // The order matters: the one case that succeeds comes last, since it replaces Old, which the
    // cases before it expect to find.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CCPFileIO> file = openBytes(c.bytes);
        EXPECT_EQ(tree.readCache(file.get()), c.result);
        if (c.result == kErrChunkTooLong)
        {
            int position = -1;
            EXPECT_EQ(file->tell(&position), kFileOk);
            // Six bytes are the tag and the length. The length is refused before any data is read.
            EXPECT_EQ(position, 6) << "nothing read past the length";
        }
        EXPECT_EQ(describeTree(tree), c.result == kChunkOk ? kExampleStore : "Old Lead[a]");
    }
    // A null file has its own code, and is refused like the broken caches.
    EXPECT_EQ(tree.readCache(nullptr), kErrNoChunkFile);
}

TEST_F(TreeCache, AStartBuildsTheTreeFromTheStoreWhenTheCacheCannotBeReadWhole)
{
    // A cache cut short, though the last session vouched for it.
    store.write({{"Mine", {{"Lead", {"Solo"}}}}});
    // Eighty bytes end two bytes into the header of the last chunk, after the preset Fat. The
    // store holds other names, so the tree shows which of the two it came from.
    writeTextFile(installed("ptcf.dat"), kExampleCache.substr(0, 80));
    // The presence of session.dat marks the cache as vouched for; without it this start would not
    // test the reading of a cut cache.
    writeTextFile(installed("session.dat"), "");
    {
        PresetTree tree(&product.settings());
        EXPECT_EQ(describeTree(tree), "Mine Lead[Solo]");
        EXPECT_EQ(chunksOf(cacheBytes()),
                  (std::vector<std::string>{"TESS=0000", "NBBK=01", "BANK=Mine", "TYPE=USER",
                                            "NBSB=01", "SBNK=Lead", "NBPR=01", "PRST=Solo"}))
            << "and a whole cache replaces the cut one";
    }

    // A bank without sub-banks is written with a count of 00, which no reader takes: the banks
    // after it are not lost for it.
    InstalledProduct other;
    PresetStoreFixture(other.installDir())
        .write({{"First", {{"Lead", {"a"}}}}, {"Empty", {}}, {"Third", {{"Pad", {"c"}}}}});
    const std::string threeBanks = "First Lead[a] | Empty | Third Pad[c]";
    {
        PresetTree tree(&other.settings());
        EXPECT_EQ(describeTree(tree), threeBanks);
        tree.clearLists();
        tree.close();
    }
    // Makes sure the next start really begins with a vouched cache. Otherwise the tree would come
    // from the store for another reason and the test would prove nothing.
    ASSERT_TRUE(fileExists(other.installDir() + "/session.dat"));
    PresetTree trusted(&other.settings());
    EXPECT_EQ(describeTree(trusted), threeBanks);
}

TEST_F(TreeCache, TheCacheHoldsTheNamesTheTreeGives)
{
    // A name of 256 characters is not cut to fit: the sub-bank falls back to the default name,
    // just as for a file that is empty or holds only blanks.
    const std::string tooLong(256, 'n');
    store.write({{"", {{"  ", {""}}}},
                 {"FACTORY", {{"Lead", {"Solo"}}}},
                 {"Analog FACTORY and more", {{tooLong, {"Fat"}}}}});
    PresetTree tree(&product.settings());

    // An empty name file names nothing: its element keeps the default name, and no chunk
    // carries the bytes of the one before. A single word FACTORY is a name.
    EXPECT_EQ(describeTree(tree),
              "Bank? SubBank?[Preset?] | FACTORY Lead[Solo] | Analog* SubBank?[Fat]");
    // The first bank's default names are written out as ordinary text. For "Analog FACTORY and
    // more" the cache gets Analog and FACTORY, and the words after them are dropped.
    EXPECT_EQ(chunksOf(cacheBytes()),
              (std::vector<std::string>{
                  "TESS=0000",     "NBBK=03",   "BANK=Bank?",    "TYPE=USER",    "NBSB=01",
                  "SBNK=SubBank?", "NBPR=01",   "PRST=Preset?",  "BANK=FACTORY", "TYPE=USER",
                  "NBSB=01",       "SBNK=Lead", "NBPR=01",       "PRST=Solo",    "BANK=Analog",
                  "TYPE=FACTORY",  "NBSB=01",   "SBNK=SubBank?", "NBPR=01",      "PRST=Fat"}));
    // Bank 2 has FACTORY as its second word and is a factory bank. Bank 1 has it as its only word,
    // so it is a name and the bank belongs to the user.
    EXPECT_FALSE(tree.isUserBank(2));
    EXPECT_TRUE(tree.isUserBank(1));
}

TEST_F(TreeCache, TheChunkCodecAnswersItsCodes)
{
    Chunk chunk;
    // One byte above the limit, the smallest text that must be refused.
    const std::string tooLong(kMaxChunkData + 1, 'x');
    EXPECT_EQ(chunk.setData("abc", 3), kChunkOk);
    EXPECT_EQ(chunk.setData(tooLong.c_str(), static_cast<uint16_t>(tooLong.size())),
              kErrChunkTooLong);
    EXPECT_EQ(chunk.length(), 3) << "a refused text leaves the chunk as it was";
    // Nothing is attached yet, so a null argument and a missing file answer the same code.
    EXPECT_EQ(chunk.setData(nullptr, 0), kErrNoChunkFile);
    EXPECT_EQ(chunk.setTag(nullptr), kErrNoChunkFile);
    EXPECT_EQ(chunk.write(), kErrNoChunkFile);
    EXPECT_EQ(chunk.read("NBBK"), kErrNoChunkFile);
    EXPECT_EQ(chunk.attach(nullptr), kErrNoChunkFile);
    EXPECT_EQ(chunk.getData(nullptr), kErrNoChunkFile);

    std::unique_ptr<CCPFileIO> closed(createFileIO(&product.settings()));
    EXPECT_EQ(chunk.attach(closed.get()), kErrChunkFileNotOpen);
    // The code has changed from kErrNoChunkFile to a write failure, which shows that the chunk
    // kept the file although attach answered an error.
    EXPECT_EQ(chunk.write(), kErrChunkWriteFailed) << "attached all the same";
    EXPECT_EQ(chunk.read("NBBK"), kErrChunkReadShort);

    const struct
    {
        std::string data;
        int value; // from 7
    } numbers[] = {{"12", 12}, {" 12x", 12}, {"-3", -3}, {"abc", 7}, {"99999999999", 2147483647}};
    // Blanks in front are skipped and reading stops at the first other character, so " 12x" gives
    // 12. "abc" has no digits and leaves the 7 in place, still with kChunkOk. A number too large
    // for an int ends at 2147483647.
    for (const auto& n : numbers)
    {
        SCOPED_TRACE(n.data);
        ASSERT_EQ(chunk.setData(n.data.c_str(), static_cast<uint16_t>(n.data.size())), kChunkOk);
        // Set anew for each row, so that a value left alone can be told from one that was read.
        int value = 7;
        EXPECT_EQ(chunk.getInt(&value), kChunkOk);
        EXPECT_EQ(value, n.value);
    }
}

// A link planted at the name the new cache is written under: the cache is written into a file
// of its own, and the link's target is never touched.
TEST_F(TreeCache, ALinkAtTheNewCachesNameIsNeverWrittenThrough)
{
    store.write({{"Analog FACTORY", {{"Bass", {"Fat", "Thin"}}}}});
    TempFolder elsewhere;
    const std::string target = elsewhere.path() + "/precious.txt";
    writeTextFile(target, "the user's own");
    fs::create_symlink(target, installed("ptcf.dat.new"));
    {
        PresetTree tree(&product.settings());
        tree.clearLists();
        tree.close();
    }
    EXPECT_EQ(readTextFile(target), "the user's own");
    EXPECT_EQ(cacheBytes(), kExampleCache);
    EXPECT_FALSE(fs::exists(fs::symlink_status(installed("ptcf.dat.new"))));
}
