// The library's two exports. Hosts look up VSTPluginMain first, older ones "main".

#include "EmbeddedArt.h"
#include "Tessaphon.h"
#include "TessaphonEdit.h"
#include "interface/EditorFactory.h"

#include <mutex>

#define TESSAPHON_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// Once per process, before the first instance: every instance gets the instrument's own editor,
// which draws the embedded art.
void installEditor()
{
    static std::once_flag installed;
    std::call_once(installed,
                   []
                   {
                       installEmbeddedArt();
                       setEditorFactory(createTessaphonEdit);
                   });
}
} // namespace

TESSAPHON_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    // No exception may cross into the host's frames: a creation that throws gives no instance.
    try
    {
        installEditor();
        AudioEffect* effect = createEffectInstance(host);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

// g++ will not define a function named main that returns a pointer, so the same entry carries
// the assembler label "main" under another name.
TESSAPHON_EXPORT AEffect* tessaphonLegacyMain(audioMasterCallback host) __asm__("main");

AEffect* tessaphonLegacyMain(audioMasterCallback host)
{
    return VSTPluginMain(host);
}
