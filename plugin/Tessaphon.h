#pragma once

// Tessaphon: the VST 2.4 instrument. One object per instance, created by the library's entry
// through createEffectInstance and deleted by the host's effClose. It owns the synthesis engine
// and answers the host (dispatcher, processing, parameters), its own editor (VstInstInterface)
// and the preset library.
//
// Parts: the instance keeps the VST-facing surface and wires four parts it owns, each with its
// own state: MidiIntake (a block's MIDI events, controller glide, tempo), ProgramStore (the
// program, its chunk and its keys), PresetSelector (the shared preset tree, the selection and
// the load of a preset) and ParameterDispatch (a change into engine commands and routes). The
// editor gets the instance's interfaces through createEditor (interface/EditorFactory.h) and
// needs nothing else of it.
//
// Threads: the engine has one owner, the thread inside a processing call (processEvents,
// process, processReplacing), and the constructor before any host holds the instance. A
// parameter change, a note or a sample-rate change from any other thread (automation, the
// editor, the on-screen keyboard) is stored at once and reaches the engine through a lock-free
// queue that the owner drains before every engine render. The instance starts no thread and
// takes no lock; nothing on the audio path allocates or calls the system.
//
// Programs: the instance holds one program, a ProgramRecord of every parameter's value that
// is also the host's chunk. Each value slot is read and written atomically, so any thread may
// set or read a parameter; re-sending a program (setProgram, setChunk) goes through setParameter
// and so follows the rule above.

#include "ControlQueue.h"
#include "MidiIntake.h"
#include "MidiLearnMap.h"
#include "ParameterDispatch.h"
#include "PresetSelector.h"
#include "ProgramStore.h"
#include "brisvanepresets/PresetTreeListener.h"
#include "engine/EngineMessage.h"
#include "engine/SynthEngine.h"
#include "interface/EditorHost.h"
#include "interface/PresetBrowser.h"
#include "interface/VstInstInterface.h"
#include "parameters/ParameterTable.h"
#include "parameters/PresetSelection.h"
#include "parameters/ProgramRecord.h"
#include "platform/vst/AudioEffectX.h"

#include <atomic>
#include <cstddef>
#include <memory>

constexpr int kNumPrograms = ProgramStore::kPrograms;
constexpr VstInt32 kTessaphonUniqueId = 0x00515A4B;
constexpr VstInt32 kTessaphonVendorVersion = 1600;
constexpr int kTessaphonOutputs = 2;
constexpr int kTessaphonInputs = 2;

class CCPFileIO;
class ITessaphonEdit;
class PluginSpecific;

