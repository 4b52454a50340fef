#pragma once

// The standalone program's own texts, by their resource id: every message, label and title the
// shell shows, in English, French and Japanese (UTF-8). The language is the user's, from the
// locale variables of the environment (LC_ALL, then LC_MESSAGES, then LANG): "fr..." French,
// "ja..." Japanese, anything else English.

#include <string>

namespace shell
{
enum class Language
{
    English,
    French,
    Japanese,
};

constexpr int kStringFrameTitle = 100;
constexpr int kStringKnobCircular = 102;    // 103 relative circular, 104 linear
constexpr int kStringFileNotFound = 105;    // an instrument or a document failed to open
constexpr int kStringLibraryNotFound = 106; // no product, or its library missing
constexpr int kStringProtocolError = 109;   // "<this> <name>\n(Error <code>)"
constexpr int kStringDriverError = 110;
constexpr int kStringPreferencesTitle = 111;
constexpr int kStringProtocolLabel = 112; // the preferences' labels
constexpr int kStringDriverLabel = 113;
constexpr int kStringSampleRateLabel = 114;
constexpr int kStringKnobModeLabel = 115;
constexpr int kStringLatencyLabel = 116; // "... %d ms"
constexpr int kStringMidiIn = 117;       // the toolbar's labels
constexpr int kStringChannel = 118;
constexpr int kStringRange = 119;
constexpr int kStringOctave = 120;
constexpr int kStringOut = 121;
constexpr int kStringIn = 124;
constexpr int kStringUnsavedChanges = 131; // closing a modified window
constexpr int kStringLatencyError = 134;
constexpr int kStringApplicationTitle = 57344; // the program's title and profile name

// The language the environment names now.
Language userLanguage();
// The language of a locale name such as "fr_FR.UTF-8".
Language languageOf(const std::string& locale);

// The text of that id in the user's language (or the one given), or "" for an id the table
// does not hold.
const char* shellString(int id);
const char* shellString(int id, Language language);
} // namespace shell
