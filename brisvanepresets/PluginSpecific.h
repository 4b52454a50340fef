#pragma once

// PluginSpecific: the product settings. Names the registry key of the install folder, the text
// shown when it is missing, the file type of the open and save dialogs, the store folder, the
// names of the cache and marker files, the path separator and the tag of the cache's first
// chunk. The instrument makes one per instance and fills it; the process-wide preset tree keeps
// a pointer to the settings of the instance that created it, so a PluginSpecific is never
// deleted.
//
// Every getter returns a copy and asserts that its text is set; after a failed assertion (which
// reports and goes on) it returns the empty text.

#include "Assertion.h"

#include <cstdint>
#include <string>

// A four-character code as a 32-bit integer, first character in the high byte: 'Qrvp'.
constexpr int32_t fourCharCode(const char (&code)[5])
{
    return static_cast<int32_t>((uint32_t(uint8_t(code[0])) << 24) |
                                (uint32_t(uint8_t(code[1])) << 16) |
                                (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
}

class PluginSpecific
{
public:
    // The product name is not kept.
    PluginSpecific(const std::string& productName, const std::string& firstChunkName);

    void setInstallInfo(const std::string& registryKeyPath, const std::string& installError);
    void setFileTypes(const std::string& exportExt, const std::string& fileType);
    // Kept for the product's identity; nothing reads them.
    void setFileTypeCodes(int32_t first, int32_t second);
    void setPrefsTag(int32_t tag);

    std::string getWindowsRegistryKeyPath() const
    {
        TESSAPHON_ASSERT(mWindowsRegistryKeyPath != "");
        return mWindowsRegistryKeyPath;
    }
    std::string getInstallError() const
    {
        TESSAPHON_ASSERT(mInstallError != "");
        return mInstallError;
    }
    std::string getExportExt() const
    {
        TESSAPHON_ASSERT(mExportExt != "");
        return mExportExt;
    }
    std::string getFileType() const
    {
        TESSAPHON_ASSERT(mFileType != "");
        return mFileType;
    }
    std::string getSavePath() const
    {
        TESSAPHON_ASSERT(mSavePath != "");
        return mSavePath;
    }
    std::string getSavePathMidiControl() const
    {
        TESSAPHON_ASSERT(mSavePathMidiControl != "");
        return mSavePathMidiControl;
    }
    std::string getSeparator() const
    {
        TESSAPHON_ASSERT(mSeparator != "");
        return mSeparator;
    }
    std::string getTreeFileName() const
    {
        TESSAPHON_ASSERT(mTreeFileName != "");
        return mTreeFileName;
    }
    std::string getSessionFileName() const
    {
        TESSAPHON_ASSERT(mSessionFileName != "");
        return mSessionFileName;
    }
    std::string getRunningFile() const
    {
        TESSAPHON_ASSERT(mRunningFile != "");
        return mRunningFile;
    }
    std::string getModifiedFile() const
    {
        TESSAPHON_ASSERT(mMSF != "");
        return mMSF;
    }
    std::string getFirstChunkName() const
    {
        TESSAPHON_ASSERT(mFirstChunkName != "");
        return mFirstChunkName;
    }

private:
    std::string mWindowsRegistryKeyPath; // key (machine hive) whose "installdir" is the folder
    std::string mInstallError;           // text of the box when the folder cannot be read
    int32_t mFileTypeCodes[3] = {0, 0, 0};
    std::string mExportExt;                                // offered by the open and save dialogs
    std::string mFileType;                                 // type filter of those dialogs
    std::string mSavePath = "save";                        // the store, in the install folder
    std::string mDefaultName = "defaut";                   // nothing reads it
    std::string mSavePathMidiControl = "save/controlMidi"; // the MIDI-learn map
    std::string mSeparator = "/";                          // between the parts of every path
    std::string mTreeFileName = "ptcf.dat";                // the tree cache
    std::string mSessionFileName = "session.dat";          // the clean-shutdown marker
    std::string mRunningFile = "running";                  // prefix of the running markers
    std::string mMSF = "modified";                         // prefix of the reload markers
    std::string mFirstChunkName;                           // tag of the cache's first chunk
    int32_t mPrefsTag = 0;
};
