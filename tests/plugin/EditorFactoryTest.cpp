// The instrument gets its editor from the one creation function: an editor made by another
// factory is the instance's editor, reaches the instance through the interfaces it was handed,
// and hears its notes; a factory that gives nothing fails the creation, and only that one.

#include "InstrumentHarness.h"

#include "interface/EditorFactory.h"
#include "interface/EditorHost.h"
#include "interface/PresetBrowser.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// What the last factory call was handed, and the editor it made.
EditorContext gContext{};
RecordingEditor* gEditor = nullptr;

AEffEditor* recordingFactory(const EditorContext& context)
{
    gContext = context;
    gEditor = new RecordingEditor(context.effect);
    return gEditor;
}

AEffEditor* failingFactory(const EditorContext&)
{
    return nullptr;
}

// Sets a factory for one scope, and brings back the one before.
class FactoryScope
{
public:
    explicit FactoryScope(EditorFactory factory) : previous(setEditorFactory(factory)) {}
    ~FactoryScope() { setEditorFactory(previous); }
    FactoryScope(const FactoryScope&) = delete;
    FactoryScope& operator=(const FactoryScope&) = delete;

private:
    EditorFactory previous;
};
} // namespace

TEST(EditorFactory, TheFactorysEditorIsTheInstancesAndReachesItThroughItsInterfaces)
{
    FactoryScope scope(recordingFactory);
    gEditor = nullptr;
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& instrument = harness.instrument();
    ASSERT_NE(gEditor, nullptr);
    EXPECT_EQ(instrument.getEditor(), gEditor);
    EXPECT_EQ(gContext.effect, &instrument);

    // Through the interfaces alone, as an editor would.
    gContext.instrument->setParameter(26, 0.25f);
    EXPECT_FLOAT_EQ(instrument.getParameter(26), 0.25f);
    gContext.instrument->playNote(64, 100, -1);
    gContext.instrument->playNote(64, 0, -1);
    EXPECT_EQ(gEditor->keysOn, std::vector<int>{64});
    EXPECT_EQ(gEditor->keysOff, std::vector<int>{64});

    char name[PresetBrowser::kTreeNameBytes] = {};
    gContext.presets->getBankName(name, gContext.presets->getBankCount() - 1);
    EXPECT_STREQ(name, "All");
    EXPECT_EQ(gContext.presets->getBankIndex(), instrument.getBankIndex());

    gContext.host->setEditorPage(1);
    EXPECT_EQ(instrument.getEditorPage(), 1);
}

TEST(EditorFactory, NoEditorMeansNoInstanceAndTheNextCreationStartsAfresh)
{
    {
        FactoryScope scope(failingFactory);
        InstrumentHarness failed;
        EXPECT_FALSE(failed.created());
    }
    InstrumentHarness next;
    ASSERT_TRUE(next.created());
    ERect* rect = nullptr;
    ASSERT_TRUE(next.instrument().getEditor()->getRect(&rect));
    EXPECT_EQ(rect->right - rect->left, 1016);
    EXPECT_EQ(rect->bottom - rect->top, 700);
}
