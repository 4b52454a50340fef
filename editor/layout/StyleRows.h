/*
 * Holds the looks of the editor's controls as compile-time tables, one row struct per kind of
 * control, from which the style builders make their style objects. A row's position is its
 * identity, so inserting or removing a row renumbers the rows after it and changes what the panels
 * get. Bitmap fields are ids for the bitmap lookup, not positions in a table. The choice rows
 * point into the label arrays declared before them, and the counts at the bottom follow the tables
 * by themselves.
 */
#pragma once

// The shared style rows of the editor: the appearance of every knob, switch, lamp, slider and
// choice list, by index as the panels name them (PanelLayout.h). Each strip holds its frames
// stacked vertically, and its size is exactly frame width x frame height x frame count.

namespace layout
{
// A field the builder leaves at the style constructor's default.
inline constexpr int kKeepDefault = -1;

// Rows are filled by position, so a new field or a changed field order has to be carried through
// the whole of kKnobStyles. Swapping two of the int fields would still compile and give wrong
// frames.
struct KnobStyleRow
{
    int bitmap;
    int frameWidth;
    int frameHeight;
    // Row 0 has 64 frames of 44 by 39, so its strip is 44 pixels wide and 39 x 64 = 2496 high.
    int frameCount;
    // Set by hand, not derived from the frame count: row 3 has 6 frames and is stepped, row 30 has
    // 6 frames and is not.
    bool stepped;
    // False for rows 72 and 73 alone, the 28 by 88 strips.
    bool circularAllowed;
    int doubleClickTimeMs; // kKeepDefault or milliseconds
    // Takes effect only when doubleClickTimeMs is not kKeepDefault. Row 11 sets 500 ms and 0.6
    // together; row 1 leaves both at the constructor's values, so its 0.5 is not applied.
    float doubleClickValue;
    bool transparent; // the strip is drawn keyed on magenta; otherwise drawn whole
};

struct SwitchStyleRow
{
    int bitmap;
    int width; // one frame
    int height;
    // Also the number of frames: row 4 has 3 states of 39 by 21, so its strip is 39 by 63.
    int states;
    // With two states, as in rows 16 and 33, state 0 shows frame 1 and state 1 shows frame 0.
    bool reversed; // state s shows frame states - 1 - s
    // 0 leaves the style constructor's mode in place; row 39, with three states, is the one that
    // asks for 1.
    int clickMode; // 1: the height of the click picks the state
    bool lamp;     // the overload lamp of a control panel
};

// Only the handle has a bitmap here; the slot is given by its size alone.
struct SliderStyleRow
{
    int handleBitmap;
    int width; // the slot
    int height;
    int handleWidth;
    int handleHeight;
    // The pixels the handle can move: slot height less handle height, 47 - 10 = 37 in the one row.
    // It is written out, so a change to either height has to be repeated here.
    int travel;
    int steps;
};

struct ChoiceStyleRow
{
    // Has to match the array behind items, whose length is lost once it is held as a pointer. The
    // builder reads items[0] to items[count - 1]: a larger count reads past the end, a smaller one
    // drops the last labels.
    int count;
    int fontSize;
    // Points at static arrays, so nothing here is freed; the builder copies the text into the
    // style.
    const char* const* items;
};

// The last row is special: buildKnobStyles makes it apart from the others and applies its
// double-click fields but not stepped or circularAllowed. Whatever row stands last should
// therefore have stepped false and circularAllowed true, as row 74 does. An index cannot be worked
// out from a bitmap id, since the ids do not keep rising: row 70 is 3076 and row 71 is 3046.
inline constexpr KnobStyleRow kKnobStyles[] = {
    {2001, 44, 39, 64, false, true, 500, 0.5f, false},           // 0
    {2002, 44, 39, 64, false, true, kKeepDefault, 0.5f, false},  // 1
    {2004, 44, 39, 64, false, true, kKeepDefault, 0.5f, false},  // 2
    {2006, 44, 42, 6, true, true, kKeepDefault, 0.5f, false},    // 3
    {2007, 45, 40, 6, true, true, kKeepDefault, 0.5f, false},    // 4
    {2008, 45, 40, 7, true, true, kKeepDefault, 0.5f, false},    // 5
    {2010, 51, 45, 64, false, true, 500, 0.5f, false},           // 6
    {2011, 51, 45, 64, false, true, 500, 0.5f, false},           // 7
    {2012, 46, 42, 6, true, true, kKeepDefault, 0.5f, false},    // 8
    {2013, 45, 40, 6, true, true, kKeepDefault, 0.5f, false},    // 9
    {2014, 45, 42, 6, true, true, kKeepDefault, 0.5f, false},    // 10
    {2015, 46, 42, 64, false, true, 500, 0.6f, false},           // 11
    {2016, 46, 42, 64, false, true, 500, 0.6f, false},           // 12
    {2017, 46, 42, 64, false, true, 500, 0.6f, false},           // 13
    {2023, 46, 42, 64, false, true, 500, 0.6f, false},           // 14
    {2024, 46, 42, 64, false, true, 500, 0.6f, false},           // 15
    {2029, 46, 42, 64, false, true, kKeepDefault, 0.5f, false},  // 16
    {2030, 45, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 17
    {2031, 45, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 18
    {2032, 46, 42, 64, false, true, kKeepDefault, 0.5f, false},  // 19
    {2033, 45, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 20
    {2034, 45, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 21
    {2035, 46, 42, 64, false, true, kKeepDefault, 0.5f, false},  // 22
    {2036, 45, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 23
    {2037, 45, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 24
    {2038, 46, 42, 64, false, true, 500, 0.6f, false},           // 25
    {2040, 45, 42, 64, false, true, kKeepDefault, 0.5f, false},  // 26
    {3001, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 27
    {3002, 42, 41, 64, false, true, 500, 0.5f, false},           // 28
    {3003, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 29
    {3006, 48, 48, 6, false, true, kKeepDefault, 0.5f, false},   // 30
    {3007, 48, 48, 6, false, true, kKeepDefault, 0.5f, false},   // 31
    {3008, 48, 48, 7, false, true, kKeepDefault, 0.5f, false},   // 32
    {3010, 48, 46, 64, false, true, 500, 0.5f, false},           // 33
    {3011, 48, 46, 64, false, true, 500, 0.5f, false},           // 34
    {3012, 48, 48, 6, false, true, kKeepDefault, 0.5f, false},   // 35
    {3013, 48, 48, 6, false, true, kKeepDefault, 0.5f, false},   // 36
    {3014, 48, 48, 6, false, true, kKeepDefault, 0.5f, false},   // 37
    {3015, 39, 41, 64, false, true, 500, 0.6f, false},           // 38
    {3016, 42, 41, 64, false, true, 500, 0.6f, false},           // 39
    {3017, 42, 41, 64, false, true, 500, 0.6f, false},           // 40
    {3023, 42, 41, 64, false, true, 500, 0.6f, false},           // 41
    {3024, 42, 41, 64, false, true, 500, 0.6f, false},           // 42
    {3030, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 43
    {3031, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 44
    {3032, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 45
    {3033, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 46
    {3034, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 47
    {3035, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 48
    {3036, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 49
    {3037, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 50
    {3038, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 51
    {3039, 42, 41, 64, false, true, 500, 0.6f, false},           // 52
    {3041, 42, 41, 64, false, true, kKeepDefault, 0.5f, false},  // 53
    {3052, 27, 25, 64, false, true, kKeepDefault, 0.5f, false},  // 54
    {3053, 28, 24, 64, false, true, kKeepDefault, 0.5f, false},  // 55
    {3054, 27, 25, 64, false, true, kKeepDefault, 0.5f, false},  // 56
    {3055, 28, 24, 64, false, true, kKeepDefault, 0.5f, false},  // 57
    {3056, 27, 25, 64, false, true, kKeepDefault, 0.5f, false},  // 58
    {3057, 28, 24, 64, false, true, kKeepDefault, 0.5f, false},  // 59
    {3058, 28, 28, 64, false, true, kKeepDefault, 0.5f, false},  // 60
    {3059, 49, 43, 6, false, true, kKeepDefault, 0.5f, false},   // 61
    {3062, 27, 29, 64, false, true, kKeepDefault, 0.5f, false},  // 62
    {3069, 27, 29, 64, false, true, kKeepDefault, 0.5f, false},  // 63
    {3070, 27, 29, 64, false, true, kKeepDefault, 0.5f, false},  // 64
    {3071, 27, 29, 64, false, true, kKeepDefault, 0.5f, false},  // 65
    {3072, 26, 27, 64, false, true, kKeepDefault, 0.5f, false},  // 66
    {3073, 26, 27, 64, false, true, kKeepDefault, 0.5f, false},  // 67
    {3074, 26, 27, 64, false, true, kKeepDefault, 0.5f, false},  // 68
    {3075, 26, 27, 64, false, true, kKeepDefault, 0.5f, false},  // 69
    {3076, 26, 27, 64, false, true, kKeepDefault, 0.5f, false},  // 70
    {3046, 34, 32, 64, false, true, kKeepDefault, 0.5f, false},  // 71
    {3050, 28, 88, 64, false, false, kKeepDefault, 0.5f, false}, // 72
    {3051, 28, 88, 64, false, false, kKeepDefault, 0.5f, false}, // 73
    {300, 26, 26, 64, false, true, kKeepDefault, 0.5f, true},    // 74
};

// Rows 4, 22, 38, 39 and 44 have three states, the others two. The ids are out of order here too:
// 3025 sits at row 34, after 3044.
inline constexpr SwitchStyleRow kSwitchStyles[] = {
    {2003, 38, 18, 2, false, 0, false}, // 0
    {2005, 21, 33, 2, false, 0, false}, // 1
    {2009, 44, 34, 2, false, 0, false}, // 2
    {2018, 39, 21, 2, false, 0, false}, // 3
    {2019, 39, 21, 3, false, 0, false}, // 4
    {2020, 39, 21, 2, false, 0, false}, // 5
    {2021, 39, 21, 2, false, 0, false}, // 6
    {2022, 39, 21, 2, false, 0, false}, // 7
    {2025, 21, 34, 2, false, 0, false}, // 8
    {2026, 38, 20, 2, false, 0, false}, // 9
    {2027, 38, 20, 2, false, 0, false}, // 10
    {2028, 39, 20, 2, false, 0, false}, // 11
    {2039, 38, 21, 2, false, 0, false}, // 12
    {2041, 38, 22, 2, false, 0, false}, // 13
    {2042, 27, 39, 2, false, 0, false}, // 14
    {2043, 27, 56, 2, false, 0, false}, // 15
    {2044, 25, 72, 2, true, 0, false},  // 16
    {2122, 26, 24, 2, false, 0, true},  // 17
    {3004, 37, 20, 2, false, 0, false}, // 18
    {3005, 20, 39, 2, false, 0, false}, // 19
    {3009, 40, 34, 2, false, 0, false}, // 20
    {3018, 38, 20, 2, false, 0, false}, // 21
    {3019, 38, 20, 3, false, 0, false}, // 22
    {3020, 38, 20, 2, false, 0, false}, // 23
    {3021, 38, 20, 2, false, 0, false}, // 24
    {3022, 38, 20, 2, false, 0, false}, // 25
    {3026, 20, 39, 2, false, 0, false}, // 26
    {3027, 38, 20, 2, false, 0, false}, // 27
    {3028, 38, 20, 2, false, 0, false}, // 28
    {3029, 38, 20, 2, false, 0, false}, // 29
    {3040, 38, 21, 2, false, 0, false}, // 30
    {3042, 38, 21, 2, false, 0, false}, // 31
    {3043, 25, 49, 2, false, 0, false}, // 32
    {3044, 25, 81, 2, true, 0, false},  // 33
    {3025, 28, 29, 2, false, 0, true},  // 34
    {3060, 24, 45, 2, false, 0, false}, // 35
    {3061, 24, 45, 2, false, 0, false}, // 36
    {3063, 23, 26, 2, false, 0, false}, // 37
    {3064, 26, 40, 3, false, 0, false}, // 38
    {3068, 18, 48, 3, false, 1, false}, // 39
    {3077, 24, 49, 2, false, 0, false}, // 40
    {3045, 27, 35, 2, false, 0, false}, // 41
    {3047, 37, 19, 2, false, 0, false}, // 42
    {3048, 37, 19, 2, false, 0, false}, // 43
    {3049, 37, 19, 3, false, 0, false}, // 44
    {3078, 66, 26, 2, false, 0, false}, // 45
    {3079, 66, 29, 2, false, 0, false}, // 46
};

// This table has no count constant below; StyleTables.cpp takes its length with std::size.
inline constexpr SliderStyleRow kSliderStyles[] = {
    {200, 20, 47, 19, 10, 37, 5},
};

// A label's position is the number of its choice, so the order matters as much as the text: "VCO
// 3" is 0 and "Off" is 12, the last of 13.
inline constexpr const char* kModulationSources[] = {
    "VCO 3",  "EG VCF", "EG VCA",  "P.Bend", "Wheel",   "AfterTouch", "Foot Exp",
    "Veloc.", "Lfo",    "K.Foll.", "Ext.In", "Vca Out", "Off"};
// Here "Off" is 32, the last of 33, so its number differs from the one in the source list. A label
// put before it would move it.
inline constexpr const char* kModulationDestinations[] = {
    "VCO1 FM",     "VCO1 PWM",     "VCO1 AM",     "VCO2 FM",      "VCO2 PWM",    "VCO2 AM",
    "VCO3 FM",     "VCO3 PWM",     "VCO3 AM",     "Noise AM",     "Ext. AM",     "CutOff",
    "Emphasis",    "EG VCF Att.",  "EG VCF Dec.", "EG VCF Sust.", "EG VCF lev.", "EG VCA Att.",
    "EG VCA Dec.", "EG VCA Sust.", "EG VCA lev.", "Glide",        "Mix Mod.",    "Mod.Wheel",
    "Vca AM",      "lfo FM",       "lfo AM",      "VCO12 FM",     "VCO123 FM",   "VCO12 PWM",
    "VCO123 PWM",  "VCO12 AM",     "Off"};
inline constexpr const char* kNotePriorities[] = {"UniLow", "UniHigh", "UniLast"};
// Label and position part at the end: position 7 shows "8" but position 8 shows "16", so position
// + 1 gives the number of voices only up to 8.
inline constexpr const char* kVoiceCounts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "16"};
// "Omni" takes position 0, which makes position n show channel n for 1 to 16.
inline constexpr const char* kMidiChannels[] = {
    "Omni", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};

// The position picks the list: 0 sources, 1 destinations, 2 note priorities, 3 voice counts, 4
// channels. Each count repeats the length of its array and has to change with it.
inline constexpr ChoiceStyleRow kChoiceStyles[] = {
    {13, 8, kModulationSources}, {33, 8, kModulationDestinations}, {3, 10, kNotePriorities},
    {9, 10, kVoiceCounts},       {17, 10, kMidiChannels},
};

// Whole size over the size of one row gives 75, so the last valid index is 74. The cast to int
// keeps comparisons with int loop counters signed.
inline constexpr int kKnobStyleCount = int(sizeof kKnobStyles / sizeof kKnobStyles[0]);
// 47 rows, the last index being 46.
inline constexpr int kSwitchStyleCount = int(sizeof kSwitchStyles / sizeof kSwitchStyles[0]);
inline constexpr int kChoiceStyleCount = int(sizeof kChoiceStyles / sizeof kChoiceStyles[0]);
} // namespace layout
