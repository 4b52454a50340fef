// The preset store's commands as the instrument carries them out, read back from the disk: each
// command leaves exactly the store expected (folders, name files, parameter texts), which the
// sanitiser then leaves as it is, and never touches the factory bank; a saved sound comes back
// bit for bit in a fresh process; two processes see each other's changes after a reload and
// lose no preset; a failed change leaves the store as it was; a deletion follows no link.
//
// This program also runs as a child process (--commands-child), an instrument talked to in
// lines:
//     select b s p     ok
//     values           the bits of every program slot a preset holds, in hex, slot order
//     savenew b s      the command's answer
//     rename a b c     the command's answer
//     delete b s p     the command's answer
//     reload           the tree, after the idle's reload
//     tree             the tree: "Mine[Lead(Solo Fat) Pads(Warm)] ..."

#include "ChildProcess.h"
#include "InstalledProduct.h"
#include "InstrumentHarness.h"
#include "PresetStoreFixture.h"
#include "PresetTextWriter.h"
#include "PresetTree.h"
#include "ProgramStore.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mount.h>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kChildArgument = "--commands-child";
constexpr auto kAnswerTime = std::chrono::seconds(20);
constexpr float kSoundCutOff = 0.375f;

std::string fixtureText(const std::string& name)
{
    return "Nom " + name + "\nCUT_OFF 0.25\n";
}

// One factory bank and two user banks; bank 3 is "All" (Bass, Lead, Pads, Keys).
std::vector<StoreBank> fixtureBanks()
{
    const auto preset = [](const char* name) { return StorePreset(name, fixtureText(name)); };
    return {
        {"Analog FACTORY", {{"Bass", {preset("Fat"), preset("Thin")}}}},
        {"Mine", {{"Lead", {preset("Solo"), preset("Fat")}}, {"Pads", {preset("Warm")}}}},
        {"Yours", {{"Keys", {preset("Bell")}}}},
    };
}

struct FixtureInstall
{
    FixtureInstall() : store(product.installDir())
    {
        store.write(fixtureBanks());
        writeTextFile(store.storeFolder() + "/controlMidi", "");
    }
    FolderContents contents() const { return folderContents(store.storeFolder()); }

    InstalledProduct product;
    PresetStoreFixture store;
};

// The entries of the store below folder that belong to bank i ("P1/..."), as in contents.
FolderContents bankEntries(const FolderContents& contents, int bank)
{
    const std::string prefix = "P" + std::to_string(bank);
    FolderContents entries;
    for (const auto& [path, what] : contents)
        if (path == prefix || path.rfind(prefix + "/", 0) == 0)
            entries[path] = what;
    return entries;
}

// What a parameter text is: the fixture's own, the sound saved, the default program, or raw.
using TextLabel = std::function<std::string(const std::string& name, const std::string& text)>;

// Bank i of the store on disk: "Mine{B0=Lead{I0=Solo:orig I1=Fat:sound} B1=Pads{...}}", and any
// entry that is no part of the layout as "+path"; "" when the bank is not there.
std::string describeBank(const FolderContents& contents, int i, const TextLabel& label)
{
    const std::string bank = "P" + std::to_string(i);
    if (contents.count(bank) == 0)
        return "";
    std::set<std::string> known{bank, bank + "/NomPreset"};
    std::string text = contents.at(bank + "/NomPreset") + "{";
    for (int j = 0; contents.count(bank + "/B" + std::to_string(j)); ++j)
    {
        const std::string sub = bank + "/B" + std::to_string(j);
        known.insert({sub, sub + "/NomBanque"});
        text += (j ? " B" : "B") + std::to_string(j) + "=" + contents.at(sub + "/NomBanque") + "{";
        for (int k = 0; contents.count(sub + "/I" + std::to_string(k)); ++k)
        {
            const std::string preset = sub + "/I" + std::to_string(k);
            known.insert({preset, preset + "/NomInstrument", preset + "/Parametres"});
            const std::string name = contents.at(preset + "/NomInstrument");
            text += (k ? " I" : "I") + std::to_string(k) + "=" + name + ":" +
                    label(name, contents.at(preset + "/Parametres"));
        }
        text += "}";
    }
    text += "}";
    for (const auto& [path, what] : bankEntries(contents, i))
        if (known.count(path) == 0)
            text += " +" + path;
    return text;
}

// The store after a sanitiser's run in a process of its own (this one, alone, once no instrument
// is left).
FolderContents sanitizedStore(PluginSpecific& settings, const std::string& store)
{
    PresetTree tree(&settings);
    (void)tree.sanitizeStore();
    tree.clearLists();
    tree.close();
    return folderContents(store);
}

// The instrument's current program, as the writer sees it.
std::unique_ptr<ProgramStore> programOf(Tessaphon& t)
{
    auto program = std::make_unique<ProgramStore>();
    const std::vector<unsigned char> chunk = chunkOf(t);
    program->restore(chunk.data(), chunk.size());
    return program;
}

