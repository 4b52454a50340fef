#pragma once

// The editor's one road to the instrument: the toolkit's instrument interface, plus the preset
// selection, the lamps' flags, the editor page and the host's knob mode. Every operation
// forwards to the instrument's interfaces (none owned); nothing is kept here.

#include "InstrumentInterface.h"

#include <future>
#include <string>

class EditorHost;
class PresetBrowser;
class PresetTreeListener;

// The preset store's commands as the preset bar asks for them: what to do, at which level, and
// where (-1 where a new entry is meant or nothing is named).
enum class StoreCommand
{
    Save,   // the sound over the current preset
    SaveAs, // the sound as the preset named, or as a new entry of the level
    Import, // a file's banks, sub-banks or presets into the store
    Export, // the current bank, sub-bank or preset into a file
    New,    // an empty entry of the level
    Delete  // the entry named
};

enum class StoreLevel
{
    Bank,
    SubBank,
    Preset
};

struct StoreRequest
{
    StoreCommand command;
    StoreLevel level;
    int bank = -1;
    int subBank = -1;
    int preset = -1;

    bool operator==(const StoreRequest& o) const
    {
        return command == o.command && level == o.level && bank == o.bank && subBank == o.subBank &&
               preset == o.preset;
    }
};

class TessaphonInterface : public InstrumentInterface
{
public:
    TessaphonInterface(VstInstInterface* instrument, PresetBrowser* presets, EditorHost* host);

    void setParameter(int id, float value) override;
    float getParameter(int id) override;
    void getParameterState(int id, float& value, bool& flag) override;
    const char* getParameterLongName(int id) override;
    const char* getParameterDisplayText(int id) override;
    void sizeWindow(int width, int height) override;
    bool isMidiAssignable(int id) override;
    int getAssignedController(int id) override;
    void assignController(int id, int controller) override;
    void addToLearnQueue(int id) override;
    // Cancels the whole learn queue.
    void clearLearnQueue(int id) override;
    // Linear under every host the instrument recognises; otherwise the mode the host set.
    int getKnobMode() override;

    virtual void playNote(int note, int velocity);
    virtual void stopNote(int note);

    void splitParameterIndex(int id, int& local, int& group, int& base);
    int takeMidiActivity();
    bool takeOverload();
    int getPage();
    void setPage(int page);

    void getSelectionNames(char* bank, char* subBank, char* preset);
    void getBankName(char* text, int bank);
    void getSubBankName(char* text, int subBank, int bank);
    void getPresetName(char* text, int preset, int bank, int subBank);
    int getBankCount();
    int getSubBankCount(int bank);
    int getPresetCount(int bank, int subBank);
    int getPresetCountCached();
    int getBankIndex();
    int getSubBankIndex();
    int getPresetIndex();
    bool isUserBank(int bank);
    bool bankExists(const char* name);
    bool subBankExists(const char* name, int bank);
    bool presetExists(const char* name, int bank, int subBank);

    // Selecting, stepping or committing clears the bar's modified mark.
    void selectBankSubBankPreset(int bank, int subBank, int preset);
    void selectPreset(int index);
    // No wrap-around: nothing at the last (first) preset of the sub-bank.
    void nextPreset();
    void previousPreset();

    void addTreeListener(PresetTreeListener* listener);
    void removeTreeListener(PresetTreeListener* listener);

    // Renaming: the three names of the selection, one of them new, for the store to write;
    // committing answers that write's result: 0, or -1 after the message "Unable to rename"
    // with the reason. A renaming stores no sound, so the bar's modified mark stays as it is.
    void renameEntry(const char* bank, const char* subBank, const char* preset);
    int commitPresetChanges();

    // Carries out a store command of the preset bar: 0 when done, -1 when it failed (after a
    // message with the reason), 1 when the user answered Cancel to its question (replacing a
    // preset, deleting). Saving the sound, and loading a new entry or a deleted one's
    // neighbour, clear the bar's modified mark. Import and export first ask for the file in a
    // dialog on a thread of its own, so that the editor's idle runs on while it is open: they
    // answer kStoreCommandPending (or Cancelled while another dialog is open), and the idle's
    // finishFileCommand carries them out once the file is chosen. UI thread.
    virtual int runStoreCommand(const StoreRequest& request);
    static constexpr int kStoreCommandCancelled = 1;
    static constexpr int kStoreCommandPending = 2;
    // The import or export whose file has been chosen, carried out (an import then loads the
    // first sound it added): true when one ended, chosen or cancelled. UI thread, at idle.
    bool finishFileCommand();
    bool fileCommandPending() const { return m_fileChoice.valid(); }

    // Where messages and questions go (kind, title, text, button, extra, as the support
    // library's dialog takes them); the support library's dialog unless a test sets another.
    using MessageFunction = int (*)(int kind, const char* title, const char* text,
                                    const char* button, int extra);
    void setMessageFunction(MessageFunction function) { m_message = function; }
    // Where the file of an import (save false) or export is chosen: true with its path; the
    // support library's dialogs unless a test sets another.
    using FileFunction = bool (*)(bool save, std::string& path);
    void setFileFunction(FileFunction function) { m_chooseFile = function; }

private:
    void notifyUnmodified();

    // True when the user answered OK.
    bool confirm(const char* title, const std::string& question);
    void reportFailure(const char* title);
    int carryOutFileCommand(const StoreRequest& request, const std::string& path);

    PresetBrowser* m_presets;
    EditorHost* m_host;
    MessageFunction m_message;
    FileFunction m_chooseFile;
    // The dialog of the import or export in progress: its file, empty when cancelled. Its
    // thread is waited for when the interface goes (the dialog's wait is bounded).
    std::future<std::string> m_fileChoice;
    StoreRequest m_fileRequest{StoreCommand::Import, StoreLevel::Bank};
    int m_renamed = 0; // the last renaming's result, for the commit
};
