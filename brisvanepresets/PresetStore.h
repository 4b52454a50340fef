#pragma once

// The preset store: the folders under the install folder that hold the presets. Folder numbers
// give the order of banks, sub-banks and presets, a small name file in each folder its name:
//
//     save/                               the store folder (the settings' save path)
//     save/controlMidi                    the MIDI-learn map: the one file directly in the store
//     save/P<i>/NomPreset                 bank i: its name; FACTORY as second word: factory bank
//     save/P<i>/B<j>/NomBanque            sub-bank j of bank i: its name
//     save/P<i>/B<j>/I<k>/NomInstrument   preset k of that sub-bank: its name
//     save/P<i>/B<j>/I<k>/Parametres      its parameter text
//     save/P<i>/B<j>/I<k>/Patch...        kept beside the preset (any letter case)
//
// Numbers are decimal without leading zeros, parts joined with the settings' separator, and
// paths relative to the install folder. Only numbers ever enter a path, never a name.
//
// An element exists exactly when its name file opens for reading; counting tries 0, 1, 2, ...
// and stops at the first index that does not exist, so a gap hides every later folder of its
// level, and so does a folder without its name file. Names are single words: the first word of
// the name file; the rest of the file is ignored (after the second word, for a bank).
//
// Every operation makes its own file object and deletes it before it returns. Any thread; none
// of it belongs on the audio thread (each opens files and reads the registry).

#include "PresetNames.h"

#include <cstddef>
#include <string>

class PluginSpecific;

constexpr const char* kBankLetter = "P";
constexpr const char* kSubBankLetter = "B";
constexpr const char* kPresetLetter = "I";
constexpr const char* kBankNameFile = "NomPreset";
constexpr const char* kSubBankNameFile = "NomBanque";
constexpr const char* kPresetNameFile = "NomInstrument";
constexpr const char* kParametersFile = "Parametres";
constexpr const char* kFactoryMark = "FACTORY";
// What the sanitiser writes into a name file it has to create.
constexpr const char* kDefaultBankName = "Default_Bank";
constexpr const char* kDefaultSubBankName = "Default_SubBank";
constexpr const char* kDefaultPresetName = "Default_Preset";

// Room for a name word and one byte more: a word too long for a name is cut, but stays too long,
// and is refused as a whole.
constexpr std::size_t kNameWordBytes = kMaxNameLength + 2;

enum class StoreLevel
{
    Bank,
    SubBank,
    Preset,
};

// save/P<i>, <bankFolder>/B<j>, <bankFolder>/B<j>/I<k> and the parameter text in the latter.
std::string bankFolderPath(PluginSpecific* settings, int i);
std::string subBankFolderPath(PluginSpecific* settings, const std::string& bankFolder, int j);
std::string presetFolderPath(PluginSpecific* settings, const std::string& bankFolder, int j, int k);
std::string presetParametersPath(PluginSpecific* settings, const std::string& bankFolder, int j,
                                 int k);

// 0 when the element's name file opens for reading, else the open's code (kErrOpenFailed, or
// kErrInstallFolderMissing after the install error box).
int bankFolderExists(PluginSpecific* settings, int i);
int subBankFolderExists(PluginSpecific* settings, const std::string& bankFolder, int j);
int presetFolderExists(PluginSpecific* settings, const std::string& bankFolder, int j, int k);

// The first index that does not exist.
int countBankFolders(PluginSpecific* settings);
int countSubBankFolders(PluginSpecific* settings, const std::string& bankFolder);
int countPresetFolders(PluginSpecific* settings, const std::string& bankFolder, int j);

// The first word of the element's name file into name, empty when the file holds none, cut to
// kNameWordBytes - 1 bytes: 0, or the code of the open that failed. A bank is a factory bank
// when the second word of its name file is exactly FACTORY; with any other second word, or
// none, it is a user bank (a name file holding only FACTORY names a user bank FACTORY).
int readBankName(PluginSpecific* settings, int i, std::string& name, bool& factory);
int readSubBankName(PluginSpecific* settings, const std::string& bankFolder, int j,
                    std::string& name);
int readPresetName(PluginSpecific* settings, const std::string& bankFolder, int j, int k,
                   std::string& name);

// Creates the folder of element number in parentFolder (the store folder for a bank, a bank
// folder for a sub-bank, a sub-bank folder for a preset) and its name file holding exactly the
// characters of name; a preset also gets an empty parameter text. An existing folder is used as
// it is, and its files replaced. 0, or the code of the file access that failed:
// kErrInstallFolderMissing, kErrOpenFailed when a file cannot be created, kErrShortWrite.
int createStoreFolder(PluginSpecific* settings, const std::string& parentFolder, StoreLevel level,
                      int number, const std::string& name);
