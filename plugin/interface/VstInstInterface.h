#pragma once

#include <cstdint>

class PluginSpecific;

// The instrument as its user interface sees it. Widgets reach the instrument only through this;
// the operation order is the interface's table and must not change.
class VstInstInterface
{
public:
    virtual ~VstInstInterface() = default;

    virtual void setParameter(int32_t id, float value) = 0;          // no host automation
    virtual void setParameterAutomated(int32_t id, float value) = 0; // host hears ids below 42
    virtual float getParameter(int32_t id) = 0;
    virtual void reservedOpA(int, int) = 0;
    virtual int reservedOpB(int) = 0;
    virtual void playNote(int note, int velocity, int channel) = 0;
    // Texts live in the instrument and stay valid until the next call of the same operation.
    virtual const char* getParameterDisplayText(int id) = 0;
    virtual const char* getParameterLongName(int id) = 0;
    virtual void assignController(int id, int controller) = 0;
    virtual int getAssignedController(int id) = 0;
    virtual int addToLearnQueue(int id) = 0;
    virtual int clearLearnQueue() = 0;
    virtual void clearMidiMap() = 0;
    virtual void clearController(int controller) = 0;
    virtual int isMidiAssignable(int id) = 0;
    virtual int reservedOpC(int) = 0;
    virtual bool beginEdit(int32_t id) = 0;
    virtual bool endEdit(int32_t id) = 0;
    virtual bool sizeWindow(int32_t width, int32_t height) = 0;
    virtual bool getVendorString(char* text) = 0;     // kVstMaxVendorStrLen bytes
    virtual bool getHostVendorString(char* text) = 0; // kVstMaxVendorStrLen bytes
    virtual PluginSpecific* getPluginSpecific() = 0;
};
