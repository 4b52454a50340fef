/*
 * Brings up a JACK server, the test's MIDI sender, the program and a recorder, in that order, as
 * each step relies on the ones before. The first step that fails to start ends the constructor
 * with a reason, which makes available() false, so a test checks that before it plays. A play
 * restarts the recorder, sends the events and cuts the recording to length, with the sender's
 * marker telling where the first event fell.
 */
#include "HostDriver.h"

#include "JackManager.h"
#include "ParameterSettings.h"
#include "RegisteredProducts.h"
#include "parameters/ParameterTable.h"

#include <algorithm>
#include <thread>

namespace
{
constexpr double kLongestPlaySeconds = 10.0;
}

HostDriver::HostDriver(int rate, int period, int protocol, int driver, int midiPorts)
{
    server = std::make_unique<JackTestServer>(rate, period);
    if (!server->available())
    {
        reason = server->why();
        return;
    }
    registry.addTessaphon();
    scanRegisteredProducts();
    // Before the program lists the MIDI ports.
    midiSender = std::make_unique<JackMidiSender>(server->name(), midiPorts);
    app.init();
    if (!midiSender->ready() || app.selectProtocol(protocol) != 0 || app.selectDriver(driver) != 0)
    {
        reason = "the program did not start on the test's JACK server";
        return;
    }
    capture = std::make_unique<JackCapture>(server->name(), 3, kLongestPlaySeconds);
    // Capture channel 2 takes the sender's marker, leaving 0 and 1 for the program's left and
    // right outputs.
    if (!capture->ready() || !capture->connect(midiSender->markerPortName(), 2))
        reason = "the capture client could not start";
    if (protocol != Audio::kProtocolJack)
        return;
    auto& jack = static_cast<JackManager&>(*app.audio()->manager(Audio::kProtocolJack));
    for (int c = 0; c < 2; ++c)
    {
        if (!capture->connect(jack.outputPortName(c), c))
            reason = "the capture client could not hear the program";
    }
}

// The server needs no reset here: it is the first member declared, so it is destroyed after all
// the others. After an early return from the constructor some pointers are null, which reset()
// accepts.
HostDriver::~HostDriver()
{
    // The program's clients go before the server.
    capture.reset();
    app.shutdown();
    midiSender.reset();
}

int HostDriver::midiPortOf(int p) const
{
    const std::string name = midiSender->portName(p);
    for (int i = 0; i < app.getMidiInputCount(); ++i)
    {
        // Matched by name, because the program's numbering of its inputs need not follow the
        // sender's.
        if (app.getMidiInputName(i) == name)
            return i;
    }
    return -1;
}

int HostDriver::loadTessaphon()
{
    const int slot = app.loadInstrument("tessaphon");
    // A negative slot is handed on to the caller before any parameter is set.
    if (slot < 0)
        return slot;
    for (const auto& [id, value] : plainVoice())
        app.setParameter(slot, id, value);
    app.setParameter(slot, Param::POLY_ON, 1.0f);
    // Its level glides in after creation and after the settings: settled before a play.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return slot;
}

HostRecording HostDriver::play(const std::vector<TimedMidi>& events, long frames, int attempts)
{
    HostRecording out = playOnce(events, frames);
    // The first play counts as an attempt, so attempts = 5 repeats at most four times. If every
    // play ran late the last one is answered, its xruns still above 0 for the test to check.
    for (int attempt = 1; attempt < attempts && out.xruns > 0; ++attempt)
        out = playOnce(events, frames);
    return out;
}

HostRecording HostDriver::playOnce(const std::vector<TimedMidi>& events, long frames)
{
    using namespace std::chrono_literals;
    HostRecording out;
    // Recording starts before the events are sent, so that the first one falls inside it.
    capture->restart();
    midiSender->play(events);
    // Two seconds of slack plus 3000 ms for each 44100 frames: at 44100 Hz, one second of sound
    // may take up to 5 seconds.
    const auto timeout = std::chrono::milliseconds(2000 + frames * 3000 / 44100);
    capture->waitForFrames(frames, timeout);
    midiSender->waitUntilSent(1s);
    out.left = capture->channel(0);
    out.right = capture->channel(1);
    // Drops frames recorded beyond the request, and fills up with silence when the wait timed out
    // early.
    out.left.resize(size_t(frames), 0.0f);
    out.right.resize(size_t(frames), 0.0f);
    out.xruns = midiSender->xrunsSincePlay();
    const std::vector<float> marks = capture->channel(2);
    // The marker channel was recorded alongside the outputs, so an index into it is also an index
    // into left and right.
    const auto first = std::find(marks.begin(), marks.end(), 1.0f);
    if (first != marks.end())
        out.firstEventAt = long(first - marks.begin());
    return out;
}
