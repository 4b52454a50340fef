#pragma once

// PresetTreeView: the preset tree as it stands when the view is taken, for as long as the view
// lives. Every bank, sub-bank, preset and name reached through it stays valid and unchanged
// until the view goes, also when the tree is replaced meanwhile; the replaced banks are freed
// only after every view that could reach them is gone.
//
//     const PresetTreeView tree = presetTree.view();            // any thread, the audio one too
//     if (const Bank* all = tree.getBank(tree.getRealBankCount()))
//         if (const SubBank* subBank = all->getSubBank(1))
//             if (const Preset* preset = subBank->getPreset(69))
//                 origin = preset->getOriginBank();
//
// Taking, reading and dropping a view allocates nothing, takes no lock and never waits. Keep
// views short: a replacement of the tree waits for them. A thread must not change the tree
// while it holds a view of it.
//
// Lookups answer a missing element with a fixed answer and never fail otherwise. The "All" bank
// sits after the real banks, at index getRealBankCount().

class Bank;
class ReadGate;
struct TreeSnapshot;

class PresetTreeView
{
public:
    ~PresetTreeView();
    PresetTreeView(const PresetTreeView&) = delete;
    PresetTreeView& operator=(const PresetTreeView&) = delete;

    int getRealBankCount() const;
    // The real banks and the "All" bank.
    int getBankCount() const { return getRealBankCount() + 1; }
    // Real bank i, the "All" bank for getRealBankCount(), null otherwise.
    const Bank* getBank(int i) const;
    // The first real bank of exactly that name; -1 when none. The "All" bank is not searched.
    int findBank(const char* name) const;
    // False for the "All" bank and a missing bank.
    bool isUserBank(int i) const;
    // "All" for the "All" bank; "Error" for a missing bank.
    const char* getBankName(int i) const;
    // Of the "All" bank too; "Error" when the bank or the sub-bank is missing.
    const char* getSubBankName(int i, int j) const;
    // "Error" when the bank, the sub-bank or the preset is missing.
    const char* getPresetName(int i, int j, int k) const;
    // 0 for a missing bank.
    int getSubBankCount(int i) const;
    // For the "All" bank 0 when the sub-bank is missing; for a missing real bank or sub-bank -1.
    int getPresetCount(int i, int j) const;

private:
    friend class PresetTree;
    PresetTreeView(const ReadGate& gate, int side, const TreeSnapshot& snapshot)
        : mGate(gate), mSide(side), mSnapshot(snapshot)
    {
    }

    const ReadGate& mGate;
    const int mSide;
    const TreeSnapshot& mSnapshot;
};
