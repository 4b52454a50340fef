#include "Tessaphon.h"

#include "brisvanepresets/CCPFileIO.h"
#include "brisvanepresets/CWinFileIO.h"
#include "brisvanepresets/PluginSpecific.h"
#include "interface/EditorFactory.h"
#include "interface/ITessaphonEdit.h"
#include "parameters/BoundedText.h"
#include "platform/MessageBox.h"
#include "platform/vst/AEffEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kEffectName = "tessaphon";
constexpr const char* kVendorName = "Brisvane";
constexpr const char* kProductName = "Tessaphon Varo";
constexpr const char* kOutputLabel = "tessaphon %1d";

// The product settings.
constexpr const char* kFirstChunkName = "TESS";
constexpr const char* kRegistryKey = "Software\\Brisvane\\tessaphon";
constexpr const char* kInstallError = "Your tessaphon is not correcty installed";
constexpr const char* kPresetFileExtension = ".tessbank";
constexpr const char* kPresetFileFilter = "Tessaphon Preset File (*.tessbank)|*.tessbank||";

// The capabilities the instrument answers 1 to; any other question is answered -1.
constexpr const char* kCapabilities[] = {"receiveVstEvents", "receiveVstMidiEvent",
                                         "midiProgramNames", "1in2out"};

// The selection of a new instance once its first preset is loaded: the "All" bank (the last),
// its second sub-bank, its seventieth preset, each wrapped into range.
constexpr int kStartSubBank = 1;
// By the rule of wrapIndex, an index past the end becomes 0, not the last item: in a sub-bank of
// 50 presets, 69 selects the first.
constexpr int kStartPreset = 69;

// Host texts are asked into buffers larger than the interface's limit and cleared first, so a
// host that writes nothing leaves an empty text.
constexpr int kHostTextBuffer = 128;

constexpr const char* kReportCaption = "Alert";
} // namespace

Tessaphon::Tessaphon(audioMasterCallback host) : AudioEffectX(host, kNumPrograms, kNumParameters)
{
    productSettings = std::make_unique<PluginSpecific>(kEffectName, kFirstChunkName);
    productSettings->setInstallInfo(kRegistryKey, kInstallError);
    productSettings->setFileTypes(kPresetFileExtension, kPresetFileFilter);
    presets.joinTree(*productSettings, this);

    // The editor comes from the one creation function; without one there is no instance.
    setEditor(createEditor({this, this, this, this}));
    if (editor == nullptr)
    {
        failedToConstruct = true;
        constructing = false;
        return;
    }

    ownSampleRate = kInitialSampleRate;
    inverseSampleRate = 1.0f / ownSampleRate;
    outputCount = kTessaphonOutputs;

    if (host != nullptr)
    {
        setNumInputs(kTessaphonInputs);
        setNumOutputs(kTessaphonOutputs);
        canProcessReplacing(true);
        hasVu(false);
        hasClip(false);
        canMono(true);
        programsAreChunks(true);
        setUniqueID(kTessaphonUniqueId);
    }

    initEngine();
    // Without a registered install folder the product is not installed: no instance. Anything
    // else that cannot be read is reported and the instance comes up all the same, so that a
    // host can always restore a project that uses it.
    std::string installFolder;
    if (findInstallDir(productSettings.get(), &installFolder) != kFileOk)
    {
        failedToConstruct = true;
        constructing = false;
        return;
    }
    if (loadMidiMap() == 1)
    {
        midiMapReadable = false;
        report("The MIDI-learn map cannot be read: no controller is bound, and the map is not "
               "written back");
    }
    __atomic_store_n(&curProgram, 0, __ATOMIC_RELAXED);
    presets.armLoad(false);

    // The first preset of the first bank, then the start selection, both loaded.
    presets.selectFirst();
    const bool firstLoaded = loadCurrentPreset() == 0;
    const bool startLoaded =
        selectBankSubBankPreset(presets.cachedBankCount() - 1, kStartSubBank, kStartPreset) == 0;
    if (!startLoaded)
    {
        // The program holds the defaults: the engine plays them.
        setProgram(0);
    }
    if (!startLoaded)
        report("The start preset cannot be read: the instrument starts on the default program");
    else if (!firstLoaded)
        report("The first preset of the store cannot be read");
    constructing = false;
}