// Presets: the instance plays one preset of the process-wide preset tree, which every instance
// of the process shares; the first instance creates it, the last one closes it. A load reads
// the preset's parameter text into the program and re-sends the whole program. On the audio
// thread (a program change) it reads the text from the texts read ahead at creation and after
// every reload of the tree, so it opens no file there.
class Tessaphon : public AudioEffectX,
                  public PresetTreeListener,
                  public VstInstInterface,
                  public PresetBrowser,
                  public EditorHost,
                  private DispatchHost,
                  private PresetLoadHost,
                  private MidiIntakeHost
{
public:
    explicit Tessaphon(audioMasterCallback host);
    ~Tessaphon() override;

    // True when the construction failed (no editor, or no install folder registered): the
    // instance must be deleted unused. A MIDI-learn map or a start preset that cannot be read
    // is reported and leaves an empty map or the default program instead.
    bool creationFailed() const { return failedToConstruct; }

    // Plug-in interface.
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 size) override;
    void process(float** inputs, float** outputs, VstInt32 frames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void setParameter(VstInt32 id, float value) override;
    float getParameter(VstInt32 id) override;
    void setParameterAutomated(VstInt32 id, float value) override;
    void getParameterLabel(VstInt32 id, char* label) override;
    void getParameterName(VstInt32 id, char* text) override; // 8 characters at most
    void setProgram(VstInt32 program) override;
    VstInt32 getProgram() override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override; // 23 characters at most
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool copyProgram(VstInt32 destination) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    float getVu() override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    bool beginEdit(VstInt32 id) override;
    bool endEdit(VstInt32 id) override;
    bool sizeWindow(VstInt32 width, VstInt32 height) override;
    bool getHostVendorString(char* text) override;
    VstInt32 processEvents(VstEvents* events) override;

    // Host identification, asked by the editor (user-interface thread).
    bool isHostFXpansion() override;
    bool isHostImageLine() override;
    bool isHostProTools() override;
    bool isHostDigitalPerformer() override;
    bool isHostLogic() override;
    bool isHostBrisvaneAudioUnit() override;
    bool setEditorOrigin(int x, int y) override;

    // The instrument as the user interface sees it.
    void reservedOpA(int, int) override {}
    int reservedOpB(int) override { return 0; }
    void playNote(int note, int velocity, int channel) override;
    const char* getParameterDisplayText(int id) override;
    const char* getParameterLongName(int id) override;
    void assignController(int id, int controller) override;
    int getAssignedController(int id) override;
    int addToLearnQueue(int id) override;
    int clearLearnQueue() override;
    void clearMidiMap() override;
    void clearController(int controller) override;
    int isMidiAssignable(int id) override;
    int reservedOpC(int) override { return 0; }
    PluginSpecific* getPluginSpecific() override;

    // The preset selection (user-interface thread, and the audio thread for MIDI): see
    // PresetSelector.
    int getBankIndex() const override { return presets.getBankIndex(); }
    int getSubBankIndex() const override { return presets.getSubBankIndex(); }
    int getPresetIndex() const override { return presets.getPresetIndex(); }
    int getBankCount() const override { return presets.getBankCount(); }
    int getSubBankCount(int bank) const override { return presets.getSubBankCount(bank); }
    int getPresetCount(int bank, int subBank) const override
    {
        return presets.getPresetCount(bank, subBank);
    }
    int getPresetCountCached() const override { return presets.getPresetCountCached(); }
    void getBankName(char* text, int bank) const override { presets.getBankName(text, bank); }
    void getSubBankName(char* text, int subBank, int bank) const override
    {
        presets.getSubBankName(text, subBank, bank);
    }
    void getPresetName(char* text, int preset, int bank, int subBank) const override
    {
        presets.getPresetName(text, preset, bank, subBank);
    }
    bool isUserBank(int bank) const override { return presets.isUserBank(bank); }
    bool bankExists(const char* name) const override { return presets.bankExists(name); }
    bool subBankExists(const char* name, int bank) const override
    {
        return presets.subBankExists(name, bank);
    }
    bool presetExists(const char* name, int bank, int subBank) const override
    {
        return presets.presetExists(name, bank, subBank);
    }
    void addTreeListener(PresetTreeListener* listener) override
    {
        presets.addTreeListener(listener);
    }
    void removeTreeListener(PresetTreeListener* listener) override
    {
        presets.removeTreeListener(listener);
    }
    void reloadTreeIfModified() override { presets.reloadTreeIfModified(); }
    int selectPreset(int preset) override { return presets.selectPreset(preset); }
    int selectBankSubBankPreset(int bank, int subBank, int preset) override
    {
        return presets.selectBankSubBankPreset(bank, subBank, preset);
    }
    void getSelectionNames(char* bank, char* subBank, char* preset) override
    {
        presets.getSelectionNames(bank, subBank, preset);
    }
    // The store's commands (user-interface thread): see PresetBrowser.
    const char* storeFailure() const override { return presets.storeFailure(); }
    int saveSound() override { return presets.saveSound(); }
    int saveSoundOver(int bank, int subBank, int preset) override
    {
        return presets.saveSoundOver(bank, subBank, preset);
    }
    int saveSoundAsNewPreset(int bank, int subBank) override
    {
        return presets.saveSoundAsNewPreset(bank, subBank);
    }
    int saveSoundAsNewSubBank(int bank) override { return presets.saveSoundAsNewSubBank(bank); }
    int saveSoundAsNewBank() override { return presets.saveSoundAsNewBank(); }
    int createBank() override { return presets.createBank(); }
    int createSubBank(int bank) override { return presets.createSubBank(bank); }
    int createPreset(int bank, int subBank) override { return presets.createPreset(bank, subBank); }
    int deleteBank(int bank) override { return presets.deleteBank(bank); }
    int deleteSubBank(int bank, int subBank) override
    {
        return presets.deleteSubBank(bank, subBank);
    }
    int deletePreset(int bank, int subBank, int preset) override
    {
        return presets.deletePreset(bank, subBank, preset);
    }
    int renameEntry(const char* bank, const char* subBank, const char* preset) override
    {
        return presets.renameEntry(bank, subBank, preset);
    }
    int exportEntry(int level, int bank, int subBank, int preset, const char* path) override
    {
        return presets.exportEntry(level, bank, subBank, preset, path);
    }
    int importFile(const char* path) override { return presets.importFile(path); }
    int loadCurrentPreset() { return presets.loadCurrentPreset(); }
    void presetTreeChanged() { presets.presetTreeChanged(); }
    void bankListChanged() override { presetTreeChanged(); }
    void subBankListChanged() override { presetTreeChanged(); }
    void presetListChanged() override { presetTreeChanged(); }

    // Preset keys (the preset reader and the MIDI-learn map writer): see ProgramStore.
    void setValueByKey(const char* key, float value) { program.setValueByKey(key, value); }
    int getParameterKey(int index, bool isHostParameter, char* key, std::size_t keyCapacity,
                        float& value, char* label, std::size_t labelCapacity)
    {
        return program.getParameterKey(index, isHostParameter, key, keyCapacity, value, label,
                                       labelCapacity);
    }
    // The MIDI-learn map file of the product settings, opened for reading ("r") or writing
    // ("w"); nothing without settings or when it cannot be opened.
    std::unique_ptr<CCPFileIO> openMidiMapForReading();
    std::unique_ptr<CCPFileIO> openMidiMapForWriting();
    // Reads the bindings from the map file: 1 when it cannot be opened (the bindings are then
    // empty), else 0.
    int loadMidiMap();
    // Writes the bindings when they changed since they were read: 1 when the file cannot be
    // opened or written, else 0.
    int saveMidiMap();

    int takeOverload() override;
    int takeMidiActivity() override;
    void getEditorOrigin(int& x, int& y) const override;
    int getEditorPage() const override { return editorPage; }
    void setEditorPage(int page) override { editorPage = page; }

    // Read-only inspection for the editor's lamps and for tests.
    const SynthEngine& engineState() const { return engine; }
    bool presetLoadIsArmed() const { return presets.loadIsArmed(); }
    double tempo() const { return midiIntake.tempo(); }
    int midiChannelFilter() const { return midiIntake.channelFilter(); }

private:
    // What the parameter dispatch asks of the instance.
    ProgramRecord& dispatchedProgram() override { return currentProgram(); }
    double storedTempo() const override { return tempo(); }
    void setMidiChannelFilter(int channel) override { midiIntake.setChannelFilter(channel); }
    // The selection parameters turned back into indexes, each level narrowing the next; an
    // armed load (a MIDI program change) then loads the preset.
    void selectFromParameters(int32_t id, float bank, float subBank, float preset) override
    {
        presets.applySelectionParameters(id, bank, subBank, preset);
    }

    // A change from a thread that does not own the engine, waiting for the next render.
    struct ControlEvent
    {
        enum Kind : int32_t
        {
            Parameter,
            ProgramParameter, // an internal parameter re-sent with its whole program
            Note,
            Reset // every key released and every voice silenced, before a preset's program
        };
        int32_t kind;
        int32_t id;  // parameter id, or note
        float value; // parameter value, or velocity
    };
    static constexpr std::size_t kControlQueueLength = 4096;
    // Changes applied before one engine block at most: a flood of automation spreads over
    // blocks instead of stalling one (each change may reach all 32 voices).
    static constexpr std::size_t kChangesPerBlock = 512;
    // Notes from other threads (the on-screen keyboard) have a queue of their own, so a flood
    // of automation can never push a key out.
    static constexpr std::size_t kKeyboardQueueLength = 4096;

    void initEngine();
    bool hostVendorIs(const char* vendor);
    ITessaphonEdit* tessaphonEditor();
    bool ownsEngine() const;
    bool insideProcessingCall() const; // this thread runs one of the instance's processing calls
    template <typename Render>
    void renderHostBlock(float** inputs, float** outputs, VstInt32 frames, Render render);
    void applyPendingControls();
    void applySampleRate(float rate);
    void sendNote(int note, int velocity);
    void allNotesOff();
    void silenceVoices(); // every key released, every voice silent
    void resendTempoParameters();
    void resendAllParameters();
    void resendProgram();

    // The single program: the table holds one, so the current program is always program 0.
    ProgramRecord& currentProgram() { return program.current(); }
    void selectFromMidi(VstInt32 id, int index, int count, bool loadPreset);

    // What the MIDI intake asks of the instance.
    void moveParameter(int32_t id, float value) override { setParameter(id, value); }
    void selectFromMidi(int32_t id, int index, bool loadPreset) override;
    void sendKeyPressure(int note, float pressure) override;
    void sendSustain(bool on) override;
    void learnController(int controller) override;
    void sendToBound(int controller, float value) override;
    void tempoChanged() override { resendTempoParameters(); }

    // What a preset load asks of the instance.
    void silenceForLoad() override;
    bool loadsOnAudioThread() const override { return insideProcessingCall(); }
    void presetLoaded() override;

    SynthEngine engine;
    EngineMessage message{}; // the one record filled for every engine command
    ProgramStore program;    // the program table, its chunk and its keys
    std::atomic<float> ownSampleRate{kInitialSampleRate}; // finite, at least 8000
    std::atomic<float> inverseSampleRate{1.0f / kInitialSampleRate};
    int outputCount = kTessaphonOutputs;
    std::atomic<bool> ready{false};
    std::atomic<bool> busy{false};    // set while the sample rate changes
    std::atomic<bool> inBlock{false}; // set while a processing call runs
    int editorOriginX = 0;
    int editorOriginY = 0;
    int editorPage = 0;
    char displayText[64] = {};  // editor thread: the last getParameterDisplayText
    char longNameText[64] = {}; // editor thread: the last getParameterLongName

    // Parameter changes into engine commands (engine owner), wired to this instance.
    ParameterDispatch dispatch{engine, message, *this};

    // Engine ownership and the changes waiting for it.
    bool constructing = true;
    ControlQueue<ControlEvent, kControlQueueLength> controlQueue;
    ControlQueue<ControlEvent, kKeyboardQueueLength> keyboardQueue;
    std::atomic<float> pendingSampleRate{0.0f}; // 0: none waiting
    std::atomic<bool> resendPending{false};     // the queue overflowed: re-send every value
    std::atomic<bool> releasePending{false};    // notes were lost: release every key

    // MIDI intake (audio thread), wired to this instance.
    MidiIntake midiIntake{*this};

    // The product settings, and the selection of the process-wide tree's presets.
    std::unique_ptr<PluginSpecific> productSettings;
    PresetSelector presets{program, *this};
    bool failedToConstruct = false;

    // MIDI-learn bindings: parameter to controller, and controller to up to 16 parameters.
    MidiLearnMap midiMap;
    bool midiMapReadable = true; // false: the map file could not be read, and is never written

    // One message through the message seam (creation's reports).
    static void report(const char* text);
};

// The library's creation function: asks the host for its version (an answer of 0 gives no
// instance), then constructs one instrument; a construction that failed gives nothing.
AudioEffect* createEffectInstance(audioMasterCallback host);
