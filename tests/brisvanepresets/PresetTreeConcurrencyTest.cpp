// One thread replaces the preset tree's banks again and again while others look names and counts
// up, walk the "All" bank and add attributes to its presets: every reader sees one whole
// generation of banks at a time, and nothing is freed under a reader. This binary also runs under
// ThreadSanitizer; under AddressSanitizer a bank freed too early is a use after free.

#include "Bank.h"
#include "PluginSpecific.h"
#include "Preset.h"
#include "PresetStoreFixture.h"
#include "PresetTree.h"
#include "PresetTreeListener.h"
#include "SubBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr auto kRunTime = std::chrono::milliseconds(400);
constexpr int kBanks = 3;
constexpr int kReaders = 3;
// Each generation has the same shape: in the "All" bank, Lead gathers two presets of every bank.
constexpr int kAllLeadPresets = 2 * kBanks;
constexpr int kAllSubBanks = 3; // Lead, Pad0, Pad1

std::string prefix(int generation)
{
    return "g" + std::to_string(generation) + "-";
}

std::vector<std::unique_ptr<Bank>> generationOfBanks(PluginSpecific* settings, int generation)
{
    const std::string g = prefix(generation);
    std::vector<std::unique_ptr<Bank>> banks;
    for (int i = 0; i < kBanks; ++i)
    {
        const std::string b = g + std::to_string(i);
        const StoreBank shape = {b + "-bank",
                                 {{"Lead", {b + "-lead0", b + "-lead1"}},
                                  {"Pad" + std::to_string(i % 2), {b + "-pad"}}}};
        banks.push_back(makeBank(settings, shape));
    }
    return banks;
}

bool startsWith(const char* text, const std::string& start)
{
    return std::strncmp(text, start.c_str(), start.size()) == 0;
}

// What one reader found wrong; a reader that sees a torn tree counts it here.
struct Findings
{
    std::atomic<int> inconsistent{0};
    std::atomic<long> walks{0};
};

// One whole look at the tree through a view: every name of one generation, every "All" preset
// the real one at its origin, its attribute added once whatever other readers add.
void walkOnce(const PresetTree& tree, int reader, Findings& findings)
{
    const PresetTreeView view = tree.view();
    bool consistent = view.getRealBankCount() == kBanks && view.getBankCount() == kBanks + 1;
    const char* first = view.getBankName(0);
    const char* dash = std::strchr(first, '-');
    const std::string g = dash != nullptr ? std::string(first, dash + 1) : "?";
    for (int i = 0; consistent && i < kBanks; ++i)
        consistent = startsWith(view.getBankName(i), g) && view.findBank(view.getBankName(i)) == i;

    const Bank* all = view.getBank(kBanks);
    consistent = consistent && all != nullptr && all->getSubBankCount() == kAllSubBanks &&
                 view.getPresetCount(kBanks, 0) == kAllLeadPresets;
    for (int j = 0; consistent && j < kAllSubBanks; ++j)
    {
        const SubBank* subBank = all->getSubBank(j);
        for (int k = 0; consistent && k < subBank->getPresetCount(); ++k)
        {
            const Preset* preset = subBank->getPreset(k);
            const Bank* origin = view.getBank(preset->getOriginBank());
            const SubBank* originSubBank =
                origin != nullptr ? origin->getSubBank(preset->getOriginSubBank()) : nullptr;
            consistent = startsWith(preset->getName(), g) && originSubBank != nullptr &&
                         originSubBank->getPreset(preset->getOriginIndex()) == preset;
            const std::string seen = "seen=" + std::to_string(reader);
            consistent = consistent && preset->addAttribute(seen.c_str()) == kAttributeOk &&
                         preset->getAttributeCount() == 1 && preset->hasAttribute("seen");
        }
    }
    if (!consistent)
        ++findings.inconsistent;
    ++findings.walks;
}

class PassCounter : public PresetTreeListener
{
public:
    void bankListChanged() override { ++passes; }
    void subBankListChanged() override { ++passes; }
    void presetListChanged() override { ++passes; }
    int passes = 0; // on the replacing thread only
};
} // namespace

TEST(PresetTreeConcurrency, ReadersSeeOneWholeGenerationWhileTheBanksAreReplaced)
{
    PluginSpecific settings("tessaphon", "TESS");
    PresetTree tree(&settings, PresetTree::kInMemory);
    tree.replaceBanks(generationOfBanks(&settings, 0));
    PassCounter listener;
    tree.addListener(&listener);

    std::atomic<bool> stop{false};
    Findings findings;
    std::atomic<long> lookups{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
    {
        readers.emplace_back(
            [&, r]
            {
                while (!stop.load())
                {
                    walkOnce(tree, r, findings);
                    // One-call lookups, each on the tree of its moment.
                    if (tree.getPresetCount(kBanks, 0) != kAllLeadPresets ||
                        tree.getBankName(kBanks) != "All" ||
                        !startsWith(tree.getPresetName(0, 0, 1).c_str(), "g"))
                        ++findings.inconsistent;
                    ++lookups;
                }
            });
    }

    int generation = 0;
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    while (std::chrono::steady_clock::now() < end)
        tree.replaceBanks(generationOfBanks(&settings, ++generation));
    stop = true;
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_EQ(findings.inconsistent.load(), 0);
    EXPECT_GT(generation, 10);
    EXPECT_GT(findings.walks.load(), 10);
    EXPECT_GT(lookups.load(), 10);
    EXPECT_EQ(listener.passes, 3 * generation);
    EXPECT_TRUE(startsWith(tree.getBankName(0).c_str(), prefix(generation)));
}