std::string defaultText(const std::string& name)
{
    ProgramStore defaults;
    defaults.setDefaultProgram();
    return writePresetText(name.c_str(), {}, defaults);
}

// The ids whose values a preset holds: every parameter with a key but the selection and the
// listening counter.
std::vector<int32_t> presetParameters()
{
    std::vector<int32_t> ids;
    for (int r = 0; r < kParameterCount; ++r)
    {
        const ParameterInfo& row = parameterRows()[r];
        if (row.key != nullptr && row.slot >= 0 && (row.id < 120 || row.id > 122))
            ids.push_back(row.id);
    }
    return ids;
}

// The program slots a preset holds: those of the parameters with a key but the selection, and
// every modulation triplet's.
bool presetHoldsSlot(int slot)
{
    for (const int32_t id : presetParameters())
        if (parameterSlot(id) == slot)
            return true;
    return slot >= tripletSlot(1, TripletField::Destination) &&
           slot <= tripletSlot(kModulationTriplets, TripletField::Amount);
}

// Every parameter a preset holds set to a value with every digit of a float in use, inside
// every range.
void setEveryPresetParameter(Tessaphon& t)
{
    int k = 0;
    for (const int32_t id : presetParameters())
    {
        const double golden = 0.6180339887498949 * ++k;
        t.setParameter(id, static_cast<float>(0.05 + 0.9 * (golden - static_cast<int>(golden))));
    }
}

// The bits of every slot a preset holds, in hex, slot order.
std::string valueBits(Tessaphon& t)
{
    const std::unique_ptr<ProgramStore> program = programOf(t);
    std::ostringstream out;
    for (int slot = 0; slot < kProgramValues; ++slot)
    {
        if (!presetHoldsSlot(slot))
            continue;
        const float value = loadValue(program->current(), slot);
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        out << std::hex << bits << ' ';
    }
    return out.str();
}

// The real banks as the instrument lists them.
std::string treeOf(Tessaphon& t)
{
    std::string text;
    char name[PresetBrowser::kTreeNameBytes];
    for (int i = 0; i + 1 < t.getBankCount(); ++i)
    {
        t.getBankName(name, i);
        text += std::string(i ? " " : "") + name + "[";
        for (int j = 0; j < t.getSubBankCount(i); ++j)
        {
            t.getSubBankName(name, j, i);
            text += std::string(j ? " " : "") + name + "(";
            for (int k = 0; k < t.getPresetCount(i, j); ++k)
            {
                t.getPresetName(name, k, i, j);
                text += std::string(k ? " " : "") + name;
            }
            text += ")";
        }
        text += "]";
    }
    return text;
}

int runCommandsChild()
{
    std::setlocale(LC_ALL, ""); // as a host may
    InstrumentHarness harness;
    if (!harness.created())
        return 1;
    Tessaphon& t = harness.instrument();
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream in(line);
        std::string command;
        in >> command;
        int b = 0, s = 0, p = 0;
        std::string x, y, z;
        if (command == "select" && (in >> b >> s >> p))
            std::cout << (t.selectBankSubBankPreset(b, s, p) == 0 ? "ok" : "failed") << std::endl;
        else if (command == "values")
            std::cout << valueBits(t) << std::endl;
        else if (command == "savenew" && (in >> b >> s))
            std::cout << t.saveSoundAsNewPreset(b, s) << std::endl;
        else if (command == "rename" && (in >> x >> y >> z))
            std::cout << t.renameEntry(x.c_str(), y.c_str(), z.c_str()) << std::endl;
        else if (command == "delete" && (in >> b >> s >> p))
            std::cout << t.deletePreset(b, s, p) << std::endl;
        else if (command == "reload")
        {
            t.reloadTreeIfModified();
            std::cout << treeOf(t) << std::endl;
        }
        else if (command == "tree")
            std::cout << treeOf(t) << std::endl;
        else if (command == "quit")
            return 0;
        else
            std::cout << "unknown " << line << std::endl;
    }
    return 0;
}

class Child
{
public:
    Child() : process({ownProgramPath(), kChildArgument})
    {
        EXPECT_EQ(process.readLine(kAnswerTime).value_or("(not ready)"), "ready");
    }
    ~Child()
    {
        if (process.send("quit"))
            (void)process.wait(kAnswerTime);
    }
    std::string ask(const std::string& line)
    {
        EXPECT_TRUE(process.send(line)) << line;
        return process.readLine(kAnswerTime).value_or("(no answer to " + line + ")");
    }

private:
    ChildProcess process;
};

class StoreCommands : public testing::Test
{
protected:
    // Labels texts against the sound the instrument holds now.
    TextLabel labelFor(Tessaphon& t)
    {
        const std::shared_ptr<ProgramStore> sound = programOf(t);
        return [sound](const std::string& name, const std::string& text) -> std::string
        {
            // A fixture text names its preset as it was written (a renaming keeps that line).
            const std::string written = text.substr(4, text.find('\n') - 4);
            if (text == fixtureText(written))
                return "orig";
            if (text == writePresetText(name.c_str(), {}, *sound))
                return "sound";
            if (text == defaultText(name))
                return "new";
            return "?" + text.substr(0, 40);
        };
    }

