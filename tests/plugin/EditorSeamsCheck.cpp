// Build check: an editor made only of the seams the instrument offers its editor. This file is
// compiled with the seam targets alone (tessaphon_plugin_interface, tessaphon_parameters), so
// it fails to build as soon as an editor would need the engine: no engine header is on its
// include path, and the program links without the engine's library.

#include "AEffEditor.h"
#include "interface/EditorFactory.h"
#include "interface/EditorHost.h"
#include "interface/ITessaphonEdit.h"
#include "interface/ParameterListener.h"
#include "interface/PresetBrowser.h"
#include "interface/VstInstInterface.h"
#include "parameters/DisplayTexts.h"
#include "parameters/ParameterTable.h"
#include "parameters/ProgramRecord.h"
#include "parameters/ValueCurves.h"

#include <cstdio>

#if __has_include("SynthEngine.h") || __has_include("EngineMessage.h")
#error "an editor sees no engine header"
#endif

namespace
{
// Reaches the instrument through every seam once, as the editor's panels and bar will.
class SeamEditor : public AEffEditor, public ITessaphonEdit, public ParameterListener
{
public:
    explicit SeamEditor(const EditorContext& context) : AEffEditor(context.effect), context(context)
    {
    }

    bool getRect(ERect** rect) override
    {
        *rect = &bounds;
        return true;
    }
    void keyOn(int) override {}
    void keyOff(int) override {}
    void presetSelectionChanged() override
    {
        char name[PresetBrowser::kTreeNameBytes];
        context.presets->getPresetName(name, context.presets->getPresetIndex(), -1, -1);
    }
    void setParameter(int32_t id, float) override
    {
        const ParameterInfo* row = findParameter(id);
        if (row != nullptr && row->longName[0] != 0)
            (void)context.instrument->getParameterDisplayText(id);
        if (context.host->isHostLogic())
            context.host->setEditorPage(1);
    }

private:
    EditorContext context;
    ERect bounds{0, 0, 700, 1016};
};

AEffEditor* createSeamEditor(const EditorContext& context)
{
    return new SeamEditor(context);
}
} // namespace

int main()
{
    // The parameter vocabulary works on its own, as the editor's value pop-ups use it.
    ProgramRecord program{};
    char text[64];
    formatDisplayText(program, Param::CUT_OFF, text, sizeof text);
    EditorFactory factory = createSeamEditor;
    AEffEditor* editor = factory({nullptr, nullptr, nullptr, nullptr});
    ERect* rect = nullptr;
    const bool sized = editor->getRect(&rect) && rect->right == 1016;
    delete editor;
    std::printf("cut-off %s, editor %s\n", text, sized ? "sized" : "unsized");
    return sized && text[0] != 0 ? 0 : 1;
}
