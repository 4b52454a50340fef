/*
 * Builds the numbered ports and plays the system's part towards them. Whether a port is open is
 * kept in the port itself, set by open() and close(), and receive() reads it before it lets a
 * message through to deliver.
 */
#include "FakeMidi.h"

#include <algorithm>

namespace
{
class FakeMidiIn : public MidiIn
{
public:
    FakeMidiIn(int index, bool fails) : MidiIn(index, "fake " + std::to_string(index)), fails(fails)
    {
    }
    int open() override
    {
        // A failing port leaves opened false, so receive() on it goes on answering -1.
        if (fails)
            return kMidiOpenFailed;
        opened = true;
        return kMidiOk;
    }
    int close() override
    {
        opened = false;
        return kMidiOk;
    }
    bool opened = false;

private:
    bool fails;
};
} // namespace

FakeMidi::FakeMidi(int count, std::vector<int> failing)
{
    for (int i = 0; i < count; ++i)
    {
        const bool fails = std::find(failing.begin(), failing.end(), i) != failing.end();
        addPort(std::make_unique<FakeMidiIn>(i, fails));
    }
}

bool FakeMidi::isOpen(int port) const
{
    // The range is tested first, so port -1 or portCount() answers false without indexing ports.
    // The cast holds because the constructor adds FakeMidiIn objects.
    return port >= 0 && port < portCount() &&
           static_cast<const FakeMidiIn&>(*ports[size_t(port)]).opened;
}

int FakeMidi::receive(int port, int message)
{
    return isOpen(port) ? deliver(port, message) : -1;
}
