/*
 * Hands the widgets' calls to the instrument's VstInstInterface and adds a little of its own where
 * the two differ, as for a note off, the shaded state, the host code and the knob mode.
 * getKnobMode builds on getHostId, which fetches and compares the vendor string anew at each call.
 * m_vst is used without a null check.
 */
#include "InstrumentInterface.h"

#include "AEffGUIEditor.h"
#include "plugin/interface/VstInstInterface.h"

#include <cstring>

void InstrumentInterface::setParameter(int id, float value)
{
    m_vst->setParameterAutomated(id, value);
}

void InstrumentInterface::reservedOpA(int a, int b)
{
    m_vst->reservedOpA(a, b);
}

float InstrumentInterface::getParameter(int id)
{
    return m_vst->getParameter(id);
}

void InstrumentInterface::reservedOpB(int a)
{
    m_vst->reservedOpB(a);
}

void InstrumentInterface::getParameterState(int id, float& value, bool& shaded)
{
    shaded = false;
    value = m_vst->getParameter(id);
}

void InstrumentInterface::reservedOpC(int a)
{
    m_vst->reservedOpC(a);
}

void InstrumentInterface::noteOn(int note, int velocity, int delta)
{
    m_vst->playNote(note, velocity, delta);
}

void InstrumentInterface::noteOff(int note, int delta)
{
    // Velocity 0 marks the release, so noteOn with velocity 0 makes the same call.
    m_vst->playNote(note, 0, delta);
}

const char* InstrumentInterface::getParameterLongName(int id)
{
    return m_vst->getParameterLongName(id);
}

const char* InstrumentInterface::getParameterDisplayText(int id)
{
    return m_vst->getParameterDisplayText(id);
}

void InstrumentInterface::sizeWindow(int width, int height)
{
    m_vst->sizeWindow(width, height);
}

bool InstrumentInterface::isMidiAssignable(int id)
{
    return m_vst->isMidiAssignable(id) != 0;
}

int InstrumentInterface::getAssignedController(int id)
{
    return m_vst->getAssignedController(id);
}

void InstrumentInterface::assignController(int id, int controller)
{
    m_vst->assignController(id, controller);
}

void InstrumentInterface::addToLearnQueue(int id)
{
    m_vst->addToLearnQueue(id);
}

void InstrumentInterface::clearLearnQueue(int)
{
    m_vst->clearLearnQueue();
}

int InstrumentInterface::getHostId()
{
    // Each name is compared over its own length with the start of the vendor string.
    static const char* const kVendors[] = {"BrisvaneAudioUnit", "ProTools",         "Image-Line",
                                           "FXpansion Audio",   "DigitalPerformer", "Logic"};
    char vendor[128] = {};
    m_vst->getHostVendorString(vendor);
    // Keeps the comparison inside the buffer even if the vendor string filled all 128 bytes.
    vendor[sizeof(vendor) - 1] = '\0';
    // The place in kVendors plus one is the HostId, so both lists must keep the same order: a
    // vendor string starting with "Image-Line" stops at i = 2 and gives 3, kImageLineHost.
    for (size_t i = 0; i < sizeof(kVendors) / sizeof(kVendors[0]); ++i)
        if (std::strncmp(vendor, kVendors[i], std::strlen(kVendors[i])) == 0)
            return static_cast<int>(i) + 1;
    return kOtherHost;
}

int InstrumentInterface::getKnobMode()
{
    const int host = getHostId();
    // The range covers the named hosts only as long as kBrisvaneAudioUnitHost stays the first of
    // them in HostId and kLogicHost the last.
    if (host >= kBrisvaneAudioUnitHost && host <= kLogicHost)
        return kLinearMode;
    // The class name is needed: a bare getKnobMode() would call this method again without end.
    return static_cast<int>(AEffGUIEditor::getKnobMode());
}

void InstrumentInterface::beginEdit(int id)
{
    // Nothing here pairs the brackets; whoever calls beginEdit has to call endEdit for the same
    // id.
    m_vst->beginEdit(id);
}

void InstrumentInterface::endEdit(int id)
{
    m_vst->endEdit(id);
}
