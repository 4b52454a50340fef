#pragma once

// The instrument as the widgets see it, for tests of the toolkit: a store of 200 parameters, a
// log of the calls that change something, a settable host vendor string, a set of ids that MIDI
// controllers may be assigned to, canned long names and display texts, and a learn queue that a
// test binds to a controller as an incoming controller message would. UI thread only.
//
//     FakeVstInstInterface instrument;
//     InstrumentInterface interface(&instrument);
//     interface.beginEdit(4);
//     EXPECT_EQ(instrument.calls[0], (FakeVstInstInterface::Call{FakeVstCall::beginEdit, 4}));

#include "plugin/interface/VstInstInterface.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

enum class FakeVstCall
{
    setParameter,
    setParameterAutomated,
    reservedOpA,
    playNote,
    assignController,
    addToLearnQueue,
    clearLearnQueue,
    clearMidiMap,
    clearController,
    beginEdit,
    endEdit,
    sizeWindow
};

class FakeVstInstInterface : public VstInstInterface
{
public:
    // a and b: the call's further integer arguments (velocity and channel, the controller, a
    // size); value: a parameter value.
    struct Call
    {
        FakeVstCall kind;
        int id = 0;
        float value = 0.0f;
        int a = 0;
        int b = 0;
        bool operator==(const Call& o) const
        {
            return kind == o.kind && id == o.id && value == o.value && a == o.a && b == o.b;
        }
    };

    void setParameter(int32_t id, float value) override;
    void setParameterAutomated(int32_t id, float value) override;
    float getParameter(int32_t id) override;
    void reservedOpA(int a, int b) override
    {
        calls.push_back({FakeVstCall::reservedOpA, 0, 0, a, b});
    }
    int reservedOpB(int) override { return 0; }
    void playNote(int note, int velocity, int channel) override;
    // "Parameter <id>" unless set in displayTexts or longNames.
    const char* getParameterDisplayText(int id) override;
    const char* getParameterLongName(int id) override;
    void assignController(int id, int controller) override;
    int getAssignedController(int id) override;
    int addToLearnQueue(int id) override;
    int clearLearnQueue() override;
    void clearMidiMap() override;
    void clearController(int controller) override;
    int isMidiAssignable(int id) override { return assignable.count(id) != 0 ? 1 : 0; }
    int reservedOpC(int) override { return 0; }
    bool beginEdit(int32_t id) override;
    bool endEdit(int32_t id) override;
    bool sizeWindow(int32_t width, int32_t height) override;
    bool getVendorString(char* text) override;
    bool getHostVendorString(char* text) override;
    PluginSpecific* getPluginSpecific() override { return nullptr; }

    // A controller message arriving while learning: every queued id is assigned to it, in
    // queue order, and the queue empties.
    void bindLearnQueueTo(int controller);

    std::array<float, 200> parameters{};
    std::vector<Call> calls;
    std::string hostVendor;
    std::set<int> assignable;
    std::map<int, std::string> longNames;
    std::map<int, std::string> displayTexts;
    std::vector<int> learnQueue;
    std::map<int, int> controllers; // id -> controller

private:
    std::string text; // the one buffer the texts are handed out of
};
