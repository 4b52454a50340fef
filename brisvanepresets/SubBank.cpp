/*
 * Builds a sub-bank's preset list and looks presets up by position or name. Owned and referenced
 * presets stand side by side in mPresets, so lookups treat them alike; mOwnedPresets only keeps
 * the owned ones alive.
 */
#include "SubBank.h"

#include "Preset.h"
#include "PresetNames.h"
#include "PresetStore.h"

SubBank::SubBank(PluginSpecific* settings) : mSettings(settings), mName("SubBank?") {}

SubBank::~SubBank() = default;

int SubBank::setName(const char* name)
{
    return assignName(mName, name);
}

void SubBank::addPreset(std::unique_ptr<Preset> preset, const std::string& bankFolder,
                        int subBankIndex, bool writeToDisk)
{
    if (preset == nullptr)
        return;
    // Read before the append, so the third preset gets index 2, which also numbers its folder.
    preset->mIndex = getPresetCount();
    mPresets.push_back(preset.get());
    if (writeToDisk)
        (void)createPresetFolder(preset->getName(), bankFolder, subBankIndex, preset->mIndex);
    // Moved last because preset is still used above; the Preset itself stays put, so the listed
    // pointer remains valid.
    mOwnedPresets.push_back(std::move(preset));
}

void SubBank::addPresetReference(Preset* preset)
{
    if (preset != nullptr)
        mPresets.push_back(preset);
}

int SubBank::createPresetFolder(const std::string& name, const std::string& bankFolder, int j,
                                int k)
{
    return createStoreFolder(mSettings, subBankFolderPath(mSettings, bankFolder, j),
                             StoreLevel::Preset, k, name);
}

const Preset* SubBank::getPreset(int k) const
{
    return k >= 0 && k < getPresetCount() ? mPresets[k] : nullptr;
}

int SubBank::findPreset(const char* name) const
{
    return findByName(mPresets, name);
}
