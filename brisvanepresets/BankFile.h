#pragma once

// The ".tessbank" file: a bank, a sub-bank or one preset with their names and parameter texts,
// as one user sends them to another. A file is text a person can read:
//
//     TESSBANK 1                 the magic word and the version
//     BANK 2 Pads                a bank: its sub-bank count and its name (a bank file only)
//     SUBBANK 1 Warm             a sub-bank: its preset count and its name
//     PRESET 1234 Soft           a preset: the byte count of its parameter text and its name,
//     <1234 bytes>               then the text itself and one line end
//     SUBBANK 3 Cold             ... the next sub-bank of the bank
//     END                        the end of the file; nothing may follow it
//
// A sub-bank file starts at SUBBANK, a preset file at PRESET. Lines end with "\n"; a name is the
// rest of its line. The reader trusts nothing: every count and length is bounded, any fault
// refuses the whole file with the reason, and a name that is not a valid preset bar name comes
// back empty, for the importer to replace with a default. Nothing of the file is ever a path.

#include <cstddef>
#include <string>
#include <vector>

constexpr const char* kBankFileMagic = "TESSBANK";
constexpr int kBankFileVersion = 1;
constexpr const char* kBankFileExtension = ".tessbank";
// The largest file read; a larger one is refused before it is read.
constexpr std::size_t kMaxBankFileBytes = 16u << 20;
// The largest parameter text a preset of the file may hold.
constexpr std::size_t kMaxBankFileTextBytes = 1u << 20;
// The most sub-banks of a bank and presets of a sub-bank.
constexpr int kMaxBankFileEntries = 1024;

enum class BankFileLevel
{
    Bank,
    SubBank,
    Preset
};

struct BankFilePreset
{
    std::string name;
    std::string text;
};

struct BankFileSubBank
{
    std::string name;
    std::vector<BankFilePreset> presets;
};

// A bank file fills bankName and subBanks; a sub-bank file one sub-bank; a preset file one
// sub-bank (without a name) of one preset.
struct BankFile
{
    BankFileLevel level = BankFileLevel::Preset;
    std::string bankName;
    std::vector<BankFileSubBank> subBanks;
};

// The preset bar's name rule: 1 to 31 letters, digits and "_()+-.&", and not only dots.
bool isBankFileName(const std::string& name);

std::string writeBankFile(const BankFile& file);
// False, with why naming the fault, when bytes are no valid file; out is then empty.
bool readBankFile(const std::string& bytes, BankFile& out, std::string& why);
