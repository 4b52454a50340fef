#pragma once

// Tessaphon: the VST 2.4 instrument. One object per instance, created by the library's entry
// through createEffectInstance and deleted by the host's effClose. It owns the synthesis engine
// and answers the host (dispatcher, processing, parameters), its own editor (VstInstInterface)
// and the preset library.
//
// Threads: the host's audio thread runs the processing calls and what they cause; its user-
// interface thread constructs and destroys the instance, changes the sample rate and runs the
// editor. The instance starts no thread.

#include "AudioEffectX.h"
#include "EngineMessage.h"
#include "ProgramRecord.h"
#include "SynthEngine.h"
#include "VstInstInterface.h"

#include <atomic>
#include <memory>

constexpr int kNumParameters = 42;  // the host-automatable parameters 0-41
constexpr int kNumPrograms = 1;
constexpr VstInt32 kTessaphonUniqueId = 0x00515A4B;
constexpr VstInt32 kTessaphonVendorVersion = 1600;
constexpr int kTessaphonOutputs = 2;
constexpr int kTessaphonInputs = 2;

class Tessaphon : public AudioEffectX, public VstInstInterface
{
public:
    explicit Tessaphon(audioMasterCallback host);
    ~Tessaphon() override;

    // Set when the constructor of the current creation failed; cleared before each creation.
    static bool constructionFailed();
    static void clearConstructionFailure();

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

    // Host identification, asked by the editor (user-interface thread).
    virtual bool isHostFXpansion();
    virtual bool isHostImageLine();
    virtual bool isHostProTools();
    virtual bool isHostDigitalPerformer();
    virtual bool isHostLogic();
    virtual bool isHostBrisvaneAudioUnit();
    virtual bool setEditorOrigin(int x, int y);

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

    int takeOverload();     // the engine's overload flag, cleared by the reading
    int takeMidiActivity(); // set by any MIDI event, cleared by the reading
    void getEditorOrigin(int& x, int& y) const;
    int getEditorPage() const { return editorPage; }
    void setEditorPage(int page) { editorPage = page; }

private:
    void initEngine();
    bool hostVendorIs(const char* vendor);
    template <typename Render>
    void renderHostBlock(float** inputs, float** outputs, VstInt32 frames, Render render);

    SynthEngine engine;
    EngineMessage message{}; // the one record filled for every engine command
    std::unique_ptr<ProgramRecord[]> programs;
    float ownSampleRate = kInitialSampleRate; // never below 1.0
    float inverseSampleRate = 1.0f / kInitialSampleRate;
    int outputCount = kTessaphonOutputs;
    std::atomic<bool> ready{false};
    std::atomic<bool> busy{false};    // set while the sample rate changes
    std::atomic<bool> inBlock{false}; // set while a processing call runs
    std::atomic<bool> midiActivity{false};
    int editorOriginX = 0;
    int editorOriginY = 0;
    int editorPage = 0;
    char displayText[64] = {};
};

// The library's creation function: asks the host for its version (an answer of 0 gives no
// instance), then constructs one instrument; a construction that failed gives nothing.
AudioEffect* createEffectInstance(audioMasterCallback host);
