#include "ValueRanges.h"

#include "ParameterTable.h"
#include "ProgramRecord.h"

#include <algorithm>

namespace
{
// The highest item of the item parameters: NBR_VOIES 0 to 9, MIDI_CHANNEL 0 (every channel) to
// 16, MODE_ZONE 0 to 2.
constexpr float kLastVoiceCountItem = 9.0f;
constexpr float kLastChannelItem = 16.0f;
constexpr float kLastZoneItem = 2.0f;

// A modulation slot's destination lists 32 items and Off (32); the default program writes 38,
// which lies past the list and counts as Off too, so every item below 39 is kept as it is. A
// source lists 12 items and Off (12).
constexpr float kDestinationsEnd = 39.0f;
constexpr float kDefaultDestination = 38.0f;
constexpr float kSourcesEnd = 13.0f;
constexpr float kSourceOff = 12.0f;

constexpr int kFirstTripletSlot = 48;
constexpr int kTripletSlotsEnd = kFirstTripletSlot + 3 * kModulationTriplets;

float itemOrOff(float value, float end, float off)
{
    return value >= 0.0f && value < end ? value : off;
}
} // namespace

float holdToRange(int slot, float value)
{
    if (slot == parameterSlot(Param::NBR_VOIES))
        return std::clamp(value, 0.0f, kLastVoiceCountItem);
    if (slot == parameterSlot(Param::MIDI_CHANNEL))
        return std::clamp(value, 0.0f, kLastChannelItem);
    if (slot == parameterSlot(Param::MODE_ZONE))
        return std::clamp(value, 0.0f, kLastZoneItem);
    if (slot >= kFirstTripletSlot && slot < kTripletSlotsEnd)
    {
        switch (static_cast<TripletField>((slot - kFirstTripletSlot) % 3))
        {
        case TripletField::Destination:
            return itemOrOff(value, kDestinationsEnd, kDefaultDestination);
        case TripletField::Source:
            return itemOrOff(value, kSourcesEnd, kSourceOff);
        case TripletField::Amount:
            break;
        }
    }
    return std::clamp(value, 0.0f, 1.0f);
}
