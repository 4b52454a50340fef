/*
 * Walks the real banks of a tree once, keeps each parameter text in a table with the tree's own
 * indexes, and runs the header of each text through a handler that passes its attributes to the
 * preset. Later lookups only index that table. A text that cannot be opened or is too long keeps
 * its place in the table, so the positions of its neighbours still match the tree.
 */
#include "PresetTexts.h"

#include "PresetText.h"
#include "brisvanepresets/Bank.h"
#include "brisvanepresets/CCPFileIO.h"
#include "brisvanepresets/Preset.h"
#include "brisvanepresets/PresetTree.h"
#include "brisvanepresets/SubBank.h"
#include "platform/SafeFile.h"

namespace
{
// Gives a preset the attributes of its text; the values are left for the load.
class AttributeReader : public PresetTextHandler
{
public:
    explicit AttributeReader(const Preset& preset) : preset(preset) {}
    // A refused attribute returns false, which makes the reader take that word as the first key of
    // the body; "@ATTR" lines after it are then no longer attributes.
    bool attribute(const char* text) override { return preset.addAttribute(text) == kAttributeOk; }
    void value(const char*, float) override {}

private:
    const Preset& preset;
};
} // namespace

bool readWholeFile(CCPFileIO& file, std::string& bytes)
{
    bytes.clear();
    char block[4096];
    for (;;)
    {
        // One byte at a time inside the block's reads is the buffered file's business; the
        // last, short block ends the text.
        std::size_t got = 0;
        while (got < sizeof block && file.read(block + got, 1, 1) == 1)
            ++got;
        // Tested before the block is added, so the string never grows past the limit; a file of
        // exactly the limit is still accepted.
        if (bytes.size() + got > platform::kMaxReadFileBytes)
        {
            bytes.clear();
            return false;
        }
        bytes.append(block, got);
        // A file whose size is a multiple of 4096 needs one more pass: that pass reads 0 bytes,
        // adds nothing and ends here.
        if (got < sizeof block)
            return true;
    }
}

std::unique_ptr<PresetTexts> PresetTexts::read(const PresetTree& tree)
{
    auto result = std::make_unique<PresetTexts>();
    const PresetTreeView view = tree.view();
    result->texts.resize(static_cast<std::size_t>(view.getRealBankCount()));
    for (int i = 0; i < view.getRealBankCount(); ++i)
    {
        const Bank* bank = view.getBank(i);
        auto& subBanks = result->texts[static_cast<std::size_t>(i)];
        subBanks.resize(static_cast<std::size_t>(bank->getSubBankCount()));
        for (int j = 0; j < bank->getSubBankCount(); ++j)
        {
            const SubBank* subBank = bank->getSubBank(j);
            auto& presets = subBanks[static_cast<std::size_t>(j)];
            // Each level is sized before references into it are taken, and is not resized
            // afterwards, so those references stay valid through the loops.
            presets.resize(static_cast<std::size_t>(subBank->getPresetCount()));
            for (int k = 0; k < subBank->getPresetCount(); ++k)
            {
                std::unique_ptr<CCPFileIO> file = tree.openPresetParameters(i, j, k);
                Text& text = presets[static_cast<std::size_t>(k)];
                text.opened = file != nullptr && readWholeFile(*file, text.bytes);
                // Closed on both outcomes, since a refused text also leaves an open file behind.
                if (file != nullptr)
                    (void)file->close();
                if (!text.opened)
                {
                    ++result->missing;
                    continue;
                }
                // Reached only with a complete text, so a refused one gives its preset no
                // attributes.
                AttributeReader attributes(*subBank->getPreset(k));
                readPresetText(text.bytes.data(), text.bytes.size(), attributes);
            }
        }
    }
    return result;
}

// The pointer refers to a string owned by this object and must not outlive it. A text that opened
// but is empty gives a pointer to an empty string, not null.
const std::string* PresetTexts::find(int bank, int subBank, int preset) const
{
    if (bank < 0 || static_cast<std::size_t>(bank) >= texts.size())
        return nullptr;
    const auto& subBanks = texts[static_cast<std::size_t>(bank)];
    if (subBank < 0 || static_cast<std::size_t>(subBank) >= subBanks.size())
        return nullptr;
    const auto& presets = subBanks[static_cast<std::size_t>(subBank)];
    if (preset < 0 || static_cast<std::size_t>(preset) >= presets.size())
        return nullptr;
    const Text& text = presets[static_cast<std::size_t>(preset)];
    return text.opened ? &text.bytes : nullptr;
}
