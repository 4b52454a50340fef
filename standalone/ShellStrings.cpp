#include "ShellStrings.h"

#include <iterator>

namespace shell
{
namespace
{
struct ShellString
{
    int id;
    const char* english;
};

const ShellString kStrings[] = {
    {100, "Standalone"},
    {102, "Circular"},
    {103, "Circular relative"},
    {104, "Linear"},
    {105, "File not found."},
    {106, "Instrument DLL not found.\nPlease try to reinstall the software."},
    {109, "Error while initializing protocol"},
    {110, "Error while initializing driver"},
    {111, "Configuration"},
    {112, "Audio protocol:"},
    {113, "Audio driver: "},
    {114, "Sample rate: "},
    {115, "Knob control type: "},
    {116, "Audio latency: %d ms"},
    {117, "Midi in: "},
    {118, "Chan: "},
    {119, "Range: "},
    {120, "Octave: "},
    {121, "Out: "},
    {124, "In:"},
    {131, "This windows has some unsaved changes\nClose it anyway?"},
    {134, "Error setting latency"},
    {57344, "tessaphon"},
};
} // namespace

const char* shellString(int id)
{
    for (const ShellString& s : kStrings)
    {
        if (s.id == id)
            return s.english;
    }
    return "";
}
} // namespace shell
