#include "TessaphonInterface.h"

#include "AEffGUIEditor.h"
#include "OrvexGuiInterface.h"
#include "interface/EditorHost.h"
#include "interface/PresetBrowser.h"
#include "interface/VstInstInterface.h"
#include "parameters/ParameterTable.h"

TessaphonInterface::TessaphonInterface(VstInstInterface* instrument, PresetBrowser* presets,
                                       EditorHost* host)
    : InstrumentInterface(instrument), m_presets(presets), m_host(host)
{
}

void TessaphonInterface::setParameter(int id, float value)
{
    m_vst->setParameterAutomated(id, value);
}

float TessaphonInterface::getParameter(int id)
{
    return m_vst->getParameter(id);
}

void TessaphonInterface::getParameterState(int id, float& value, bool& flag)
{
    value = m_vst->getParameter(id);
    flag = false;
}

const char* TessaphonInterface::getParameterLongName(int id)
{
    return m_vst->getParameterLongName(id);
}

const char* TessaphonInterface::getParameterDisplayText(int id)
{
    return m_vst->getParameterDisplayText(id);
}

void TessaphonInterface::sizeWindow(int width, int height)
{
    m_vst->sizeWindow(width, height);
}

bool TessaphonInterface::isMidiAssignable(int id)
{
    return m_vst->isMidiAssignable(id) != 0;
}

int TessaphonInterface::getAssignedController(int id)
{
    return m_vst->getAssignedController(id);
}

void TessaphonInterface::assignController(int id, int controller)
{
    m_vst->assignController(id, controller);
}

void TessaphonInterface::addToLearnQueue(int id)
{
    m_vst->addToLearnQueue(id);
}

void TessaphonInterface::clearLearnQueue(int)
{
    m_vst->clearLearnQueue();
}

int TessaphonInterface::getKnobMode()
{
    if (m_host->isHostFXpansion() || m_host->isHostProTools() || m_host->isHostDigitalPerformer() ||
        m_host->isHostImageLine() || m_host->isHostLogic() || m_host->isHostBrisvaneAudioUnit())
        return kLinearMode;
    return static_cast<int>(AEffGUIEditor::getKnobMode());
}

void TessaphonInterface::playNote(int note, int velocity)
{
    m_vst->playNote(note, velocity, -1);
}

void TessaphonInterface::stopNote(int note)
{
    m_vst->playNote(note, 0, -1);
}

void TessaphonInterface::splitParameterIndex(int id, int& local, int& group, int& base)
{
    ::splitParameterIndex(id, local, group, base);
}

int TessaphonInterface::takeMidiActivity()
{
    return m_host->takeMidiActivity();
}

bool TessaphonInterface::takeOverload()
{
    return m_host->takeOverload() != 0;
}

int TessaphonInterface::getPage()
{
    return m_host->getEditorPage();
}

void TessaphonInterface::setPage(int page)
{
    m_host->setEditorPage(page);
}

void TessaphonInterface::getSelectionNames(char* bank, char* subBank, char* preset)
{
    m_presets->getSelectionNames(bank, subBank, preset);
}

void TessaphonInterface::getBankName(char* text, int bank)
{
    m_presets->getBankName(text, bank);
}

void TessaphonInterface::getSubBankName(char* text, int subBank, int bank)
{
    m_presets->getSubBankName(text, subBank, bank);
}

void TessaphonInterface::getPresetName(char* text, int preset, int bank, int subBank)
{
    m_presets->getPresetName(text, preset, bank, subBank);
}

int TessaphonInterface::getBankCount()
{
    return m_presets->getBankCount();
}

int TessaphonInterface::getSubBankCount(int bank)
{
    return m_presets->getSubBankCount(bank);
}

int TessaphonInterface::getPresetCount(int bank, int subBank)
{
    return m_presets->getPresetCount(bank, subBank);
}

int TessaphonInterface::getPresetCountCached()
{
    return m_presets->getPresetCountCached();
}

int TessaphonInterface::getBankIndex()
{
    return m_presets->getBankIndex();
}

int TessaphonInterface::getSubBankIndex()
{
    return m_presets->getSubBankIndex();
}

int TessaphonInterface::getPresetIndex()
{
    return m_presets->getPresetIndex();
}

bool TessaphonInterface::isUserBank(int bank)
{
    return m_presets->isUserBank(bank);
}

bool TessaphonInterface::bankExists(const char* name)
{
    return m_presets->bankExists(name);
}

bool TessaphonInterface::subBankExists(const char* name, int bank)
{
    return m_presets->subBankExists(name, bank);
}

bool TessaphonInterface::presetExists(const char* name, int bank, int subBank)
{
    return m_presets->presetExists(name, bank, subBank);
}

void TessaphonInterface::selectBankSubBankPreset(int bank, int subBank, int preset)
{
    m_presets->selectBankSubBankPreset(bank, subBank, preset);
    notifyUnmodified();
}

void TessaphonInterface::selectPreset(int index)
{
    m_presets->selectPreset(index);
}

void TessaphonInterface::nextPreset()
{
    const int index = getPresetIndex() + 1;
    if (index >= getPresetCountCached())
        return;
    selectPreset(index);
    notifyUnmodified();
}

void TessaphonInterface::previousPreset()
{
    const int index = getPresetIndex();
    if (index <= 0)
        return;
    selectPreset(index - 1);
    notifyUnmodified();
}

void TessaphonInterface::addTreeListener(PresetTreeListener* listener)
{
    m_presets->addTreeListener(listener);
}

void TessaphonInterface::removeTreeListener(PresetTreeListener* listener)
{
    m_presets->removeTreeListener(listener);
}

void TessaphonInterface::renameEntry(const char*, const char*, const char*) {}

int TessaphonInterface::commitPresetChanges()
{
    const int result = -1; // nothing is written yet
    if (result == 0)
        notifyUnmodified();
    return result;
}

int TessaphonInterface::runStoreCommand(const StoreRequest&)
{
    return -1;
}

void TessaphonInterface::notifyUnmodified()
{
    // The registry of this editor is always the editor's own.
    if (m_gui != nullptr)
        static_cast<OrvexGuiInterface*>(m_gui)->notifyPresetUnmodified();
}
