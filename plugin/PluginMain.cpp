// The library's two exports. Hosts look up VSTPluginMain first, older ones "main".

#include "Tessaphon.h"

#define TESSAPHON_EXPORT extern "C" __attribute__((visibility("default")))

TESSAPHON_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    // No exception may cross into the host's frames: a creation that throws gives no instance.
    try
    {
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