Tessaphon::~Tessaphon()
{
    (void)saveMidiMap(); // only when the bindings changed
    presets.leaveTree(this);
    presets.forgetTexts();
    engine.release();
}

void Tessaphon::initEngine()
{
    ownSampleRate = kInitialSampleRate;
    inverseSampleRate = 1.0f / ownSampleRate;
    message.count = outputCount;
    // A failed init leaves an engine that ignores every command and renders nothing; the
    // instrument then answers silence.
    (void)engine.init(message);
    dispatch.resetRoutes();
    message.sampleRate = ownSampleRate;
    engine.command(message, cmdSampleRate);

    ready = true;
    midiIntake.reset();
    presets.armLoad(false);
    inBlock = false;
}

void Tessaphon::resume()
{
    wantEvents(1);
}

void Tessaphon::setBlockSize(VstInt32 size)
{
    AudioEffectX::setBlockSize(size);
}

void Tessaphon::getParameterLabel(VstInt32, char* label)
{
    copyText(label, kVstMaxParamStrLen + 1, " ");
}

float Tessaphon::getVu()
{
    return 0.5f;
}

bool Tessaphon::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    // Indexes count from 0 but labels from 1: index 0 gives "tessaphon 1". An index outside the
    // outputs leaves the properties untouched.
    if (index < 0 || index >= outputCount)
        return false;
    formatText(properties->label, sizeof properties->label, kOutputLabel,
               static_cast<int>(index + 1));
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool Tessaphon::getEffectName(char* name)
{
    copyText(name, kVstMaxEffectNameLen, kEffectName);
    return true;
}

bool Tessaphon::getVendorString(char* text)
{
    copyText(text, kVstMaxVendorStrLen, kVendorName);
    return true;
}

bool Tessaphon::getProductString(char* text)
{
    copyText(text, kVstMaxProductStrLen, kProductName);
    return true;
}

VstInt32 Tessaphon::getVendorVersion()
{
    return kTessaphonVendorVersion;
}

VstInt32 Tessaphon::canDo(char* text)
{
    // The whole string must match, including case.
    for (const char* capability : kCapabilities)
        if (std::strcmp(text, capability) == 0)
            return 1;
    return -1;
}

// The host hears the brackets of an edit only for the parameters it was given, as it hears
// their automation: an index it never published may upset it.
bool Tessaphon::beginEdit(VstInt32 id)
{
    return id >= 0 && id < kNumParameters && AudioEffectX::beginEdit(id);
}

bool Tessaphon::endEdit(VstInt32 id)
{
    return id >= 0 && id < kNumParameters && AudioEffectX::endEdit(id);
}

bool Tessaphon::sizeWindow(VstInt32 width, VstInt32 height)
{
    return AudioEffectX::sizeWindow(width, height);
}

bool Tessaphon::getHostVendorString(char* text)
{
    return AudioEffectX::getHostVendorString(text);
}

// Compares the complete vendor string, case included. The last byte is forced to 0 so that a text
// filling the buffer still ends inside it.
bool Tessaphon::hostVendorIs(const char* vendor)
{
    char text[kHostTextBuffer] = {};
    getHostVendorString(text);
    text[kHostTextBuffer - 1] = 0;
    return std::strcmp(text, vendor) == 0;
}

bool Tessaphon::isHostFXpansion()
{
    return hostVendorIs("FXpansion Audio");
}

bool Tessaphon::isHostImageLine()
{
    return hostVendorIs("Image-Line");
}

bool Tessaphon::isHostProTools()
{
    return hostVendorIs("ProTools");
}

bool Tessaphon::isHostDigitalPerformer()
{
    return hostVendorIs("DigitalPerformer");
}

