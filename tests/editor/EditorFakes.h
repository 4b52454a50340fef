#pragma once

// The instrument's editor-side seams faked for the editor's tests: a preset selection over one
// sub-bank of `count` presets that logs what is selected, a host whose recognised-host answers
// and page each test sets, a preset bar that counts what it hears, and the editor's two
// interfaces linked over them as an open editor links them.

#include "FakeVstInstInterface.h"
#include "OrvexGuiInterface.h"
#include "TessaphonInterface.h"
#include "interface/EditorHost.h"
#include "interface/PresetBrowser.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

class FakePresetBrowser : public PresetBrowser
{
public:
    int getBankIndex() const override { return 0; }
    int getSubBankIndex() const override { return 0; }
    int getPresetIndex() const override { return index; }
    int getBankCount() const override { return 1; }
    int getSubBankCount(int) const override { return 1; }
    int getPresetCount(int, int) const override { return count; }
    int getPresetCountCached() const override { return count; }
    // The same names come back whatever is selected. The caller's buffers need room for the text
    // and its terminator, seven characters for "Preset".
    void getSelectionNames(char* bank, char* subBank, char* preset) override
    {
        std::strcpy(bank, "Bank");
        std::strcpy(subBank, "Sub");
        std::strcpy(preset, "Preset");
    }
    void getBankName(char* text, int) const override { std::strcpy(text, "Bank"); }
    void getSubBankName(char* text, int, int) const override { std::strcpy(text, "Sub"); }
    void getPresetName(char* text, int, int, int) const override { std::strcpy(text, "Preset"); }
    bool isUserBank(int) const override { return false; }
    // No name counts as taken, so a name check never meets a duplicate here.
    bool bankExists(const char*) const override { return false; }
    bool subBankExists(const char*, int) const override { return false; }
    bool presetExists(const char*, int, int) const override { return false; }
    void addTreeListener(PresetTreeListener*) override {}
    void removeTreeListener(PresetTreeListener*) override {}
    // Logs the index and makes it current without a range check: with four presets, 9 is accepted
    // too. The answer is 0 each time.
    int selectPreset(int preset) override
    {
        selected.push_back(preset);
        index = preset;
        return 0;
    }
    // The bank and sub-bank are dropped, so the log shows the preset index alone.
    int selectBankSubBankPreset(int, int, int preset) override { return selectPreset(preset); }
    // Store commands: recorded, answering storeAnswer.
    const char* storeFailure() const override { return "the fake store writes nothing"; }
    int saveSound() override { return store("save"); }
    int saveSoundOver(int, int, int preset) override
    {
        // Overwriting preset 2 is logged as "over 2"; the bank and sub-bank are not kept.
        return store("over " + std::to_string(preset));
    }
    int deletePreset(int, int, int preset) override
    {
        return store("delete " + std::to_string(preset));
    }
    int renameEntry(const char*, const char*, const char* preset) override
    {
        return store(std::string("rename ") + preset);
    }

    int index = 0;
    int count = 4;
    std::vector<int> selected;
    // What every store command returns; a test sets another value to play a failure.
    int storeAnswer = 0;
    std::vector<std::string> storeCalls;

private:
    int store(const std::string& call)
    {
        // The call is logged whatever the answer, so a command made to fail still leaves its
        // entry.
        storeCalls.push_back(call);
        return storeAnswer;
    }
};

class FakeEditorHost : public EditorHost
{
public:
    bool isHostFXpansion() override { return fxpansion; }
    bool isHostImageLine() override { return imageLine; }
    bool isHostProTools() override { return proTools; }
    bool isHostDigitalPerformer() override { return digitalPerformer; }
    bool isHostLogic() override { return logic; }
    bool isHostBrisvaneAudioUnit() override { return audioUnit; }
    bool setEditorOrigin(int, int) override { return true; }
    void getEditorOrigin(int& x, int& y) const override { x = y = 0; }
    int getEditorPage() const override { return page; }
    void setEditorPage(int p) override { page = p; }
    // Reading clears the value, so a second take gives 0 until the test sets it again.
    int takeOverload() override { return std::exchange(overload, 0); }
    int takeMidiActivity() override { return std::exchange(midi, 0); }

    bool fxpansion = false, imageLine = false, proTools = false, digitalPerformer = false,
         logic = false, audioUnit = false;
    int page = 0;
    int overload = 0;
    int midi = 0;
};

class FakeBar : public OrvexPresetModifListener, public PageChangedListener
{
public:
    void presetModified() override { ++modified; }
    void presetUnmodified() override { ++unmodified; }
    void pageChanged(int page) override { pages.push_back(page); }

    int modified = 0;
    int unmodified = 0;
    std::vector<int> pages;
};

struct LinkedInterfaces
{
    // Each interface is told of the other, and the one bar hears both preset and page notices. The
    // body runs once all members exist, so the addresses it hands out are of finished objects.
    LinkedInterfaces()
    {
        gui.setInstrumentInterface(&interface);
        interface.setGuiInterface(&gui);
        gui.setPresetModifListener(&bar);
        gui.setPageChangedListener(&bar);
    }

    FakeVstInstInterface instrument;
    FakePresetBrowser presets;
    FakeEditorHost host;
    // Holds pointers to the three fakes above, so it is declared after them and destroyed before
    // them.
    TessaphonInterface interface {
        &instrument, &presets, &host
    };
    OrvexGuiInterface gui;
    FakeBar bar;
};
