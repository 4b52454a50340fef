/*
 * Passes the editor's requests on to the instrument, the preset browser and the host, and tells
 * the gui interface when the sound counts as unmodified again. Simple queries go straight through;
 * the logic lies in the preset steps, renaming and the store commands. A rename takes two calls,
 * with its result kept in between. An import or export also takes two: runStoreCommand starts the
 * file dialog on another thread, and finishFileCommand, called at idle, does the work on the
 * caller's thread once a path is there.
 */
#include "TessaphonInterface.h"

#include "AEffGUIEditor.h"
#include "Dolvect.h"
#include "DolvectDialog.h"
#include "OrvexGuiInterface.h"
#include "interface/EditorHost.h"
#include "interface/PresetBrowser.h"
#include "interface/VstInstInterface.h"
#include "parameters/ParameterTable.h"

#include <chrono>

TessaphonInterface::TessaphonInterface(VstInstInterface* instrument, PresetBrowser* presets,
                                       EditorHost* host)
    : InstrumentInterface(instrument), m_presets(presets), m_host(host),
      m_message(showDolvectDialog), m_chooseFile(chooseDolvectFile)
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
    // No state goes with the value here: flag comes back false for every parameter.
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
    // The hosts are asked first, so under these the linear mode wins over whatever mode
    // AEffGUIEditor holds. The qualified name in the last return is needed, as the plain one would
    // call this method again.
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
    // A note ends as a note played with velocity 0; the last argument matches the one playNote
    // passes, so both calls speak of the same note.
    m_vst->playNote(note, 0, -1);
}

// The leading :: picks the free function of the same name; without it the method would call itself
// without end.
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

// No length travels with the buffer, here or in the other name readers, so the caller must bring
// one as large as the browser may fill; runStoreCommand uses kTreeNameBytes.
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

// Does not clear the modified mark itself: nextPreset and previousPreset do that after calling it,
// and another caller has to see to it too.
void TessaphonInterface::selectPreset(int index)
{
    m_presets->selectPreset(index);
}

