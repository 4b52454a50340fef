#pragma once

// The preset bar's controls: plain controls in the 27-pixel strip across the top of the editor
// window, in bar coordinates (the window's). A filmstrip control ("frame height" above 0) holds
// two frames stacked vertically; a menu shows its bitmap, and its second bitmap while open.

namespace layout
{
enum class BarControlKind
{
    KickButton,
    OptionMenu,
    TextEdit,
    MovieBitmap,
    OnOffButton
};

struct BarControlRow
{
    const char* name;
    BarControlKind kind;
    int tag;
    int left;
    int top;
    int right; // exclusive
    int bottom;
    int bitmap;
    int secondBitmap; // a menu's open look; the page button's bitmap on the open page; else -1
    int frameHeight;  // 0: one frame, the control's height
    const char* shows;
};

inline constexpr BarControlRow kBarControls[] = {
    {"save", BarControlKind::KickButton, 5000, 8, 3, 44, 24, 129, -1, 21,
     "the word SAVE over a disk"},
    {"save as", BarControlKind::OptionMenu, 5009, 45, 3, 81, 24, 130, 131, 0,
     "the words SAVE AS over two disks"},
    {"bank", BarControlKind::OptionMenu, 120, 88, 3, 124, 24, 132, 133, 0,
     "the word BANK over a down arrow"},
    {"bank name", BarControlKind::TextEdit, 5001, 130, 5, 220, 22, 134, -1, 0,
     "a dark text field under green text"},
    {"sub-bank", BarControlKind::OptionMenu, 121, 231, 3, 267, 24, 135, 136, 0,
     "the words SUB BANK over a down arrow"},
    {"sub-bank name", BarControlKind::TextEdit, 5002, 273, 5, 363, 22, 134, -1, 0,
     "a dark text field under green text"},
    {"preset", BarControlKind::OptionMenu, 122, 373, 3, 409, 24, 137, 138, 0,
     "the word PRESET over a down arrow"},
    {"preset name", BarControlKind::TextEdit, 5003, 415, 5, 505, 22, 134, -1, 0,
     "a dark text field under green text"},
    {"previous preset", BarControlKind::KickButton, 5006, 511, 3, 526, 13, 147, -1, 10,
     "an up arrow"},
    {"next preset", BarControlKind::KickButton, 5007, 511, 14, 526, 24, 146, -1, 10,
     "a down arrow"},
    {"import", BarControlKind::KickButton, 5013, 533, 3, 569, 24, 139, -1, 21,
     "the word IMPORT over a disk"},
    {"export", BarControlKind::OptionMenu, 5014, 570, 3, 606, 24, 140, 141, 0,
     "the word EXPORT over a disk"},
    {"MIDI activity", BarControlKind::MovieBitmap, 5012, 613, 3, 649, 24, 148, -1, 21,
     "a lamp labelled MIDI IN, dark or lit"},
    {"MIDI channel", BarControlKind::OptionMenu, 148, 677, 5, 709, 22, 134, 134, 0, "channel"},
    {"voices", BarControlKind::OptionMenu, 147, 749, 5, 771, 22, 134, 134, 0, "voices"},
    {"priority", BarControlKind::OptionMenu, 143, 816, 5, 848, 22, 134, 134, 0, "priority"},
    {"matrix", BarControlKind::OnOffButton, 119, 856, 3, 892, 24, 149, -1, 21,
     "the word MATRIX, grey or red"},
    {"chorus", BarControlKind::OnOffButton, 113, 893, 3, 929, 24, 145, -1, 21,
     "the word CHORUS, grey or red"},
    {"delay", BarControlKind::OnOffButton, 115, 930, 3, 966, 24, 144, -1, 21,
     "the word DELAY, grey or red"},
    {"page", BarControlKind::KickButton, 5008, 972, 3, 1008, 24, 150, 151, 21,
     "OPEN on the closed page, CLOSE on the open page; the other word while pressed"},
};

inline constexpr int kBarControlCount = int(sizeof kBarControls / sizeof kBarControls[0]);
} // namespace layout