    FixtureInstall install;
};
} // namespace

// Every command leaves exactly the store expected, which the sanitiser then leaves as it is,
// and selects what it says; the factory bank stays byte for byte as it was.
TEST_F(StoreCommands, EachCommandLeavesExactlyTheExpectedStore)
{
    enum class Sound
    {
        Kept,    // the sound played on, not loaded again
        Default, // a new entry's default program, loaded
        Fixture  // a fixture preset, loaded
    };
    struct Case
    {
        const char* name;
        int select[3];
        std::function<int(Tessaphon&)> command;
        const char* mine;  // bank 1 on disk afterwards
        const char* yours; // bank 2
        const char* third; // bank 3, "" when there is none
        const char* selection;
        Sound sound;
    };
    const char* kMine = "Mine{B0=Lead{I0=Solo:orig I1=Fat:orig} B1=Pads{I0=Warm:orig}}";
    const char* kYours = "Yours{B0=Keys{I0=Bell:orig}}";
    const std::vector<Case> cases = {
        {"save a user preset",
         {1, 0, 1},
         [](Tessaphon& t) { return t.saveSound(); },
         "Mine{B0=Lead{I0=Solo:orig I1=Fat:sound} B1=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "Mine/Lead/Fat",
         Sound::Kept},
        {"save through the All bank",
         {3, 1, 0},
         [](Tessaphon& t) { return t.saveSound(); },
         "Mine{B0=Lead{I0=Solo:sound I1=Fat:orig} B1=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "All/Lead/Solo",
         Sound::Kept},
        {"save a factory preset",
         {0, 0, 0},
         [](Tessaphon& t) { return t.saveSound(); },
         "Mine{B0=Lead{I0=Solo:orig I1=Fat:orig I2=Fat_2:sound} B1=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "Mine/Lead/Fat_2",
         Sound::Kept},
        {"save as over a preset",
         {1, 0, 0},
         [](Tessaphon& t) { return t.saveSoundOver(2, 0, 0); },
         kMine,
         "Yours{B0=Keys{I0=Bell:sound}}",
         "",
         "Yours/Keys/Bell",
         Sound::Kept},
        {"save as a new preset",
         {1, 0, 0},
         [](Tessaphon& t) { return t.saveSoundAsNewPreset(2, 0); },
         kMine,
         "Yours{B0=Keys{I0=Bell:orig I1=Solo:sound}}",
         "",
         "Yours/Keys/Solo",
         Sound::Kept},
        {"save as a new sub-bank",
         {1, 1, 0},
         [](Tessaphon& t) { return t.saveSoundAsNewSubBank(2); },
         kMine,
         "Yours{B0=Keys{I0=Bell:orig} B1=NewSubBank{I0=Warm:sound}}",
         "",
         "Yours/NewSubBank/Warm",
         Sound::Kept},
        {"save as a new bank",
         {1, 0, 0},
         [](Tessaphon& t) { return t.saveSoundAsNewBank(); },
         kMine,
         kYours,
         "NewBank{B0=NewSubBank{I0=Solo:sound}}",
         "NewBank/NewSubBank/Solo",
         Sound::Kept},
        {"new bank",
         {1, 0, 0},
         [](Tessaphon& t) { return t.createBank(); },
         kMine,
         kYours,
         "NewBank{B0=NewSubBank{I0=NewPreset:new}}",
         "NewBank/NewSubBank/NewPreset",
         Sound::Default},
        {"new sub-bank",
         {1, 0, 0},
         [](Tessaphon& t) { return t.createSubBank(1); },
         "Mine{B0=Lead{I0=Solo:orig I1=Fat:orig} B1=Pads{I0=Warm:orig} "
         "B2=NewSubBank{I0=NewPreset:new}}",
         kYours,
         "",
         "Mine/NewSubBank/NewPreset",
         Sound::Default},
        {"new preset",
         {1, 0, 0},
         [](Tessaphon& t) { return t.createPreset(1, 1); },
         "Mine{B0=Lead{I0=Solo:orig I1=Fat:orig} B1=Pads{I0=Warm:orig I1=NewPreset:new}}",
         kYours,
         "",
         "Mine/Pads/NewPreset",
         Sound::Default},
        {"delete a preset",
         {1, 0, 0},
         [](Tessaphon& t) { return t.deletePreset(1, 0, 0); },
         "Mine{B0=Lead{I0=Fat:orig} B1=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "Mine/Lead/Fat",
         Sound::Fixture},
        {"delete the last preset of a sub-bank",
         {1, 0, 1},
         [](Tessaphon& t) { return t.deletePreset(1, 0, 1); },
         "Mine{B0=Lead{I0=Solo:orig} B1=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "Mine/Lead/Solo",
         Sound::Fixture},
        {"delete a sub-bank",
         {1, 0, 0},
         [](Tessaphon& t) { return t.deleteSubBank(1, 0); },
         "Mine{B0=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "Mine/Pads/Warm",
         Sound::Fixture},
        {"delete a bank",
         {1, 0, 0},
         [](Tessaphon& t) { return t.deleteBank(1); },
         kYours,
         "",
         "",
         "Yours/Keys/Bell",
         Sound::Fixture},
        {"rename a bank",
         {1, 0, 0},
         [](Tessaphon& t) { return t.renameEntry("Minor", "Lead", "Solo"); },
         "Minor{B0=Lead{I0=Solo:orig I1=Fat:orig} B1=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "Minor/Lead/Solo",
         Sound::Kept},
        {"rename a sub-bank",
         {1, 0, 0},
         [](Tessaphon& t) { return t.renameEntry("Mine", "Leads", "Solo"); },
         "Mine{B0=Leads{I0=Solo:orig I1=Fat:orig} B1=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "Mine/Leads/Solo",
         Sound::Kept},
        {"rename a preset",
         {1, 0, 0},
         [](Tessaphon& t) { return t.renameEntry("Mine", "Lead", "Solo(2)"); },
         "Mine{B0=Lead{I0=Solo(2):orig I1=Fat:orig} B1=Pads{I0=Warm:orig}}",
         kYours,
         "",
         "Mine/Lead/Solo(2)",
         Sound::Kept},
    };
    ProgramStore defaults;
    defaults.setDefaultProgram();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixtureInstall fresh;
        const FolderContents factory = bankEntries(fresh.contents(), 0);
        FolderContents after;
        {
            InstrumentHarness harness;
            ASSERT_TRUE(harness.created());
            Tessaphon& t = harness.instrument();
            ASSERT_EQ(t.selectBankSubBankPreset(c.select[0], c.select[1], c.select[2]), 0);
            t.setParameter(Param::CUT_OFF, kSoundCutOff);
            const TextLabel label = labelFor(t);
            EXPECT_EQ(c.command(t), 0) << t.storeFailure();
            after = fresh.contents();
            EXPECT_EQ(describeBank(after, 1, label), c.mine);
            EXPECT_EQ(describeBank(after, 2, label), c.yours);
            EXPECT_EQ(describeBank(after, 3, label), c.third);
            EXPECT_EQ(describeBank(after, 4, label), "");
            EXPECT_EQ(selectionNamesOf(t), c.selection);
            const float cutOff = c.sound == Sound::Kept ? kSoundCutOff
                                 : c.sound == Sound::Fixture
                                     ? 0.25f
                                     : loadValue(defaults.current(), parameterSlot(Param::CUT_OFF));
            EXPECT_FLOAT_EQ(t.getParameter(Param::CUT_OFF), cutOff);
            // The tree shows the store as it now stands.
            EXPECT_EQ(treeOf(t).find("Error"), std::string::npos) << treeOf(t);
        }
        EXPECT_EQ(bankEntries(after, 0), factory);
        EXPECT_EQ(sanitizedStore(fresh.product.settings(), fresh.store.storeFolder()), after);
    }
}

