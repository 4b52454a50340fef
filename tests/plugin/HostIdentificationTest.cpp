/*
 * Checks how the instrument recognises its host from the vendor and product texts the host gives,
 * when creation yields no instance, and what editor state a fresh instrument holds. The
 * recognition tests keep one instrument and rewrite the scripted host's answers between rows, so a
 * query has to follow the host's present answer and not one remembered from creation. The refusal
 * test bypasses the harness and calls the creation function directly with a bad host callback.
 */
#include "InstrumentHarness.h"

#include <gtest/gtest.h>

namespace
{
// Answers 0 to whatever it is asked, the version request included, and creation treats that as
// having no host.
VstIntPtr hostWithoutVersion(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}
} // namespace

TEST(HostIdentification, VendorTestsCompareTheWholeText)
{
    InstrumentHarness harness;
    Tessaphon* instrument = &harness.instrument();
    // A row names at most one host, so the five checks in the loop also prove that the other
    // queries say no; None requires all five to be false.
    enum Host
    {
        None,
        FXpansion,
        ImageLine,
        ProTools,
        DigitalPerformer,
        BrisvaneAudioUnit
    };
    struct Row
    {
        const char* vendor;
        Host expected;
    };
    // The near misses differ by added text ("ProTools 10"), by case ("protools") and by missing
    // text ("FXpansion"). "Logic" matches nothing here because that host is recognised by its
    // product.
    const Row rows[] = {
        {"FXpansion Audio", FXpansion},
        {"Image-Line", ImageLine},
        {"ProTools", ProTools},
        {"DigitalPerformer", DigitalPerformer},
        {"BrisvaneAudioUnit", BrisvaneAudioUnit},
        {"ProTools 10", None},
        {"Image-Line Software", None},
        {"protools", None},
        {"", None},
        {"Logic", None},
        {"FXpansion", None},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "vendor \"" << row.vendor << "\"");
        harness.host().vendor = row.vendor;
        EXPECT_EQ(instrument->isHostFXpansion(), row.expected == FXpansion);
        EXPECT_EQ(instrument->isHostImageLine(), row.expected == ImageLine);
        EXPECT_EQ(instrument->isHostProTools(), row.expected == ProTools);
        EXPECT_EQ(instrument->isHostDigitalPerformer(), row.expected == DigitalPerformer);
        EXPECT_EQ(instrument->isHostBrisvaneAudioUnit(), row.expected == BrisvaneAudioUnit);
    }
}

TEST(HostIdentification, LogicIsAPrefixOfTheProductAndAnEmptyProductCounts)
{
    InstrumentHarness harness;
    Tessaphon* instrument = &harness.instrument();
    struct Row
    {
        const char* product;
        // False makes the host leave the product buffer unwritten; the row with "anything" then
        // counts as an empty product and so as Logic.
        bool writes;
        bool logic;
    };
    const Row rows[] = {{"Logic", true, true},   {"Logic Pro X", true, true},
                        {"", true, true},        {"anything", false, true},
                        {"Logi", true, false},   {"logic", true, false},
                        {"Ardour", true, false}, {" Logic", true, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "product \"" << row.product << "\"");
        harness.host().product = row.product;
        harness.host().writesProduct = row.writes;
        EXPECT_EQ(instrument->isHostLogic(), row.logic);
    }
}

TEST(Creation, NoInstanceWithoutAHostOrAHostVersion)
{
    EXPECT_EQ(createEffectInstance(nullptr), nullptr);
    EXPECT_EQ(createEffectInstance(hostWithoutVersion), nullptr);
}

TEST(Creation, EditorOriginAndPageAreKeptByTheInstrument)
{
    InstrumentHarness harness;
    Tessaphon* instrument = &harness.instrument();
    // Starting at -1 shows that the zeros below were written by the call.
    int x = -1, y = -1;
    instrument->getEditorOrigin(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(instrument->setEditorOrigin(12, 34));
    instrument->getEditorOrigin(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);

    EXPECT_EQ(instrument->getEditorPage(), 0);
    instrument->setEditorPage(1);
    EXPECT_EQ(instrument->getEditorPage(), 1);

    char vendor[kVstMaxVendorStrLen] = {};
    // The vendor text is asked for through the interface type, as code that holds only a
    // VstInstInterface would do.
    VstInstInterface& ui = *instrument;
    EXPECT_TRUE(ui.getVendorString(vendor));
    EXPECT_STREQ(vendor, "Brisvane");
    EXPECT_EQ(instrument->takeOverload(), 0);
    EXPECT_EQ(instrument->takeMidiActivity(), 0);
}
