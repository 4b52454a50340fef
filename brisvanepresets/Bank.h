#pragma once

// Bank: one bank of the preset tree (store folder P<number>), owning its sub-banks; a user bank
// or a factory bank. The aggregated "All" bank is a Bank too, whose sub-banks list the presets
// of the real ones.
//
// Built before it joins a tree and never changed afterwards: once in a tree, any thread may read
// it.

#include <memory>
#include <string>
#include <vector>

class PluginSpecific;
class SubBank;

class Bank
{
public:
    explicit Bank(PluginSpecific* settings);
    ~Bank(); // with its sub-banks, also those it forgot
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;

    // kErrNameRefused (the name unchanged) for null or more than kMaxNameLength characters.
    [[nodiscard]] int setName(const char* name);
    void setUser(bool isUser) { mIsUser = isUser; }
    // Appends subBank, which the bank then owns, at index getSubBankCount(); nothing for null.
    // With writeToDisk also creates its folder in bankFolder.
    void addSubBank(std::unique_ptr<SubBank> subBank, const std::string& bankFolder,
                    bool writeToDisk);
    // Empties the list; the sub-banks it held stay valid until the bank goes.
    void forgetSubBanks();
    // Creates the folder B<j> in bankFolder with the name file holding name: 0, or the code of
    // the file access that failed.
    [[nodiscard]] int createSubBankFolder(const std::string& name, const std::string& bankFolder,
                                          int j);

    const char* getName() const { return mName.c_str(); }
    // Position in the tree's bank list; -1 until it is added to a tree.
    int getIndex() const { return mIndex; }
    bool isUser() const { return mIsUser; }
    int getSubBankCount() const { return static_cast<int>(mSubBanks.size()); }
    // Null outside the list.
    const SubBank* getSubBank(int j) const;
    // The first sub-bank of exactly that name; -1 when none.
    int findSubBank(const char* name) const;

private:
    friend class PresetTree; // sets the index, builds the "All" bank

    std::vector<SubBank*> mSubBanks;                      // in order
    std::vector<std::unique_ptr<SubBank>> mOwnedSubBanks; // every one ever added
    int mIndex = -1;
    bool mIsUser = true;
    PluginSpecific* mSettings; // owned by the instrument that created the tree
    std::string mName;
};
