/*
 * Runs the linked instrument and its editor inside an offline host: the constructor starts the
 * host with the entry point below, and opening, idling, closing and measuring the editor go
 * through the host's dispatcher.
 */
#include "HostedEditor.h"

#include "EmbeddedArt.h"
#include "interface/EditorFactory.h"

#include <utility>

AEffect* linkedTessaphonMain(audioMasterCallback host)
{
    installEmbeddedArt();
    setEditorFactory(createTessaphonEdit);
    AudioEffect* effect = createEffectInstance(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

HostedEditor::HostedEditor(HostAnswers answers) : host(std::move(answers))
{
    host.start(linkedTessaphonMain);
}

Tessaphon& HostedEditor::instrument()
{
    // The void pointer goes back to AudioEffect first, the type the plug-in base class stores
    // there; created() must hold before this call.
    return *static_cast<Tessaphon*>(static_cast<AudioEffect*>(host.effect()->object));
}

TessaphonEdit& HostedEditor::editor()
{
    return *dynamic_cast<TessaphonEdit*>(instrument().getEditor());
}

bool HostedEditor::open(void* window)
{
    return host.dispatch(effEditOpen, 0, 0, window) == 1;
}

void HostedEditor::idle(int times)
{
    for (int i = 0; i < times; ++i)
        host.dispatch(effEditIdle);
}

void HostedEditor::close()
{
    host.dispatch(effEditClose);
}

ERect HostedEditor::rect()
{
    ERect* given = nullptr;
    host.dispatch(effEditGetRect, 0, 0, &given);
    return given != nullptr ? *given : ERect{};
}
