#pragma once

// The program's saved settings, in the registry store's user hive under
// "Software\Brisvane\tessaphon": the key "Settings" with the values "protocol" and "driver"
// (names as the engine gives them), "latency" (frames; -1 when absent), "knobmode" (0 when
// absent) and "srate" (Hz; 0 when absent), integers as decimal text; and the key
// "Recent File List" with "File1" to "File10", the most recent first.
//
//     SavedSettings saved;
//     loadSettingsAndStartEngine(app, saved);   // at start, after app.init
//     ...
//     saveSettings(app);                         // at the end, every window closed

#include "Application.h"

#include <string>
#include <vector>

struct SavedSettings
{
    std::string protocol;
    std::string driver;
    int latency = -1;
    int knobMode = 0;
    int sampleRate = 0;
};

namespace settings
{
constexpr const char* kProfileKey = "Software\\Brisvane\\tessaphon";
constexpr const char* kSettingsKey = "Software\\Brisvane\\tessaphon\\Settings";
constexpr const char* kRecentKey = "Software\\Brisvane\\tessaphon\\Recent File List";
constexpr int kRecentFileCount = 10;

// What the store holds, the defaults where a value is absent or not a number.
SavedSettings readSettings();
} // namespace settings

// Reads the settings into `saved` and applies them to the started engine: the knob mode at
// once; then, when a protocol and a driver are named, the first protocol and driver of exactly
// those names, the latency when above 0 and the rate when above 0. Without saved names (the
// first start) the JACK server when one answers, else ALSA's "default" device. 0; -1 when no
// names were saved; -2 when a saved name is gone or its device does not start.
int loadSettingsAndStartEngine(Application& app, SavedSettings& saved);

// Writes "knobmode" and, when a protocol and a driver are selected, "protocol", "driver",
// "latency" and "srate".
void saveSettings(const Application& app);

// The recent-file list as stored, and written whole (entries beyond it removed).
std::vector<std::string> readRecentFiles();
void writeRecentFiles(const std::vector<std::string>& files);
