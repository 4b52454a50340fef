/*
 * Stores the product's settings as plain copies, without checking them. The setters are to run
 * before the matching getters, which assert that their text is not empty.
 */
#include "PluginSpecific.h"

PluginSpecific::PluginSpecific(const std::string&, const std::string& firstChunkName)
    : mFirstChunkName(firstChunkName)
{
}

void PluginSpecific::setInstallInfo(const std::string& registryKeyPath,
                                    const std::string& installError)
{
    mWindowsRegistryKeyPath = registryKeyPath;
    mInstallError = installError;
}

void PluginSpecific::setFileTypes(const std::string& exportExt, const std::string& fileType)
{
    mExportExt = exportExt;
    mFileType = fileType;
}

void PluginSpecific::setFileTypeCodes(int32_t first, int32_t second)
{
    mFileTypeCodes[0] = first;
    mFileTypeCodes[1] = second;
    // The third code has no parameter and is put back to 0 at each call.
    mFileTypeCodes[2] = 0;
}

void PluginSpecific::setPrefsTag(int32_t tag)
{
    mPrefsTag = tag;
}
