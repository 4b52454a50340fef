/*
 * Holds what the MIDI forms share: packing bytes into one integer, opening and closing the list of
 * ports, and passing messages to the callback across threads. It also picks the form for the
 * machine.
 */
#include "Midi.h"

#include "AlsaMidi.h"
#include "JackMidi.h"
#include "MessageBox.h"

#include <unistd.h>

#include <chrono>

int packShortMessage(const unsigned char* bytes, std::size_t count)
{
    // Running status is not handled: the first byte must be a status. Bytes 90 3C 64 (hex) pack to
    // 0x643C90.
    if (count == 0 || (bytes[0] & 0x80) == 0 || bytes[0] == 0xF0 || count > 3)
        return 0;
    int message = bytes[0];
    for (std::size_t i = 1; i < count; ++i)
        message |= int(bytes[i] & 0x7F) << (8 * i);
    return message;
}

Midi::~Midi()
{
    // Runs Midi's own closeAll, as the derived part is already destroyed; a form must stop its
    // thread in its own destructor.
    closeAll();
}

int Midi::openAll()
{
    int first = kMidiOk;
    std::string failed;
    for (const auto& port : ports)
    {
        const int result = port->open();
        if (result == kMidiOk)
            continue;
        if (first == kMidiOk)
            first = result;
        failed += "\n" + port->name() + " (error " + std::to_string(result) + ")";
    }
    if (first != kMidiOk)
    {
        const std::string text = "These MIDI inputs could not be opened:" + failed;
        platform::messageBox(text.c_str(), "Tessaphon", platform::kMessageBoxOk);
    }
    return first;
}

int Midi::closeAll()
{
    for (const auto& port : ports)
    {
        if (const int result = port->close(); result != kMidiOk)
            return result;
    }
    return kMidiOk;
}

int Midi::deliver(int port, int message) noexcept
{
    // The acquire pairs with the release in setCallback, which stores user first, so whoever sees
    // the function also sees its user pointer.
    const MidiCallback function = callback.load(std::memory_order_acquire);
    if (function == nullptr)
        return 0;
    return function(port, message, callbackUser.load(std::memory_order_relaxed));
}

int64_t Midi::messageTimeMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Midi::setCallback(MidiCallback function, void* user)
{
    callbackUser.store(user, std::memory_order_relaxed);
    callback.store(function, std::memory_order_release);
}

std::string Midi::portName(int i) const
{
    return i >= 0 && i < portCount() ? ports[size_t(i)]->name() : std::string();
}

std::unique_ptr<Midi> createSystemMidi()
{
    // A device node that exists but cannot be read also leads to JACK.
    if (access(AlsaMidi::kSequencerDevice, R_OK) == 0)
        return std::make_unique<AlsaMidi>();
    return std::make_unique<JackMidi>();
}