bool Tessaphon::isHostBrisvaneAudioUnit()
{
    return hostVendorIs("BrisvaneAudioUnit");
}

bool Tessaphon::isHostLogic()
{
    // A host that writes no product string counts as Logic.
    char text[kHostTextBuffer] = {};
    getHostProductString(text);
    // Only the first five characters are compared, so a product name with a suffix after "Logic"
    // matches too.
    return text[0] == 0 || std::strncmp(text, "Logic", 5) == 0;
}

bool Tessaphon::setEditorOrigin(int x, int y)
{
    editorOriginX = x;
    editorOriginY = y;
    return true;
}

void Tessaphon::getEditorOrigin(int& x, int& y) const
{
    x = editorOriginX;
    y = editorOriginY;
}

int Tessaphon::takeOverload()
{
    return engine.takeOverload();
}

int Tessaphon::takeMidiActivity()
{
    return midiIntake.takeActivity() ? 1 : 0;
}

ITessaphonEdit* Tessaphon::tessaphonEditor()
{
    // Null when there is no editor or when it does not implement this interface, so callers must
    // test the result.
    return dynamic_cast<ITessaphonEdit*>(editor);
}

void Tessaphon::assignController(int id, int controller)
{
    midiMap.assign(id, controller);
}

int Tessaphon::getAssignedController(int id)
{
    return midiMap.assignedController(id);
}

int Tessaphon::addToLearnQueue(int id)
{
    return midiMap.addToLearnQueue(id);
}

int Tessaphon::clearLearnQueue()
{
    return midiMap.clearLearnQueue();
}

void Tessaphon::clearMidiMap()
{
    midiMap.clearMap();
}

void Tessaphon::clearController(int controller)
{
    midiMap.clearController(controller);
}

int Tessaphon::isMidiAssignable(int id)
{
    return MidiLearnMap::isMidiAssignable(id);
}

namespace
{
// Opens the binding file for either direction; the caller owns the result. Null covers both
// missing settings and a failed open.
std::unique_ptr<CCPFileIO> openMidiMap(PluginSpecific* settings, const char* mode)
{
    if (settings == nullptr)
        return nullptr;
    std::unique_ptr<CCPFileIO> file(createFileIO(settings));
    if (file->openInInstallDir(settings->getSavePathMidiControl(), mode) != kFileOk)
        return nullptr;
    return file;
}
} // namespace

std::unique_ptr<CCPFileIO> Tessaphon::openMidiMapForReading()
{
    return openMidiMap(getPluginSpecific(), "r");
}

std::unique_ptr<CCPFileIO> Tessaphon::openMidiMapForWriting()
{
    return openMidiMap(getPluginSpecific(), "w");
}

int Tessaphon::loadMidiMap()
{
    // Emptied before the open, so a failed open leaves no old bindings behind.
    midiMap.reset();
    std::unique_ptr<CCPFileIO> file = openMidiMapForReading();
    if (!file)
        return 1;
    (void)midiMap.read(*file);
    (void)file->close();
    return 0;
}

int Tessaphon::saveMidiMap()
{
    // A map that could not be read, or a store that is only read, is never overwritten.
    if (!midiMap.modified() || !midiMapReadable || !presets.storeIsWritable())
        return 0;
    std::unique_ptr<CCPFileIO> file = openMidiMapForWriting();
    if (!file)
        return 1;
    const int written = midiMap.write(*file);
    return file->close() == kFileOk ? written : 1;
}

void Tessaphon::report(const char* text)
{
    platform::messageBox(text, kReportCaption, platform::kMessageBoxOk);
}

PluginSpecific* Tessaphon::getPluginSpecific()
{
    return productSettings.get();
}

// The version is asked before any instance exists, which is why the host callback receives a null
// effect. On success the caller owns the returned instance.
AudioEffect* createEffectInstance(audioMasterCallback host)
{
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* instance = new Tessaphon(host);
    if (instance->creationFailed())
    {
        delete instance;
        return nullptr;
    }
    return instance;
}
