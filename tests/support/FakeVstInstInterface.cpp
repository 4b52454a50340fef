/*
 * Answers the widgets' calls from plain containers and logs the ones that change something. Each
 * logged call is pushed to calls before its effect, so a test can check both the order of calls
 * and the state they leave. Controller assignments and the learn queue are separate: queued ids
 * reach the controllers map through bindLearnQueueTo.
 */
#include "FakeVstInstInterface.h"

#include <cstring>

namespace
{
// The bounds match the size of parameters. An id outside them, such as -1 or 200, is still logged
// by the setters but stored nowhere, and reads back as 0.
bool inStore(int id)
{
    return id >= 0 && id < 200;
}
} // namespace

void FakeVstInstInterface::setParameter(int32_t id, float value)
{
    calls.push_back({FakeVstCall::setParameter, id, value});
    if (inStore(id))
        parameters[static_cast<size_t>(id)] = value;
}

void FakeVstInstInterface::setParameterAutomated(int32_t id, float value)
{
    calls.push_back({FakeVstCall::setParameterAutomated, id, value});
    if (inStore(id))
        parameters[static_cast<size_t>(id)] = value;
}

float FakeVstInstInterface::getParameter(int32_t id)
{
    return inStore(id) ? parameters[static_cast<size_t>(id)] : 0.0f;
}

void FakeVstInstInterface::playNote(int note, int velocity, int channel)
{
    // The 0.0f fills the unused value field, so that velocity and channel land in a and b.
    calls.push_back({FakeVstCall::playNote, note, 0.0f, velocity, channel});
}

const char* FakeVstInstInterface::getParameterDisplayText(int id)
{
    auto it = displayTexts.find(id);
    // The text is kept in a member so that the pointer outlives this call. The next call for a
    // display text or a long name overwrites it, so a caller that needs two texts at once must
    // copy the first.
    text = it != displayTexts.end() ? it->second : "Parameter " + std::to_string(id);
    return text.c_str();
}

const char* FakeVstInstInterface::getParameterLongName(int id)
{
    auto it = longNames.find(id);
    text = it != longNames.end() ? it->second : "Parameter " + std::to_string(id);
    return text.c_str();
}

void FakeVstInstInterface::assignController(int id, int controller)
{
    calls.push_back({FakeVstCall::assignController, id, 0.0f, controller});
    // A negative controller takes the assignment away, after which getAssignedController answers
    // -1 for the id.
    if (controller < 0)
        controllers.erase(id);
    else
        controllers[id] = controller;
}

int FakeVstInstInterface::getAssignedController(int id)
{
    auto it = controllers.find(id);
    return it != controllers.end() ? it->second : -1;
}

int FakeVstInstInterface::addToLearnQueue(int id)
{
    calls.push_back({FakeVstCall::addToLearnQueue, id});
    // Duplicates are kept: an id queued twice is assigned, and logged, twice when the queue is
    // bound.
    learnQueue.push_back(id);
    return 1;
}

int FakeVstInstInterface::clearLearnQueue()
{
    calls.push_back({FakeVstCall::clearLearnQueue});
    learnQueue.clear();
    return 0;
}

void FakeVstInstInterface::clearMidiMap()
{
    calls.push_back({FakeVstCall::clearMidiMap});
    controllers.clear();
}

void FakeVstInstInterface::clearController(int controller)
{
    calls.push_back({FakeVstCall::clearController, 0, 0.0f, controller});
    // Several ids may share a controller, so the whole map is walked. erase answers the following
    // element, which keeps the iterator valid: with {3: 7, 5: 7, 9: 1}, clearing controller 7
    // leaves {9: 1}.
    for (auto it = controllers.begin(); it != controllers.end();)
        it = it->second == controller ? controllers.erase(it) : std::next(it);
}

bool FakeVstInstInterface::beginEdit(int32_t id)
{
    calls.push_back({FakeVstCall::beginEdit, id});
    return true;
}

bool FakeVstInstInterface::endEdit(int32_t id)
{
    calls.push_back({FakeVstCall::endEdit, id});
    return true;
}

bool FakeVstInstInterface::sizeWindow(int32_t width, int32_t height)
{
    calls.push_back({FakeVstCall::sizeWindow, 0, 0.0f, width, height});
    return true;
}

bool FakeVstInstInterface::getVendorString(char* out)
{
    std::strcpy(out, "Brisvane");
    return true;
}

bool FakeVstInstInterface::getHostVendorString(char* out)
{
    // The host writes at most 64 bytes, terminator included.
    std::strncpy(out, hostVendor.c_str(), 63);
    // strncpy writes no terminator when the name has 63 characters or more, so the last byte is
    // set by hand.
    out[63] = '\0';
    return true;
}

void FakeVstInstInterface::bindLearnQueueTo(int controller)
{
    // Going through assignController logs each binding. The queue is then emptied directly, so no
    // clearLearnQueue call shows up in the log.
    for (int id : learnQueue)
        assignController(id, controller);
    learnQueue.clear();
}
