#include "Tessaphon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// What the fake host answers; the callback has no user pointer, so the answers are globals.
struct FakeHost
{
    VstIntPtr version = 2400;
    std::string vendor;
    std::string product;
    bool writesProduct = true;
} gHost;

VstIntPtr fakeHostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return gHost.version;
    case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), gHost.vendor.c_str());
        return 1;
    case audioMasterGetProductString:
        if (!gHost.writesProduct)
            return 0;
        std::strcpy(static_cast<char*>(ptr), gHost.product.c_str());
        return 1;
    default:
        return 0;
    }
}

std::unique_ptr<Tessaphon> makeInstrument()
{
    gHost.version = 2400;
    return std::unique_ptr<Tessaphon>(
        static_cast<Tessaphon*>(createEffectInstance(fakeHostCallback)));
}
} // namespace

TEST(HostIdentification, VendorTestsCompareTheWholeText)
{
    auto instrument = makeInstrument();
    ASSERT_NE(instrument, nullptr);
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
    const Row rows[] = {
        {"FXpansion Audio", FXpansion},   {"Image-Line", ImageLine},
        {"ProTools", ProTools},           {"DigitalPerformer", DigitalPerformer},
        {"BrisvaneAudioUnit", BrisvaneAudioUnit},
        {"ProTools 10", None},            {"Image-Line Software", None},
        {"protools", None},               {"", None},
        {"Logic", None},                  {"FXpansion", None},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "vendor \"" << row.vendor << "\"");
        gHost.vendor = row.vendor;
        EXPECT_EQ(instrument->isHostFXpansion(), row.expected == FXpansion);
        EXPECT_EQ(instrument->isHostImageLine(), row.expected == ImageLine);
        EXPECT_EQ(instrument->isHostProTools(), row.expected == ProTools);
        EXPECT_EQ(instrument->isHostDigitalPerformer(), row.expected == DigitalPerformer);
        EXPECT_EQ(instrument->isHostBrisvaneAudioUnit(), row.expected == BrisvaneAudioUnit);
    }
}

TEST(HostIdentification, LogicIsAPrefixOfTheProductAndAnEmptyProductCounts)
{
    auto instrument = makeInstrument();
    ASSERT_NE(instrument, nullptr);
    struct Row
    {
        const char* product;
        bool writes;
        bool logic;
    };
    const Row rows[] = {{"Logic", true, true},     {"Logic Pro X", true, true},
                        {"", true, true},          {"anything", false, true},
                        {"Logi", true, false},     {"logic", true, false},
                        {"Ardour", true, false},   {" Logic", true, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "product \"" << row.product << "\"");
        gHost.product = row.product;
        gHost.writesProduct = row.writes;
        EXPECT_EQ(instrument->isHostLogic(), row.logic);
    }
    gHost.writesProduct = true;
}

TEST(Creation, NoInstanceWithoutAHostOrAHostVersion)
{
    EXPECT_EQ(createEffectInstance(nullptr), nullptr);
    gHost.version = 0;
    EXPECT_EQ(createEffectInstance(fakeHostCallback), nullptr);
    gHost.version = 2400;
}

TEST(Creation, EditorOriginAndPageAreKeptByTheInstrument)
{
    auto instrument = makeInstrument();
    ASSERT_NE(instrument, nullptr);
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
    VstInstInterface& ui = *instrument;
    EXPECT_TRUE(ui.getVendorString(vendor));
    EXPECT_STREQ(vendor, "Brisvane");
    EXPECT_EQ(instrument->takeOverload(), 0);
    EXPECT_EQ(instrument->takeMidiActivity(), 0);
}