// Commands the store must refuse change nothing and say why.
TEST_F(StoreCommands, RefusedCommandsChangeNothingAndSayWhy)
{
    struct Case
    {
        const char* name;
        int select[3];
        std::function<int(Tessaphon&)> command;
    };
    const std::vector<Case> cases = {
        {"delete a factory preset",
         {0, 0, 0},
         [](Tessaphon& t) { return t.deletePreset(0, 0, 0); }},
        {"delete the only preset of a sub-bank",
         {1, 1, 0},
         [](Tessaphon& t) { return t.deletePreset(1, 1, 0); }},
        {"delete the only sub-bank of a bank",
         {2, 0, 0},
         [](Tessaphon& t) { return t.deleteSubBank(2, 0); }},
        {"save over a factory preset",
         {1, 0, 0},
         [](Tessaphon& t) { return t.saveSoundOver(0, 0, 1); }},
        {"a new preset in the All bank",
         {1, 0, 0},
         [](Tessaphon& t) { return t.createPreset(3, 0); }},
        {"rename in a factory bank",
         {0, 0, 0},
         [](Tessaphon& t) { return t.renameEntry("Analog", "Bass", "Deep"); }},
        {"rename to a name taken",
         {1, 0, 0},
         [](Tessaphon& t) { return t.renameEntry("Mine", "Lead", "Fat"); }},
        {"rename to two words",
         {1, 0, 0},
         [](Tessaphon& t) { return t.renameEntry("Mine", "Lead", "So lo"); }},
    };
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    const FolderContents before = install.contents();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(t.selectBankSubBankPreset(c.select[0], c.select[1], c.select[2]), 0);
        EXPECT_EQ(c.command(t), PresetBrowser::kStoreCommandFailed);
        EXPECT_STRNE(t.storeFailure(), "");
        EXPECT_EQ(install.contents(), before);
    }
    // The last user bank stays.
    ASSERT_EQ(t.deleteBank(2), 0) << t.storeFailure();
    EXPECT_EQ(t.deleteBank(1), PresetBrowser::kStoreCommandFailed);
    EXPECT_EQ(describeBank(install.contents(), 1, labelFor(t)),
              "Mine{B0=Lead{I0=Solo:orig I1=Fat:orig} B1=Pads{I0=Warm:orig}}");
}

