#pragma once

// Builds small preset stores for tests, in the layout the instrument reads, under an install
// folder (an InstalledProduct's):
//
//     PresetStoreFixture store(product.installDir());
//     store.write({{"Analog FACTORY", {{"Bass", {"Fat", "Thin"}}}},
//                  {"Mine", {{"Lead", {{"Solo", "CUT_OFF 0.25\n"}}}}}});
//     store.writeBank(3, "Stray");                       // a gap: P2 is missing
//     std::filesystem::remove(store.bankFolder(0) + "/NomPreset");
//
// Folders are numbered from 0 in the order given. Name files hold exactly the text given (so a
// test can write several words, or none); a preset's parameter text is empty unless given.
// Writing adds to what is there and replaces files of the same name. Paths are absolute.
//
// makeBank builds the same description in memory, for tests of the tree that need no disk;
// describeTree tells what a tree holds in one line, and RecordingListener what it was told.

#include "PresetTreeListener.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Bank;
class PluginSpecific;
class PresetTree;

struct StorePreset
{
    StorePreset(const char* presetName) : name(presetName) {}
    StorePreset(const std::string& presetName) : name(presetName) {}
    StorePreset(std::string presetName, std::string parameterText)
        : name(std::move(presetName)), parameters(std::move(parameterText))
    {
    }
    std::string name;       // NomInstrument
    std::string parameters; // Parametres
};

struct StoreSubBank
{
    std::string name; // NomBanque
    std::vector<StorePreset> presets;
};

struct StoreBank
{
    std::string name; // NomPreset: "Analog FACTORY" makes a factory bank
    std::vector<StoreSubBank> subBanks;
};

class PresetStoreFixture
{
public:
    // Creates the store folder, save, in installDir.
    explicit PresetStoreFixture(std::string installDir);

    // Banks P0, P1, ... in the order given, with their sub-banks and presets.
    void write(const std::vector<StoreBank>& banks) const;
    // One folder and its name file (a preset's parameter text too); parents are created.
    void writeBank(int bank, const std::string& nameText) const;
    void writeSubBank(int bank, int subBank, const std::string& nameText) const;
    void writePreset(int bank, int subBank, int preset, const std::string& nameText,
                     const std::string& parameters = "") const;

    std::string storeFolder() const { return install + "/save"; }
    std::string bankFolder(int bank) const;
    std::string subBankFolder(int bank, int subBank) const;
    std::string presetFolder(int bank, int subBank, int preset) const;

private:
    std::string install;
};

// A bank named name as it stands (no word is split off), with its sub-banks and presets, all
// numbered in the order given.
std::unique_ptr<Bank> makeBank(PluginSpecific* settings, const StoreBank& bank, bool isUser = true);

// The real banks, in order: "Analog* Bass[Fat Thin] | Mine Lead[Solo]" (* marks a factory bank).
std::string describeTree(const PresetTree& tree);

// Writes each notice it hears into a log shared by several listeners: its name and B, S or P.
class RecordingListener : public PresetTreeListener
{
public:
    RecordingListener(std::string name, std::vector<std::string>& log)
        : name(std::move(name)), log(log)
    {
    }
    void bankListChanged() override { hear("B"); }
    void subBankListChanged() override { hear("S"); }
    void presetListChanged() override { hear("P"); }
    std::function<void(const std::string&)> onNotice; // after the notice is logged

private:
    void hear(const std::string& notice)
    {
        log.push_back(name + notice);
        if (onNotice)
            onNotice(notice);
    }
    std::string name;
    std::vector<std::string>& log;
};
