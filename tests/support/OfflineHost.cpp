/*
 * Loads a plug-in, or takes an entry point from the test program, and drives the resulting AEffect
 * through its function pointers. Calls back from the plug-in reach the right host through the
 * effect's user field, or through gLoadingHost while creation is still under way. Each such call
 * is recorded and then answered from hostAnswers. The dispatch, parameter and processing calls
 * need a successful load or start first, as they use the plug-in pointer unchecked.
 */
#include "OfflineHost.h"

#include "DefaultInstall.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
using EntryPoint = AEffect* (*)(audioMasterCallback);

// The host whose load is under way: a plug-in calls back before it has an AEffect to hand.
thread_local OfflineHost* gLoadingHost = nullptr;
} // namespace

std::string tessaphonModulePath()
{
    if (const char* path = std::getenv("TESSAPHON_MODULE"))
        return path;
    return TESSAPHON_MODULE_PATH;
}

OfflineHost::OfflineHost(HostAnswers answers) : hostAnswers(std::move(answers)) {}

OfflineHost::~OfflineHost()
{
    close();
    // The module stays loaded: a plug-in library may keep process-wide state, as hosts allow.
}

bool OfflineHost::load(const std::string& modulePath, const char* entry)
{
    close();
    lastError.clear();
    useDefaultInstallUnlessSet();
    // RTLD_NOW makes a missing symbol fail here, with a message, and not in the middle of a test.
    // RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
    module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        lastError = dlerror();
        return false;
    }
    auto main = reinterpret_cast<EntryPoint>(dlsym(module, entry));
    if (main == nullptr)
    {
        lastError = std::string("no entry point ") + entry;
        return false;
    }
    return start(main);
}

bool OfflineHost::start(AEffect* (*main)(audioMasterCallback))
{
    // Repeated from load because a test may call start directly; after load it finds nothing to
    // close.
    close();
    lastError.clear();
    useDefaultInstallUnlessSet();
    // Set only around the entry point, when the effect has no user field to lead back here. Being
    // per thread, it lets hosts on different threads load at the same time.
    gLoadingHost = this;
    AEffect* created = main(&OfflineHost::callback);
    gLoadingHost = nullptr;
    if (created == nullptr)
    {
        lastError = "the entry point gave no AEffect";
        return false;
    }
    // The plug-in pointer is set only after this check, so a record with another layout is never
    // called through.
    if (created->magic != kEffectMagic)
    {
        lastError = "the AEffect has the wrong magic";
        return false;
    }
    plugin = created;
    plugin->user = this;
    return true;
}

void OfflineHost::close()
{
    if (plugin != nullptr)
    {
        // A plug-in normally destroys itself on effClose, so the pointer is dropped straight
        // after. That also makes repeated closes do nothing.
        plugin->dispatcher(plugin, effClose, 0, 0, nullptr, 0.0f);
        plugin = nullptr;
    }
}

// Counts over the host's whole life: neither load nor close empties the record, so a test of a
// second plug-in should compare with an earlier count.
int OfflineHost::callsOf(VstInt32 opcode) const
{
    int n = 0;
    for (const HostCall& call : recorded)
        n += call.opcode == opcode ? 1 : 0;
    return n;
}

VstIntPtr OfflineHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    return plugin->dispatcher(plugin, opcode, index, value, ptr, opt);
}

std::string OfflineHost::text(VstInt32 opcode, VstInt32 index)
{
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    // The cleared buffer gives an empty string when the plug-in writes nothing, and this last zero
    // ends a text that filled it.
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

VstIntPtr OfflineHost::canDo(const std::string& capability)
{
    // The dispatcher takes a non-const pointer, so the question is passed as a writable copy with
    // its own terminating zero.
    std::vector<char> question(capability.begin(), capability.end());
    question.push_back(0);
    return dispatch(effCanDo, 0, 0, question.data());
}

void OfflineHost::setParameter(VstInt32 index, float value)
{
    plugin->setParameter(plugin, index, value);
}

float OfflineHost::getParameter(VstInt32 index)
{
    return plugin->getParameter(plugin, index);
}

void OfflineHost::processReplacing(float* left, float* right, VstInt32 frames, const float* inLeft,
                                   const float* inRight)
{
    float* outputs[2] = {left, right};
    float* inputs[2] = {const_cast<float*>(inLeft), const_cast<float*>(inRight)};
    // The left input decides: without it the plug-in gets no input array at all, and a right input
    // given alone is dropped.
    plugin->processReplacing(plugin, inLeft != nullptr ? inputs : nullptr, outputs, frames);
}

// In VST 2 this older call adds to the outputs, so the caller's buffers need defined contents
// beforehand.
void OfflineHost::process(float* left, float* right, VstInt32 frames)
{
    float* outputs[2] = {left, right};
    plugin->process(plugin, nullptr, outputs, frames);
}

StereoBlock OfflineHost::render(int frames, int hostBlock)
{
    StereoBlock out;
    const float unwritten = std::numeric_limits<float>::quiet_NaN();
    out.left.assign(static_cast<std::size_t>(frames), unwritten);
    out.right.assign(static_cast<std::size_t>(frames), unwritten);
    // The last block may be shorter: 1000 frames in blocks of 512 become 512 and 488. hostBlock
    // must be above zero or the loop would not advance.
    for (int done = 0; done < frames; done += hostBlock)
    {
        const int n = std::min(hostBlock, frames - done);
        processReplacing(out.left.data() + done, out.right.data() + done, n);
    }
    return out;
}

VstIntPtr OfflineHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                void* ptr, float opt)
{
    OfflineHost* host = (effect != nullptr && effect->user != nullptr)
                            ? static_cast<OfflineHost*>(effect->user)
                            : gLoadingHost;
    // With neither an effect's user field nor a load on this thread, there is no host to ask and
    // the answer is 0.
    return host != nullptr ? host->answer(opcode, index, value, ptr, opt) : 0;
}

VstIntPtr OfflineHost::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt)
{
    // Recorded before the switch, so calls that get no real answer are counted too. The ptr
    // argument is left out, as its target may not outlive the call.
    recorded.push_back(HostCall{opcode, index, value, opt});
    switch (opcode)
    {
    case audioMasterVersion:
        return hostAnswers.version;
    case audioMasterGetVendorString:
        std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "%s",
                      hostAnswers.vendor.c_str());
        return 1;
    case audioMasterGetProductString:
        std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s",
                      hostAnswers.product.c_str());
        return 1;
    case audioMasterGetTime:
        if (!hostAnswers.timeInfo)
            return 0;
        // Built anew at each request, so changes made through answers() show at the next one, and
        // the sample position stays 0. The record is a member because the plug-in reads it after
        // the callback returns.
        time = VstTimeInfo{};
        time.sampleRate = 44100.0;
        time.tempo = hostAnswers.tempo;
        time.flags = hostAnswers.timeFlags;
        return reinterpret_cast<VstIntPtr>(&time);
    default:
        return 0;
    }
}