// A sound with every parameter a preset holds changed, saved as a new preset, comes back bit
// for bit in a fresh process, whatever the locale there.
TEST_F(StoreCommands, ASavedSoundComesBackBitForBitInAFreshProcess)
{
    // A decimal comma in both processes, when this machine can make such a locale.
    TempFolder locales;
    const std::string make =
        "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8") + "' >/dev/null 2>&1";
    const bool made = std::system(make.c_str()) == 0;
    ScopedEnvironment localePath("LOCPATH", locales.path());
    ScopedEnvironment locale("LC_ALL", std::string("de_DE.UTF-8"));
    char half[16] = "";
    if (made && std::setlocale(LC_ALL, "") != nullptr)
        std::snprintf(half, sizeof half, "%.1f", 0.5);
    if (std::string(half) != "0,5")
        std::cout << "(no decimal-comma locale here: the locale is C)" << std::endl;
    // The modulation triplets beyond the six slots have no parameter: a preset sets them.
    std::string rich = "Nom Rich\n";
    for (int triplet = 7; triplet <= kModulationTriplets; ++triplet)
    {
        char keys[128];
        std::snprintf(keys, sizeof keys,
                      "MODULATION%02d_OUTPUT %d\nMODULATION%02d_INPUT %d\nMODULATION%02d_AMOUNT "
                      "0.%03d123457\n",
                      triplet, 1 + triplet % 5, triplet, 1 + triplet % 3, triplet, 17 * triplet);
        rich += keys;
    }
    install.store.writePreset(2, 0, 1, "Rich", rich);
    std::string saved;
    {
        InstrumentHarness harness;
        ASSERT_TRUE(harness.created());
        Tessaphon& t = harness.instrument();
        ASSERT_EQ(t.selectBankSubBankPreset(2, 0, 1), 0);
        setEveryPresetParameter(t);
        // Every slot a preset holds now differs from the default program's.
        ProgramStore defaults;
        defaults.setDefaultProgram();
        const std::unique_ptr<ProgramStore> sound = programOf(t);
        for (int slot = 0; slot < kProgramValues; ++slot)
        {
            if (!presetHoldsSlot(slot))
                continue;
            EXPECT_NE(loadValue(sound->current(), slot), loadValue(defaults.current(), slot))
                << "slot " << slot;
        }
        // The host parameters without a key are no part of a sound: they stay out of it.
        t.setParameter(Param::PITCH_BEND, 0.9f);
        saved = valueBits(t);
        ASSERT_EQ(t.saveSoundAsNewPreset(1, 1), 0) << t.storeFailure();
        const std::string text = readTextFile(install.store.presetFolder(1, 1, 1) + "/Parametres");
        EXPECT_EQ(text.find("\nPITCH_BEND "), std::string::npos);
        EXPECT_EQ(text.rfind("Nom Rich\n", 0), 0u) << text.substr(0, 40);
    }
    Child child;
    EXPECT_EQ(child.ask("select 1 1 1"), "ok");
    EXPECT_EQ(child.ask("values"), saved);
    std::setlocale(LC_ALL, "C");
}

// Two processes on one store: what one saves, renames or deletes, the other's tree shows after
// its next reload; a hundred alternating saves lose no preset.
TEST_F(StoreCommands, TwoProcessesSeeEachOthersChangesAndLoseNoPreset)
{
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    Child other;
    const std::string start = "Analog[Bass(Fat Thin)] Mine[Lead(Solo Fat) Pads(Warm)] "
                              "Yours[Keys(Bell)]";
    ASSERT_EQ(other.ask("tree"), start);

    ASSERT_EQ(t.selectBankSubBankPreset(1, 1, 0), 0);
    ASSERT_EQ(t.saveSoundAsNewPreset(2, 0), 0) << t.storeFailure();
    EXPECT_EQ(other.ask("reload"),
              "Analog[Bass(Fat Thin)] Mine[Lead(Solo Fat) Pads(Warm)] Yours[Keys(Bell Warm)]");
    EXPECT_EQ(other.ask("select 2 0 1"), "ok");
    EXPECT_EQ(other.ask("rename Yours Keys Warmer"), "0");
    t.reloadTreeIfModified();
    EXPECT_EQ(treeOf(t),
              "Analog[Bass(Fat Thin)] Mine[Lead(Solo Fat) Pads(Warm)] Yours[Keys(Bell Warmer)]");
    ASSERT_EQ(t.deletePreset(2, 0, 1), 0) << t.storeFailure();
    EXPECT_EQ(other.ask("reload"), start);

    // A change meant for a tree that is out of date writes nothing, and brings the tree up to
    // date.
    ASSERT_EQ(t.saveSoundAsNewPreset(2, 0), 0) << t.storeFailure();
    EXPECT_EQ(other.ask("savenew 2 0"), std::to_string(PresetBrowser::kStoreCommandFailed));
    EXPECT_EQ(other.ask("tree"),
              "Analog[Bass(Fat Thin)] Mine[Lead(Solo Fat) Pads(Warm)] Yours[Keys(Bell Bell_2)]");

    for (int n = 0; n < 50; ++n)
    {
        t.reloadTreeIfModified();
        ASSERT_EQ(t.selectBankSubBankPreset(1, 0, 0), 0);
        ASSERT_EQ(t.saveSoundAsNewPreset(1, 1), 0) << n << " " << t.storeFailure();
        (void)other.ask("reload");
        ASSERT_EQ(other.ask("select 1 0 1"), "ok");
        ASSERT_EQ(other.ask("savenew 1 1"), "0") << n;
    }
    t.reloadTreeIfModified();
    const std::string mine = treeOf(t);
    EXPECT_EQ(other.ask("reload"), mine);
    EXPECT_EQ(t.getPresetCount(1, 1), 101);
    std::set<std::string> names;
    char name[PresetBrowser::kTreeNameBytes];
    for (int k = 0; k < t.getPresetCount(1, 1); ++k)
    {
        t.getPresetName(name, k, 1, 1);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 101u);
    EXPECT_EQ(names.count("Solo_50"), 1u);
    EXPECT_EQ(names.count("Fat_50"), 1u);
}

