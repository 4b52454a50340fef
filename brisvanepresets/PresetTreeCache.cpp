// The tree cache: the writer that scans the store, the reader, and the choice between them.
//
// The file, in this order (Chunk.h has the chunk format; counts are decimal, at least two
// digits):
//
//     <first chunk tag>  the tree's code, 4 bytes
//     NBBK               number of banks
//     per bank:          BANK name, TYPE FACTORY or USER, NBSB number of sub-banks,
//       per sub-bank:    SBNK name, NBPR number of presets,
//         per preset:    PRST name
//
// A chunk holds the name the element has in the tree: the default name when its name file holds
// no word (or one the tree refuses), never a zero-length name, which a reader takes for a short
// read.

#include "PresetTree.h"

#include "Bank.h"
#include "CCPFileIO.h"
#include "CWinFileIO.h"
#include "Chunk.h"
#include "PluginSpecific.h"
#include "Preset.h"
#include "PresetStore.h"
#include "SubBank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Where a new cache is written before it replaces the old one: beside it, so that the renaming
// stays in one file system, and named like no marker.
constexpr const char* kNewCacheSuffix = ".new";
constexpr const char* kBankTag = "BANK";
constexpr const char* kTypeTag = "TYPE";
constexpr const char* kBankCountTag = "NBBK";
constexpr const char* kSubBankCountTag = "NBSB";
constexpr const char* kSubBankTag = "SBNK";
constexpr const char* kPresetCountTag = "NBPR";
constexpr const char* kPresetTag = "PRST";
constexpr const char* kUserType = "USER";

std::string countText(int count)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", count);
    return text;
}

// The cache being written, and whether every chunk of it was.
struct CacheWriter
{
    PluginSpecific* settings;
    Chunk chunk;
    bool whole = true;

    void put(const char* tag, const std::string& data)
    {
        whole = chunk.setTag(tag) == kChunkOk &&
                chunk.setData(data.data(), static_cast<uint16_t>(data.size())) == kChunkOk &&
                chunk.write() == kChunkOk && whole;
    }
};

// An element named from the first word of its name file; the default name stays for a file
// that holds no word and for a word the tree refuses.
template <typename Element> void nameFrom(Element& element, const std::string& word)
{
    if (!word.empty())
        (void)element.setName(word.c_str());
}

int writeCachePreset(CacheWriter& out, SubBank& subBank, const std::string& bankFolder, int j,
                     int k)
{
    std::string name;
    if (const int read = readPresetName(out.settings, bankFolder, j, k, name); read != kFileOk)
        return read;
    auto preset = std::make_unique<Preset>();
    nameFrom(*preset, name);
    out.put(kPresetTag, preset->getName());
    subBank.addPreset(std::move(preset), bankFolder, j, false);
    return kFileOk;
}

int writeCacheSubBank(CacheWriter& out, Bank& bank, const std::string& bankFolder, int j)
{
    std::string name;
    if (const int read = readSubBankName(out.settings, bankFolder, j, name); read != kFileOk)
        return read;
    auto subBank = std::make_unique<SubBank>(out.settings);
    nameFrom(*subBank, name);
    out.put(kSubBankTag, subBank->getName());
    const int presets = countPresetFolders(out.settings, bankFolder, j);
    out.put(kPresetCountTag, countText(presets));
    for (int k = 0; k < presets; ++k)
    {
        if (const int written = writeCachePreset(out, *subBank, bankFolder, j, k);
            written != kFileOk)
            return written;
    }
    bank.addSubBank(std::move(subBank), bankFolder, false);
    return kFileOk;
}

int writeCacheBank(CacheWriter& out, int i, BankList& banks)
{
    std::string name;
    bool factory = false;
    if (const int read = readBankName(out.settings, i, name, factory); read != kFileOk)
        return read;
    auto bank = std::make_unique<Bank>(out.settings);
    nameFrom(*bank, name);
    bank->setUser(!factory);
    out.put(kBankTag, bank->getName());
    out.put(kTypeTag, factory ? kFactoryMark : kUserType);
    const std::string bankFolder = bankFolderPath(out.settings, i);
    const int subBanks = countSubBankFolders(out.settings, bankFolder);
    out.put(kSubBankCountTag, countText(subBanks));
    for (int j = 0; j < subBanks; ++j)
    {
        if (const int written = writeCacheSubBank(out, *bank, bankFolder, j); written != kFileOk)
            return written;
    }
    banks.push_back(std::move(bank));
    return kFileOk;
}

// Scans the store into banks (whole banks only) and writes the cache of it into file; whole
// tells whether every chunk was written. 0, or the code of the name file that stopped the scan.
int writeCache(CCPFileIO* file, PluginSpecific* settings, const char (&code)[4], BankList& banks,
               bool& whole)
{
    CacheWriter out{settings, Chunk()};
    out.whole = out.chunk.attach(file) == kChunkOk;
    out.put(settings->getFirstChunkName().c_str(), std::string(code, sizeof code));
    const int count = countBankFolders(settings);
    out.put(kBankCountTag, countText(count));
    int result = kFileOk;
    for (int i = 0; i < count && result == kFileOk; ++i)
        result = writeCacheBank(out, i, banks);
    whole = out.whole && result == kFileOk;
    return result;
}

int readText(Chunk& chunk, const char* tag, std::string& text)
{
    if (const int read = chunk.read(tag); read != kChunkOk)
        return read;
    return chunk.getData(&text);
}

int readCount(Chunk& chunk, const char* tag, int& count)
{
    if (const int read = chunk.read(tag); read != kChunkOk)
        return read;
    count = 0; // data without a number is a count of 0
    (void)chunk.getInt(&count);
    return count < 1 ? kErrCacheCountBelowOne : kChunkOk;
}

