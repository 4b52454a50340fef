// Changes of the preset store made by this process: one transaction each, under the store lock,
// announced to the other processes through their reload markers.

#include "PresetTree.h"

#include "Bank.h"
#include "CCPFileIO.h"
#include "Preset.h"
#include "StoreEditor.h"
#include "SubBank.h"
#include "TreeSnapshot.h"

#include <cstring>

namespace
{
constexpr const char* kChangedElsewhere =
    "The presets were changed by another program meanwhile; they have been read again";

bool sameName(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// Order counts as well as content, since a change addresses entries by index: presets A, B against
// B, A have equal counts but differ at k = 0. Comparing the counts first keeps k valid in both
// sub-banks.
bool sameSubBank(const SubBank& a, const SubBank& b)
{
    if (!sameName(a.getName(), b.getName()) || a.getPresetCount() != b.getPresetCount())
        return false;
    for (int k = 0; k < a.getPresetCount(); ++k)
        if (!sameName(a.getPreset(k)->getName(), b.getPreset(k)->getName()))
            return false;
    return true;
}

bool sameBank(const Bank& a, const Bank& b)
{
    if (!sameName(a.getName(), b.getName()) || a.isUser() != b.isUser() ||
        a.getSubBankCount() != b.getSubBankCount())
        return false;
    for (int j = 0; j < a.getSubBankCount(); ++j)
        if (!sameSubBank(*a.getSubBank(j), *b.getSubBank(j)))
            return false;
    return true;
}
} // namespace

// Compares names, order, counts and the user flag only. A preset whose parameter text alone was
// changed elsewhere still matches.
bool PresetTree::holdsStore(const BankList& scanned) const
{
    const TreeSnapshot& now = current();
    if (now.banks.size() != scanned.size())
        return false;
    for (std::size_t i = 0; i < scanned.size(); ++i)
        if (!sameBank(*now.banks[i], *scanned[i]))
            return false;
    return true;
}

int PresetTree::changeStore(const std::function<bool(StoreEditor&)>& change, std::string& why)
{
    // Held until the banks are replaced, so the snapshot compared below stays the published one
    // until then.
    std::lock_guard<std::recursive_mutex> writing(mWriting);
    if (!mStoreWritable)
    {
        why = "The preset folder is only read here: nothing can be written into it";
        return kErrStoreReadOnly;
    }
    BankList banks;
    int result = kStoreChangeOk;
    {
        // One hold spans the scan, the change, the cache and the reload markers, so no other
        // process can alter the store between the comparison and the write. It ends before
        // replaceBanks, so listeners run without it.
        const StoreLock::Hold hold = mStoreLock.hold();
        BankList scanned;
        (void)scanStore(scanned);
        if (!holdsStore(scanned))
        {
            why = kChangedElsewhere;
            result = kErrStoreChangedElsewhere;
            banks = std::move(scanned);
        }
        else
        {
            StoreEditor editor(mSettings);
            if (!editor.ready())
            {
                why = "The install folder cannot be found";
                return kErrStoreNotChanged;
            }
            if (!change(editor))
            {
                why = editor.reason();
                // Leaves before replaceBanks, so the tree keeps its banks and no listener is told.
                return kErrStoreNotChanged;
            }
            // This second scan fills the still empty banks with the store as changed.
            bool cacheWritten = false;
            (void)rewriteCache(banks, &cacheWritten);
            // Asked even when the cache failed, because the store has changed either way.
            const bool asked = askOthersToReload();
            if (!cacheWritten || !asked)
            {
                why = !cacheWritten ? "The list of presets could not be written"
                                    : "The other programs could not be asked to read the "
                                      "presets again";
                result = kErrStoreNotAnnounced;
            }
        }
    }
    // Also reached after kErrStoreNotAnnounced: the change stands on disk, so the tree must follow
    // it.
    replaceBanks(std::move(banks));
    return result;
}
