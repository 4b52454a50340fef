#pragma once

// OfflineHost: a small VST 2.4 host for tests. It loads a plug-in module with dlopen, creates
// the plug-in through its entry point with its own host callback, and drives the AEffect the way
// a Linux host would: dispatcher calls, parameter calls, MIDI events and processing in host
// blocks of any size, without a sound card.
//
//     OfflineHost host;                            // answers like a VST 2.4 host
//     ASSERT_TRUE(host.load(tessaphonModulePath())); // creates one instance
//     host.setParameter(104, 1.0f);
//     StereoBlock out = host.render(4096, 512);    // 4096 frames in host blocks of 512
//
// The callback's answers are set before load (HostAnswers); every call the plug-in makes is
// recorded (calls()). The destructor closes the plug-in with effClose.

#include "VstInterface.h"

#include <string>
#include <vector>

// What the host answers to the plug-in's questions.
struct HostAnswers
{
    VstIntPtr version = 2400; // audioMasterVersion; 0 makes a plug-in refuse to start
    std::string vendor = "Tessaphon test host";
    std::string product = "offline host";
    bool timeInfo = false; // answer audioMasterGetTime with a record
    double tempo = 120.0;
    VstInt32 timeFlags = kVstTempoValid;
};

// One call of the plug-in to the host callback.
struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

struct StereoBlock
{
    std::vector<float> left;
    std::vector<float> right;
};

// The path of the tessaphon.so this build made (or $TESSAPHON_MODULE when set).
std::string tessaphonModulePath();

class OfflineHost
{
public:
    explicit OfflineHost(HostAnswers answers = {});
    ~OfflineHost();
    OfflineHost(const OfflineHost&) = delete;
    OfflineHost& operator=(const OfflineHost&) = delete;

    // Loads the module and calls `entry` ("VSTPluginMain" or "main"); true when it gave an
    // AEffect with the right magic. On failure error() says why.
    bool load(const std::string& modulePath, const char* entry = "VSTPluginMain");
    // The same with an entry point linked into the test program.
    bool start(AEffect* (*entry)(audioMasterCallback));
    const std::string& error() const { return lastError; }

    AEffect* effect() const { return plugin; }
    HostAnswers& answers() { return hostAnswers; }
    const std::vector<HostCall>& calls() const { return recorded; }
    int callsOf(VstInt32 opcode) const;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // A dispatcher query that writes text into a cleared buffer.
    std::string text(VstInt32 opcode, VstInt32 index = 0);
    VstIntPtr canDo(const std::string& capability);

    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);

    // One processing call; null buffers are passed as null.
    void processReplacing(float* left, float* right, VstInt32 frames, const float* inLeft = nullptr,
                          const float* inRight = nullptr);
    void process(float* left, float* right, VstInt32 frames);

    // `frames` frames through processReplacing in host blocks of `hostBlock`; the buffers are
    // filled with NaN first, so a frame the plug-in leaves unwritten shows.
    StereoBlock render(int frames, int hostBlock);

    // Sends effClose; the host holds no plug-in afterwards.
    void close();

private:
    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt);
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    HostAnswers hostAnswers;
    void* module = nullptr;
    AEffect* plugin = nullptr;
    VstTimeInfo time{};
    std::vector<HostCall> recorded;
    std::string lastError;
};