int readCachePreset(Chunk& chunk, SubBank& subBank)
{
    std::string name;
    if (const int read = readText(chunk, kPresetTag, name); read != kChunkOk)
        return read;
    auto preset = std::make_unique<Preset>();
    (void)preset->setName(name.c_str());
    subBank.addPreset(std::move(preset), "", -1, false);
    return kChunkOk;
}

int readCacheSubBank(Chunk& chunk, PluginSpecific* settings, Bank& bank)
{
    std::string name;
    int presets = 0;
    auto subBank = std::make_unique<SubBank>(settings);
    if (const int read = readText(chunk, kSubBankTag, name); read != kChunkOk)
        return read;
    (void)subBank->setName(name.c_str());
    if (const int read = readCount(chunk, kPresetCountTag, presets); read != kChunkOk)
        return read;
    for (int k = 0; k < presets; ++k)
    {
        if (const int read = readCachePreset(chunk, *subBank); read != kChunkOk)
            return read;
    }
    bank.addSubBank(std::move(subBank), "", false);
    return kChunkOk;
}

int readCacheBank(Chunk& chunk, PluginSpecific* settings, BankList& banks)
{
    std::string text;
    int subBanks = 0;
    auto bank = std::make_unique<Bank>(settings);
    if (const int read = readText(chunk, kBankTag, text); read != kChunkOk)
        return read;
    (void)bank->setName(text.c_str());
    if (const int read = readText(chunk, kTypeTag, text); read != kChunkOk)
        return read;
    bank->setUser(text != kFactoryMark);
    if (const int read = readCount(chunk, kSubBankCountTag, subBanks); read != kChunkOk)
        return read;
    for (int j = 0; j < subBanks; ++j)
    {
        if (const int read = readCacheSubBank(chunk, settings, *bank); read != kChunkOk)
            return read;
    }
    banks.push_back(std::move(bank));
    return kChunkOk;
}
} // namespace

int PresetTree::load()
{
    BankList banks;
    int result = kFileOk;
    {
        const StoreLock::Hold hold = mStoreLock.hold();
        result = loadBanks(banks);
    }
    replaceBanks(std::move(banks));
    return result;
}

int PresetTree::writeCacheFile(bool build)
{
    BankList banks;
    int result = kFileOk;
    {
        const StoreLock::Hold hold = mStoreLock.hold();
        result = rewriteCache(banks);
    }
    if (build)
        replaceBanks(std::move(banks));
    return result;
}

int PresetTree::readCache(CCPFileIO* file)
{
    BankList banks;
    int result = kChunkOk;
    {
        const StoreLock::Hold hold = mStoreLock.hold();
        result = readCacheFile(file, banks);
    }
    if (result == kChunkOk)
        replaceBanks(std::move(banks));
    return result;
}

int PresetTree::loadBanks(BankList& banks)
{
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    const int opened = file->openInInstallDir(mSettings->getTreeFileName(), "rb");
    if (opened == kErrInstallFolderMissing)
        return kErrChunkReadShort; // nothing of the store can be read either
    if (opened == kFileOk)
    {
        const int read = readCacheFile(file.get(), banks);
        (void)file->close();
        if (read == kChunkOk)
            return read;
        // A cache that does not read whole is not trusted: the store decides.
        banks.clear();
    }
    return rewriteCache(banks);
}

int PresetTree::scanStore(BankList& banks)
{
    // A file object that is not open: the chunks go nowhere, the banks are built all the same.
    CWinFileIO file(mSettings);
    bool whole = false;
    return writeCache(&file, mSettings, mCode, banks, whole);
}

int PresetTree::rewriteCache(BankList& banks, bool* cacheWritten)
{
    if (cacheWritten != nullptr)
        *cacheWritten = false;
    CWinFileIO file(mSettings);
    if (!mStoreWritable)
        return scanStore(banks); // a store only read is scanned as it is; no cache is written
    const std::string cacheName = mSettings->getTreeFileName();
    const std::string newCache = cacheName + kNewCacheSuffix;
    // The new cache is a file of its own, made here: whatever bears its name (one left by a
    // process cut short, or a link planted there) is removed, never written through.
    (void)file.deleteFile(newCache);
    const bool opened = file.openInInstallDir(newCache, "wbx") == kFileOk;
    bool whole = false;
    const int scanned = writeCache(&file, mSettings, mCode, banks, whole);
    if (!opened)
        return scanned;
    whole = file.close() == kFileOk && whole;
    if (whole && file.replaceFile(newCache, cacheName) == kFileOk)
    {
        if (cacheWritten != nullptr)
            *cacheWritten = true;
        return scanned;
    }
    // A cache is a whole scan or nothing: neither a partial one nor the one it should have
    // replaced may be trusted later.
    (void)file.deleteFile(newCache);
    (void)file.deleteFile(cacheName);
    return scanned;
}

int PresetTree::readCacheFile(CCPFileIO* file, BankList& banks)
{
    Chunk chunk;
    (void)chunk.attach(file);
    std::string code;
    if (const int read = readText(chunk, mSettings->getFirstChunkName().c_str(), code);
        read != kChunkOk)
        return read;
    int count = 0;
    if (const int read = readCount(chunk, kBankCountTag, count); read != kChunkOk)
        return read;
    for (int i = 0; i < count; ++i)
    {
        if (const int read = readCacheBank(chunk, mSettings, banks); read != kChunkOk)
            return read;
    }
    std::memcpy(mCode, code.data(), std::min(code.size(), sizeof mCode));
    return kChunkOk;
}