// A store that cannot be written where a command must write is left as it was, and the
// command says why.
TEST_F(StoreCommands, AChangeThatCannotBeWrittenLeavesTheStoreAsItWas)
{
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    ASSERT_EQ(t.selectBankSubBankPreset(1, 0, 0), 0);
    t.setParameter(Param::CUT_OFF, kSoundCutOff);
    // Obstacles put where the commands write, after the sanitiser ran at the creation.
    writeTextFile(install.store.subBankFolder(2, 0) + "/I1", "a file where a preset goes");
    writeTextFile(install.store.storeFolder() + "/P3", "a file where a bank goes");
    fs::create_directories(install.store.presetFolder(1, 0, 0) + "/Parametres.new");
    fs::create_directories(install.store.presetFolder(1, 0, 0) + "/NomInstrument.new");
    const FolderContents before = install.contents();
    struct Case
    {
        const char* name;
        std::function<int(Tessaphon&)> command;
    };
    const std::vector<Case> cases = {
        {"save", [](Tessaphon& t) { return t.saveSound(); }},
        {"save as a new preset", [](Tessaphon& t) { return t.saveSoundAsNewPreset(2, 0); }},
        {"save as a new bank", [](Tessaphon& t) { return t.saveSoundAsNewBank(); }},
        {"new bank", [](Tessaphon& t) { return t.createBank(); }},
        {"rename", [](Tessaphon& t) { return t.renameEntry("Mine", "Lead", "Lone"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command(t), PresetBrowser::kStoreCommandFailed);
        EXPECT_STRNE(t.storeFailure(), "");
        EXPECT_EQ(install.contents(), before);
        EXPECT_EQ(selectionNamesOf(t), "Mine/Lead/Solo");
        EXPECT_FLOAT_EQ(t.getParameter(Param::CUT_OFF), kSoundCutOff);
    }
}

// The same on a bank that is mounted read-only, where the system allows a test to mount.
TEST_F(StoreCommands, AReadOnlyBankIsLeftAsItWas)
{
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    ASSERT_EQ(t.selectBankSubBankPreset(1, 0, 0), 0);
    t.setParameter(Param::CUT_OFF, kSoundCutOff);
    const std::string bank = install.store.bankFolder(1);
    if (mount(bank.c_str(), bank.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    struct Unmount
    {
        std::string folder;
        ~Unmount() { (void)umount2(folder.c_str(), MNT_DETACH); }
    } unmount{bank};
    if (mount(nullptr, bank.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "no read-only remount here: " << std::strerror(errno);
    const FolderContents before = install.contents();
    const std::vector<std::function<int(Tessaphon&)>> commands = {
        [](Tessaphon& t) { return t.saveSound(); },
        [](Tessaphon& t) { return t.createPreset(1, 0); },
        [](Tessaphon& t) { return t.deletePreset(1, 0, 1); },
        [](Tessaphon& t) { return t.deleteSubBank(1, 1); },
        [](Tessaphon& t) { return t.renameEntry("Mine", "Lead", "Lone"); },
    };
    for (std::size_t i = 0; i < commands.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(commands[i](t), PresetBrowser::kStoreCommandFailed);
        EXPECT_NE(std::string(t.storeFailure()).find("Read-only"), std::string::npos)
            << t.storeFailure();
        EXPECT_EQ(install.contents(), before);
    }
    EXPECT_EQ(selectionNamesOf(t), "Mine/Lead/Solo");
}

// Deleting a preset whose folder holds a link to a file outside the store removes the link,
// never the file.
TEST_F(StoreCommands, DeletingAPresetRemovesALinkInItAndNotWhatItNames)
{
    TempFolder outside;
    writeTextFile(outside / "Patch.syx", "keep me");
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    fs::create_symlink(outside / "Patch.syx", install.store.presetFolder(1, 0, 0) + "/Patch1");
    fs::create_directory_symlink(outside.path(), install.store.presetFolder(1, 0, 0) + "/PatchDir");
    ASSERT_EQ(t.selectBankSubBankPreset(1, 0, 0), 0);
    ASSERT_EQ(t.deletePreset(1, 0, 0), 0) << t.storeFailure();
    EXPECT_EQ(readTextFile(outside / "Patch.syx"), "keep me");
    EXPECT_EQ(describeBank(install.contents(), 1, labelFor(t)),
              "Mine{B0=Lead{I0=Fat:orig} B1=Pads{I0=Warm:orig}}");
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildArgument) == 0)
        return runCommandsChild();
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace
{
// A note through a fresh instrument on the preset at (b, s, p): the left output of 8 blocks.
std::vector<float> renderPreset(int b, int s, int p)
{
    InstrumentHarness harness;
    EXPECT_TRUE(harness.created());
    EXPECT_EQ(harness.instrument().selectBankSubBankPreset(b, s, p), 0);
    std::vector<float> out;
    for (int block = 0; block < 8; ++block)
    {
        MidiBlock midi;
        if (block == 0)
            midi.noteOn(57, 100, 0);
        harness.process(midi, 512);
        out.insert(out.end(), harness.leftOutput().begin(), harness.leftOutput().end());
    }
    return out;
}

double energyOf(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float v : samples)
        sum += double(v) * v;
    return sum;
}
} // namespace

// A rich sound exported as a preset, its sub-bank and its bank, then imported: each import adds
// what the file holds, and the imported preset reads back the same values bit for bit and
// plays the same samples.
TEST_F(StoreCommands, ExportedSoundsComeBackBitForBitAndPlayTheSame)
{
    TempFolder files;
    std::string saved;
    {
        InstrumentHarness harness;
        ASSERT_TRUE(harness.created());
        Tessaphon& t = harness.instrument();
        ASSERT_EQ(t.selectBankSubBankPreset(1, 1, 0), 0);
        setEveryPresetParameter(t);
        saved = valueBits(t);
        ASSERT_EQ(t.saveSound(), 0) << t.storeFailure(); // Mine/Pads/Warm holds the sound
        ASSERT_EQ(t.exportEntry(2, 1, 1, 0, (files / "warm.tessbank").c_str()), 0)
            << t.storeFailure();
        ASSERT_EQ(t.exportEntry(1, 1, 1, 0, (files / "pads.tessbank").c_str()), 0);
        ASSERT_EQ(t.exportEntry(0, 1, 1, 0, (files / "mine.tessbank").c_str()), 0);
        const std::string preset = readTextFile(files / "warm.tessbank");
        EXPECT_EQ(preset.rfind("TESSBANK 1\nPRESET ", 0), 0u) << preset.substr(0, 40);
        EXPECT_EQ(preset.substr(preset.size() - 4), "END\n");

        // Into the selected user sub-bank, bank and the banks; Pads' preset is named Warm_2.
        ASSERT_EQ(t.selectBankSubBankPreset(1, 1, 0), 0);
        ASSERT_EQ(t.importFile((files / "warm.tessbank").c_str()), 0) << t.storeFailure();
        EXPECT_EQ(selectionNamesOf(t), "Mine/Pads/Warm_2");
        EXPECT_EQ(valueBits(t), saved);
        ASSERT_EQ(t.importFile((files / "pads.tessbank").c_str()), 0) << t.storeFailure();
        EXPECT_EQ(selectionNamesOf(t), "Mine/Pads_2/Warm");
        ASSERT_EQ(t.importFile((files / "mine.tessbank").c_str()), 0) << t.storeFailure();
        EXPECT_EQ(selectionNamesOf(t), "Mine_2/Lead/Solo");
        EXPECT_EQ(treeOf(t), "Analog[Bass(Fat Thin)] Mine[Lead(Solo Fat) Pads(Warm Warm_2) "
                             "Pads_2(Warm)] Yours[Keys(Bell)] Mine_2[Lead(Solo Fat) Pads(Warm)]");
        // From a factory bank a preset goes to the first user bank's first sub-bank.
        ASSERT_EQ(t.selectBankSubBankPreset(0, 0, 0), 0);
        ASSERT_EQ(t.importFile((files / "warm.tessbank").c_str()), 0) << t.storeFailure();
        EXPECT_EQ(selectionNamesOf(t), "Mine/Lead/Warm");
    }
    // The imported copies in a fresh process, read back from the store.
    Child child;
    for (const char* place : {"select 1 1 1", "select 1 2 0", "select 3 1 0", "select 1 0 2"})
    {
        EXPECT_EQ(child.ask(place), "ok") << place;
        EXPECT_EQ(child.ask("values"), saved) << place;
    }
    const std::vector<float> original = renderPreset(1, 1, 0);
    EXPECT_GT(energyOf(original), 0.01); // the note sounds
    for (const auto& place : {std::array<int, 3>{1, 1, 1}, {1, 2, 0}, {3, 1, 0}})
        EXPECT_EQ(renderPreset(place[0], place[1], place[2]), original)
            << place[0] << " " << place[1] << " " << place[2];
}

// Files that are not valid add nothing to the store and say what was wrong; names that break
// the bar's rules are replaced by defaults, and nothing of a name ever becomes a path.
TEST_F(StoreCommands, ImportTrustsNothingInTheFile)
{
    const std::string text = fixtureText("X");
    const std::string preset = "PRESET " + std::to_string(text.size()) + " X\n" + text + "\n";
    const std::string good = "TESSBANK 1\n" + preset + "END\n";
    struct Bad
    {
        const char* name;
        std::string bytes;
        const char* reason; // a part of the failure
    };
    std::vector<Bad> bad = {
        {"empty", "", "ends before the header"},
        {"wrong magic", "TESSBAND 1\n" + preset + "END\n", "not a Tessaphon preset file"},
        {"unknown version", "TESSBANK 2\n" + preset + "END\n", "version"},
        {"no entry", "TESSBANK 1\nEND\n", "no bank, sub-bank or preset"},
        {"negative count", "TESSBANK 1\nPRESET -5 X\n" + text + "\nEND\n", "count"},
        {"huge count", "TESSBANK 1\nPRESET 99999999999 X\n" + text + "\nEND\n", "count"},
        {"count above 1 MiB", "TESSBANK 1\nPRESET 1048577 X\n" + text + "\nEND\n", "count"},
        {"count too long for the text", "TESSBANK 1\nPRESET 400 X\n" + text + "\nEND\n",
         "ends inside"},
        {"count too short", "TESSBANK 1\nPRESET 3 X\n" + text + "\nEND\n", "line end"},
        {"name with a line end",
         "TESSBANK 1\nPRESET " + std::to_string(text.size()) + " X\nY\n" + text + "\nEND\n",
         "line end"},
        {"zero sub-banks", "TESSBANK 1\nBANK 0 B\nEND\n", "no sub-bank"},
        {"more sub-banks than held", "TESSBANK 1\nBANK 2 B\nSUBBANK 1 S\n" + preset + "END\n",
         "SUBBANK line"},
        {"too many sub-banks", "TESSBANK 1\nBANK 1025 B\nSUBBANK 1 S\n" + preset + "END\n",
         "count"},
        {"something after END", good + "X", "follows the END"},
        {"binary garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\n\xff\xfe",
                     13),
         "not a Tessaphon"},
        {"20 MB", "TESSBANK 1\n" + std::string(20u << 20, 'x'), "16 MiB"},
    };
    // Truncated at each field: after every byte of the good file but the last.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        bad.push_back({"truncated", good.substr(0, cut), ""});

    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    ASSERT_EQ(t.selectBankSubBankPreset(1, 0, 0), 0);
    TempFolder files;
    const FolderContents before = install.contents();
    const std::string tree = treeOf(t);
    for (const Bad& c : bad)
    {
        writeTextFile(files / "bad.tessbank", c.bytes);
        EXPECT_EQ(t.importFile((files / "bad.tessbank").c_str()),
                  PresetBrowser::kStoreCommandFailed)
            << c.name << " at " << c.bytes.size();
        EXPECT_NE(std::string(t.storeFailure()).find(c.reason), std::string::npos)
            << c.name << ": " << t.storeFailure();
        EXPECT_EQ(treeOf(t), tree) << c.name;
    }
    EXPECT_EQ(install.contents(), before);

    // Names the bar refuses become defaults; a name is never a path.
    const auto named = [&](const std::string& name)
    {
        return "TESSBANK 1\nSUBBANK 1 " + name + "\nPRESET " + std::to_string(text.size()) + " " +
               name + "\n" + text + "\nEND\n";
    };
    for (const std::string& name : {std::string("../../x"), std::string(".."), std::string("a/b"),
                                    std::string(1000, 'n'), std::string("")})
    {
        writeTextFile(files / "named.tessbank", named(name));
        ASSERT_EQ(t.importFile((files / "named.tessbank").c_str()), 0) << t.storeFailure();
    }
    EXPECT_EQ(treeOf(t), "Analog[Bass(Fat Thin)] Mine[Lead(Solo Fat) Pads(Warm) "
                         "NewSubBank(NewPreset) NewSubBank_2(NewPreset) NewSubBank_3(NewPreset) "
                         "NewSubBank_4(NewPreset) NewSubBank_5(NewPreset)] Yours[Keys(Bell)]");
    EXPECT_FALSE(fs::exists(fs::path(install.product.installDir()) / "x"));
    EXPECT_FALSE(fs::exists(fs::path(install.store.storeFolder()).parent_path() / "x"));
}