void TessaphonInterface::nextPreset()
{
    // With 8 presets, index 6 steps to 7, while at index 7 the next would be 8, which is not below
    // the count, so nothing is selected and the modified mark stays.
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

void TessaphonInterface::renameEntry(const char* bank, const char* subBank, const char* preset)
{
    // The result waits here for commitPresetChanges. A second rename before the commit overwrites
    // it, so the commit then speaks for the last one.
    m_renamed = m_presets->renameEntry(bank, subBank, preset);
}

int TessaphonInterface::commitPresetChanges()
{
    const int result = m_renamed;
    // Cleared once read, so a commit without a new rename before it answers 0 and shows no
    // message.
    m_renamed = 0;
    if (result != 0)
        reportFailure("Unable to rename");
    return result;
}

bool TessaphonInterface::confirm(const char* title, const std::string& question)
{
    // With no message function set, or with an answer other than OK, this is a no: deleting or
    // replacing never goes ahead unasked.
    return m_message != nullptr &&
           m_message(kDolvectQuestion, title, question.c_str(), "OK", 0) == kDolvectAnswerOk;
}

void TessaphonInterface::reportFailure(const char* title)
{
    // The reason is read from the browser at this moment, so the call belongs right after the
    // failed command.
    if (m_message != nullptr)
        (void)m_message(kDolvectMessage, title, m_presets->storeFailure(), "OK", 0);
}

int TessaphonInterface::runStoreCommand(const StoreRequest& request)
{
    char name[PresetBrowser::kTreeNameBytes];
    // Starts as a failure, so a command that sets no result would be reported rather than pass for
    // done.
    int result = PresetBrowser::kStoreCommandFailed;
    const char* failureTitle = "Unable to save";
    switch (request.command)
    {
    case StoreCommand::Save:
        // Level and indexes of the request play no part here; the browser saves over its own
        // current preset.
        result = m_presets->saveSound();
        break;
    case StoreCommand::SaveAs:
        // A preset below 0 means a new entry in the given sub-bank. Level Preset with bank 2,
        // sub-bank 0 and preset -1 adds one there; with preset 4 it replaces the fifth preset,
        // after a question that names it.
        if (request.level == StoreLevel::Bank)
            result = m_presets->saveSoundAsNewBank();
        else if (request.level == StoreLevel::SubBank)
            result = m_presets->saveSoundAsNewSubBank(request.bank);
        else if (request.preset < 0)
            result = m_presets->saveSoundAsNewPreset(request.bank, request.subBank);
        else
        {
            m_presets->getPresetName(name, request.preset, request.bank, request.subBank);
            if (!confirm("Save as", std::string("Replace the preset \"") + name +
                                        "\" with the current sound?"))
                return kStoreCommandCancelled;
            result = m_presets->saveSoundOver(request.bank, request.subBank, request.preset);
        }
        break;
    case StoreCommand::New:
        failureTitle = "Unable to create";
        if (request.level == StoreLevel::Bank)
            result = m_presets->createBank();
        else if (request.level == StoreLevel::SubBank)
            result = m_presets->createSubBank(request.bank);
        else
            result = m_presets->createPreset(request.bank, request.subBank);
        break;
    case StoreCommand::Delete:
    {
        // The question is built from the entry's name while the entry still exists. A refusal
        // returns at once, without a failure message and without touching the modified mark.
        failureTitle = "Unable to delete";
        std::string question;
        if (request.level == StoreLevel::Bank)
        {
            m_presets->getBankName(name, request.bank);
            question = std::string("Delete the bank \"") + name + "\" and all its presets?";
        }
        else if (request.level == StoreLevel::SubBank)
        {
            m_presets->getSubBankName(name, request.subBank, request.bank);
            question = std::string("Delete the sub bank \"") + name + "\" and all its presets?";
        }
        else
        {
            m_presets->getPresetName(name, request.preset, request.bank, request.subBank);
            question = std::string("Delete the preset \"") + name + "\"?";
        }
        if (!confirm("Delete", question))
            return kStoreCommandCancelled;
        if (request.level == StoreLevel::Bank)
            result = m_presets->deleteBank(request.bank);
        else if (request.level == StoreLevel::SubBank)
            result = m_presets->deleteSubBank(request.bank, request.subBank);
        else
            result = m_presets->deletePreset(request.bank, request.subBank, request.preset);
        break;
    }
    case StoreCommand::Import:
    case StoreCommand::Export:
    {
        // The future stays valid from the start of the dialog until finishFileCommand takes its
        // path, so a second import or export in that time is turned away and m_fileRequest is not
        // overwritten.
        if (m_chooseFile == nullptr || m_fileChoice.valid())
            return kStoreCommandCancelled; // one dialog at a time
        // Both are copied for the lambda, so the dialog's thread reads no member of this object,
        // which the UI thread may change meanwhile.
        const FileFunction choose = m_chooseFile;
        const bool save = request.command == StoreCommand::Export;
        m_fileRequest = request;
        m_fileChoice = std::async(std::launch::async,
                                  [choose, save]
                                  {
                                      std::string path;
                                      return choose(save, path) ? path : std::string();
                                  });
        // Leaves before the common ending below: nothing has been stored or loaded yet, so there
        // is neither a failure to report nor a mark to clear.
        return kStoreCommandPending;
    }
    }
    if (result == 0)
        notifyUnmodified(); // the sound is stored, or a stored one was loaded
    else
        reportFailure(failureTitle);
    return result;
}

bool TessaphonInterface::finishFileCommand()
{
    // Waiting zero seconds only polls, so idle is never held up by an open dialog. valid() is
    // asked first because waiting on an empty future is not allowed.
    if (!m_fileChoice.valid() ||
        m_fileChoice.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    // get empties the future, so a new dialog may start from here on. An empty path means the user
    // cancelled: nothing is carried out, yet the answer is still true because the command has
    // ended.
    const std::string path = m_fileChoice.get();
    if (!path.empty())
        (void)carryOutFileCommand(m_fileRequest, path);
    return true;
}

int TessaphonInterface::carryOutFileCommand(const StoreRequest& request, const std::string& path)
{
    if (request.command == StoreCommand::Export)
    {
        // The browser takes the level as a number: 0 for a bank, 1 for a sub-bank, 2 for a preset.
        const int level = request.level == StoreLevel::Bank      ? 0
                          : request.level == StoreLevel::SubBank ? 1
                                                                 : 2;
        // Writes a file only: the sound and the bar's modified mark stay as they are.
        const int result = m_presets->exportEntry(level, request.bank, request.subBank,
                                                  request.preset, path.c_str());
        if (result != 0)
            reportFailure("Unable to export");
        return result;
    }
    const int result = m_presets->importFile(path.c_str());
    if (result == 0)
        notifyUnmodified(); // the first sound imported was loaded
    else
        reportFailure("Unable to import");
    return result;
}

void TessaphonInterface::notifyUnmodified()
{
    // The registry of this editor is always the editor's own.
    if (m_gui != nullptr)
        static_cast<OrvexGuiInterface*>(m_gui)->notifyPresetUnmodified();
}
