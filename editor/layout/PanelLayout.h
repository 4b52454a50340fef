/*
 * Holds compile-time tables of widget rows, one table for each panel, and wraps each in a
 * PanelLayout that adds the row count, the panel size and its place on the page background. A
 * reader starts from one of the three PanelLayout objects, walks its rows by count, and follows a
 * row's table and style to the shared look of the widget. The lookup also runs backwards:
 * findPlacement in BitmapTable.h searches the same rows for the widget that uses a given knob or
 * switch style, and pagesShowing derives the page from the panel found. Nothing here changes at
 * run time.
 */
#pragma once

// The editor's layout as data: every widget of the three panels under the preset bar, in the
// order the panels create them (which is also their drawing order), with its parameter, its style
// and its place. The panels, the style tables and the art generator all read these rows, so a
// position or a size is written once.
//
// Coordinates are pixels relative to the panel. The two control panels are 1016 x 353 at the top
// of the root panel, the keyboard panel 1016 x 320 below them; the root panel lies 27 pixels below
// the top of the editor window (under the preset bar), and a page background covers the whole
// window, so a control-panel point (x, y) is background pixel (x, y + 27) and a keyboard-panel
// point (x, y) is background pixel (x, y + 380).

namespace layout
{
inline constexpr int kWindowWidth = 1016;
// Written out, not derived: it has to stay the sum of the bar and the two panel heights, 27 + 353
// + 320 = 700. The page backgrounds in BitmapTable.h take their size from it.
inline constexpr int kWindowHeight = 700;
inline constexpr int kBarHeight = 27;
// Shared by the closed and the open control panel, which occupy the same place in the window, so
// the keyboard panel sits at the same height under either.
inline constexpr int kControlPanelHeight = 353;
inline constexpr int kKeyboardPanelHeight = 320;
inline constexpr int kKeyboardPanelTop = kBarHeight + kControlPanelHeight; // in the window: 380

// The kind says how a widget behaves and the style table says where its look comes from; the two
// are separate, as DoubleKnob rows use the Knob table and Lamp rows the Switch table.
enum class WidgetKind
{
    Knob,
    DoubleKnob,
    Switch,
    // Has no parameter in either control panel, but does have a style, so a parameter of -1 does
    // not mean that there is nothing to draw from a strip.
    Lamp,
    Slider,
    Choice,
    Button,
    Keyboard,
    HitZone
};

// Which shared style table a widget's style index points into.
enum class StyleTable
{
    // Goes with a style of -1, in the Button, Keyboard and HitZone rows; check for it before
    // indexing any table.
    None,
    Knob,
    // Covers lamps too: findPlacement looks up every strip that is not a knob strip under this
    // value, so a lamp row filed elsewhere would not be found.
    Switch,
    // Sliders and choices share styles between widgets: the three sliders all use style 0, and the
    // twelve choices alternate between 0 and 1. That does no harm to findPlacement, which searches
    // for knob and switch styles only.
    Slider,
    Choice
};

// A plain aggregate filled by position, so the order of the fields is part of every row below.
// Adding, removing or swapping a field means changing all three tables; two swapped int fields
// would still compile and silently misplace widgets.
struct WidgetRow
{
    WidgetKind kind;
    // Zero is a real id (VOLUME), so test for -1 and not for zero. An id occurs at most once in a
    // panel, but the closed panel's ids all occur again in the open one, so an id alone does not
    // pick out a widget.
    int parameter;       // -1: the widget shows no parameter
    // On a double knob, `parameter` is then the fine id: FINE_OSC2 pairs 16 with coarse 129. The
    // alternate ids are on the three WAVE knobs, such as 126 with 21. The key names the first id
    // only.
    int secondParameter; // the coarse id of a double knob, the alternate id of a knob; else -1
    // Null can also stand beside a valid id, as on knobs 36 to 41 and the choices, so test it
    // before reading the text and do not use it to tell whether a widget has a parameter.
    const char* key;     // the parameter's key, or null where the parameter has none named here
    StyleTable table;
    // Zero is a valid index. A knob or switch style belongs to one widget across all three panels;
    // if two rows shared one, findPlacement would report only the first, searching closed, open,
    // then keyboard, and pagesShowing could miss a page.
    int style; // index into `table`, -1 for none
    // The top left corner. The far edges are exclusive: the closed panel's TUNE, at x 88 and 42
    // wide, covers columns 88 to 129.
    int x;
    int y;
    int width;
    int height;
};

// Ties a table to its length, because `rows` is a bare pointer and no longer knows how many rows
// it points to. It refers to the static tables and owns nothing.
struct PanelLayout
{
    const WidgetRow* rows;
    int count;
    int width;
    int height;
    // Already includes the bar, so adding kBarHeight again would be wrong: the keyboard panel's
    // value is 380, while its top within the root panel is 380 - 27 = 353. For example, the closed
    // panel's TUNE at (88, 163) lies over background pixel (88, 190).
    int backgroundTop; // the row of the page background under the panel's top edge
};

// The closed page: 45 rows, using knob styles 27 to 53 and switch styles 18 to 34, with 34 the
// lamp's. The numbers at the row ends count from 1, so #29 is rows[28]; a row put in the middle
// shifts the later ones and changes the drawing order. The rows run roughly by columns from left
// to right. The last row, the wide button, covers y 69 to 112 and so ends above the first knobs at
// y 130.
inline constexpr WidgetRow kClosedPanel[] = {
    {WidgetKind::Knob, 1, -1, "PORTAMENTO", StyleTable::Knob, 27, 57, 223, 42, 41},          // #1
    {WidgetKind::Knob, 2, -1, "TUNE", StyleTable::Knob, 28, 88, 163, 42, 41},                // #2
    {WidgetKind::Knob, 15, -1, "MIXE_MODULATION", StyleTable::Knob, 29, 118, 223, 42, 41},   // #3
    {WidgetKind::Switch, 132, -1, "MODUL_OSC", StyleTable::Switch, 18, 152, 176, 37, 20},    // #4
    {WidgetKind::Switch, 131, -1, "KEYB_OSC3", StyleTable::Switch, 19, 173, 252, 20, 39},    // #5
    {WidgetKind::Knob, 123, -1, "RANGE_OSC1", StyleTable::Knob, 30, 200, 130, 48, 48},       // #6
    {WidgetKind::Knob, 124, -1, "RANGE_OSC2", StyleTable::Knob, 31, 200, 190, 48, 48},       // #7
    {WidgetKind::Knob, 125, -1, "RANGE_OSC3", StyleTable::Knob, 32, 200, 250, 48, 48},       // #8
    {WidgetKind::Switch, 133, -1, "SYNCHRO_OSC1", StyleTable::Switch, 20, 270, 136, 40, 34}, // #9
    {WidgetKind::DoubleKnob, 16, 129, "FINE_OSC2", StyleTable::Knob, 33, 260, 188, 48, 46},  // #10
    {WidgetKind::DoubleKnob, 17, 130, "FINE_OSC3", StyleTable::Knob, 34, 260, 249, 48, 46},  // #11
    {WidgetKind::Knob, 126, 21, "WAVE_OSC1", StyleTable::Knob, 35, 321, 130, 48, 48},        // #12
    {WidgetKind::Knob, 127, 22, "WAVE_OSC2", StyleTable::Knob, 36, 321, 190, 48, 48},        // #13
    {WidgetKind::Knob, 128, 23, "WAVE_OSC3", StyleTable::Knob, 37, 321, 250, 48, 48},        // #14
    {WidgetKind::Knob, 18, -1, "LEVEL_OSC1", StyleTable::Knob, 38, 385, 134, 39, 41},        // #15
    {WidgetKind::Knob, 19, -1, "LEVEL_OSC2", StyleTable::Knob, 39, 385, 194, 42, 41},        // #16
    {WidgetKind::Knob, 20, -1, "LEVEL_OSC3", StyleTable::Knob, 40, 385, 253, 42, 41},        // #17
    {WidgetKind::Switch, 134, -1, "ON_OSC1", StyleTable::Switch, 21, 443, 145, 38, 20},      // #18
    {WidgetKind::Switch, 138, -1, "ON_EXT", StyleTable::Switch, 22, 443, 175, 38, 20},       // #19
    {WidgetKind::Switch, 135, -1, "ON_OSC2", StyleTable::Switch, 23, 443, 205, 38, 20},      // #20
    {WidgetKind::Switch, 137, -1, "ON_NOISE", StyleTable::Switch, 24, 443, 234, 38, 20},     // #21
    {WidgetKind::Switch, 136, -1, "ON_OSC3", StyleTable::Switch, 25, 443, 264, 38, 20},      // #22
    {WidgetKind::Knob, 25, -1, "LEVEL_EXT", StyleTable::Knob, 41, 507, 164, 42, 41},         // #23
    {WidgetKind::Knob, 24, -1, "LEVEL_NOISE", StyleTable::Knob, 42, 507, 224, 42, 41},       // #24
    {WidgetKind::Switch, 139, -1, "ON_ROSE", StyleTable::Switch, 26, 561, 227, 20, 39},      // #25
    {WidgetKind::Switch, 140, -1, "MODUL_FILTRE", StyleTable::Switch, 27, 595, 144, 38, 20}, // #26
    {WidgetKind::Switch, 141, -1, "KEYB_FOLLOW1_ON", StyleTable::Switch, 28, 595, 173, 38,
     20}, // #27
    {WidgetKind::Switch, 142, -1, "KEYB_FOLLOW2_ON", StyleTable::Switch, 29, 595, 201, 38,
     20},                                                                                    // #28
    {WidgetKind::Lamp, -1, -1, nullptr, StyleTable::Switch, 34, 556, 169, 28, 29},           // #29
    {WidgetKind::Knob, 26, -1, "CUT_OFF", StyleTable::Knob, 43, 647, 134, 42, 41},           // #30
    {WidgetKind::Knob, 29, -1, "TEMPS_ATTAQUE_VCF", StyleTable::Knob, 44, 647, 192, 42, 41}, // #31
    {WidgetKind::Knob, 32, -1, "TEMPS_ATTAQUE_VCA", StyleTable::Knob, 45, 647, 260, 42, 41}, // #32
    {WidgetKind::Knob, 27, -1, "EMPHASIS", StyleTable::Knob, 46, 709, 134, 42, 41},          // #33
    {WidgetKind::Knob, 30, -1, "TEMPS_DECAY_VCF", StyleTable::Knob, 47, 709, 192, 42, 41},   // #34
    {WidgetKind::Knob, 33, -1, "TEMPS_DECAY_VCA", StyleTable::Knob, 48, 709, 260, 42, 41},   // #35
    {WidgetKind::Knob, 28, -1, "AMOUNT", StyleTable::Knob, 49, 771, 134, 42, 41},            // #36
    {WidgetKind::Knob, 31, -1, "LEVEL_SUSTAIN_VCF", StyleTable::Knob, 50, 771, 192, 42, 41}, // #37
    {WidgetKind::Knob, 34, -1, "LEVEL_SUSTAIN_VCA", StyleTable::Knob, 51, 771, 260, 42, 41}, // #38
    {WidgetKind::Knob, 0, -1, "VOLUME", StyleTable::Knob, 52, 831, 134, 42, 41},             // #39
    {WidgetKind::Switch, 104, -1, "A440_TONE", StyleTable::Switch, 30, 834, 204, 38, 21},    // #40
    {WidgetKind::Knob, 3, -1, "DETUNE_VOIES", StyleTable::Knob, 53, 833, 260, 42, 41},       // #41
    {WidgetKind::Switch, 146, -1, "UNISSON_ON", StyleTable::Switch, 31, 884, 144, 38, 21},   // #42
    {WidgetKind::Switch, 145, -1, "POLY_ON", StyleTable::Switch, 32, 891, 261, 25, 49},      // #43
    {WidgetKind::Switch, 149, -1, "SOFT_DIST", StyleTable::Switch, 33, 942, 211, 25, 81},    // #44
    {WidgetKind::Button, -1, -1, nullptr, StyleTable::None, -1, 10, 69, 997, 44},            // #45
};
// The open page: 83 rows, holding every parameter of the closed page under other styles and
// positions, plus the strip of small controls along the top. Styles do not follow row order:
// CUT_OFF, EMPHASIS and AMOUNT are neighbours with styles 16, 19 and 22, so never derive a style
// from a row's place. Switch style 14 is used by no panel. The choices stand in pairs around knobs
// 36 to 41, with the higher id on the left: knob 36, at x 89 to 115, has choice 153 ending at x 86
// and choice 152 starting at x 117.
inline constexpr WidgetRow kOpenPanel[] = {
    {WidgetKind::Knob, 2, -1, "TUNE", StyleTable::Knob, 0, 76, 189, 44, 39},                 // #1
    {WidgetKind::Knob, 1, -1, "PORTAMENTO", StyleTable::Knob, 1, 49, 243, 44, 39},           // #2
    {WidgetKind::Knob, 15, -1, "MIXE_MODULATION", StyleTable::Knob, 2, 111, 243, 44, 39},    // #3
    {WidgetKind::Knob, 123, -1, "RANGE_OSC1", StyleTable::Knob, 3, 194, 162, 44, 42},        // #4
    {WidgetKind::Knob, 124, -1, "RANGE_OSC2", StyleTable::Knob, 4, 196, 216, 45, 40},        // #5
    {WidgetKind::Knob, 125, -1, "RANGE_OSC3", StyleTable::Knob, 5, 198, 268, 45, 40},        // #6
    {WidgetKind::DoubleKnob, 16, 129, "FINE_OSC2", StyleTable::Knob, 6, 254, 211, 51, 45},   // #7
    {WidgetKind::DoubleKnob, 17, 130, "FINE_OSC3", StyleTable::Knob, 7, 256, 265, 51, 45},   // #8
    {WidgetKind::Knob, 126, 21, "WAVE_OSC1", StyleTable::Knob, 8, 318, 161, 46, 42},         // #9
    {WidgetKind::Knob, 127, 22, "WAVE_OSC2", StyleTable::Knob, 9, 320, 216, 45, 40},         // #10
    {WidgetKind::Knob, 128, 23, "WAVE_OSC3", StyleTable::Knob, 10, 321, 268, 45, 42},        // #11
    {WidgetKind::Knob, 18, -1, "LEVEL_OSC1", StyleTable::Knob, 11, 380, 160, 46, 42},        // #12
    {WidgetKind::Knob, 19, -1, "LEVEL_OSC2", StyleTable::Knob, 12, 381, 215, 46, 42},        // #13
    {WidgetKind::Knob, 20, -1, "LEVEL_OSC3", StyleTable::Knob, 13, 382, 267, 46, 42},        // #14
    {WidgetKind::Knob, 25, -1, "LEVEL_EXT", StyleTable::Knob, 14, 506, 187, 46, 42},         // #15
    {WidgetKind::Knob, 24, -1, "LEVEL_NOISE", StyleTable::Knob, 15, 506, 241, 46, 42},       // #16
    {WidgetKind::Knob, 26, -1, "CUT_OFF", StyleTable::Knob, 16, 651, 160, 46, 42},           // #17
    {WidgetKind::Knob, 27, -1, "EMPHASIS", StyleTable::Knob, 19, 715, 160, 46, 42},          // #18
    {WidgetKind::Knob, 28, -1, "AMOUNT", StyleTable::Knob, 22, 778, 160, 46, 42},            // #19
    {WidgetKind::Knob, 29, -1, "TEMPS_ATTAQUE_VCF", StyleTable::Knob, 17, 650, 213, 45, 41}, // #20
    {WidgetKind::Knob, 30, -1, "TEMPS_DECAY_VCF", StyleTable::Knob, 20, 713, 213, 45, 41},   // #21
    {WidgetKind::Knob, 31, -1, "LEVEL_SUSTAIN_VCF", StyleTable::Knob, 23, 777, 213, 45, 41}, // #22
    {WidgetKind::Knob, 32, -1, "TEMPS_ATTAQUE_VCA", StyleTable::Knob, 18, 649, 274, 45, 41}, // #23
    {WidgetKind::Knob, 33, -1, "TEMPS_DECAY_VCA", StyleTable::Knob, 21, 711, 274, 45, 41},   // #24
    {WidgetKind::Knob, 34, -1, "LEVEL_SUSTAIN_VCA", StyleTable::Knob, 24, 774, 274, 45, 41}, // #25
    {WidgetKind::Knob, 0, -1, "VOLUME", StyleTable::Knob, 25, 841, 160, 46, 42},             // #26
    {WidgetKind::Knob, 3, -1, "DETUNE_VOIES", StyleTable::Knob, 26, 835, 274, 45, 42},       // #27
    {WidgetKind::Knob, 36, -1, nullptr, StyleTable::Knob, 54, 89, 13, 27, 25},               // #28
    {WidgetKind::Knob, 37, -1, nullptr, StyleTable::Knob, 55, 88, 42, 28, 24},               // #29
    {WidgetKind::Knob, 38, -1, nullptr, StyleTable::Knob, 56, 209, 13, 27, 25},              // #30
    {WidgetKind::Knob, 39, -1, nullptr, StyleTable::Knob, 57, 208, 42, 28, 24},              // #31
    {WidgetKind::Knob, 40, -1, nullptr, StyleTable::Knob, 58, 329, 13, 27, 25},              // #32
    {WidgetKind::Knob, 41, -1, nullptr, StyleTable::Knob, 59, 328, 42, 28, 24},              // #33
    {WidgetKind::Knob, 35, -1, "LFO_RATE", StyleTable::Knob, 60, 403, 25, 28, 28},           // #34
    {WidgetKind::Knob, 150, -1, "LFO_WAVE", StyleTable::Knob, 61, 438, 19, 49, 43},          // #35
    {WidgetKind::Knob, 106, -1, "ARP_SPEED", StyleTable::Knob, 62, 543, 25, 27, 29},         // #36
    {WidgetKind::Knob, 4, -1, "SPEED_CHORUS", StyleTable::Knob, 63, 735, 24, 27, 29},        // #37
    {WidgetKind::Knob, 5, -1, "DEPTH_CHORUS", StyleTable::Knob, 64, 762, 24, 27, 29},        // #38
    {WidgetKind::Knob, 6, -1, "DRY_WET_CHORUS", StyleTable::Knob, 65, 789, 24, 27, 29},      // #39
    {WidgetKind::Knob, 7, -1, "SPEED_DELAI_LEFT", StyleTable::Knob, 66, 818, 25, 26, 27},    // #40
    {WidgetKind::Knob, 9, -1, "SPEED_DELAI_RIGHT", StyleTable::Knob, 67, 845, 25, 26, 27},   // #41
    {WidgetKind::Knob, 8, -1, "DEPTH_DELAI_LEFT", StyleTable::Knob, 68, 872, 25, 26, 27},    // #42
    {WidgetKind::Knob, 10, -1, "DEPTH_DELAI_RIGHT", StyleTable::Knob, 69, 898, 25, 26, 27},  // #43
    {WidgetKind::Knob, 11, -1, "DRY_WET_DELAI", StyleTable::Knob, 70, 924, 25, 26, 27},      // #44
    {WidgetKind::Switch, 132, -1, "MODUL_OSC", StyleTable::Switch, 0, 143, 199, 38, 18},     // #45
    {WidgetKind::Switch, 131, -1, "KEYB_OSC3", StyleTable::Switch, 1, 170, 268, 21, 33},     // #46
    {WidgetKind::Switch, 133, -1, "SYNCHRO_OSC1", StyleTable::Switch, 2, 262, 164, 44, 34},  // #47
    {WidgetKind::Switch, 134, -1, "ON_OSC1", StyleTable::Switch, 3, 441, 169, 39, 21},       // #48
    {WidgetKind::Switch, 138, -1, "ON_EXT", StyleTable::Switch, 4, 441, 197, 39, 21},        // #49
    {WidgetKind::Switch, 135, -1, "ON_OSC2", StyleTable::Switch, 5, 441, 224, 39, 21},       // #50
    {WidgetKind::Switch, 137, -1, "ON_NOISE", StyleTable::Switch, 6, 441, 251, 39, 21},      // #51
    {WidgetKind::Switch, 136, -1, "ON_OSC3", StyleTable::Switch, 7, 441, 276, 39, 21},       // #52
    {WidgetKind::Switch, 139, -1, "ON_ROSE", StyleTable::Switch, 8, 562, 243, 21, 34},       // #53
    {WidgetKind::Switch, 140, -1, "MODUL_FILTRE", StyleTable::Switch, 9, 599, 170, 38, 20},  // #54
    {WidgetKind::Switch, 141, -1, "KEYB_FOLLOW1_ON", StyleTable::Switch, 10, 598, 196, 38,
     20}, // #55
    {WidgetKind::Switch, 142, -1, "KEYB_FOLLOW2_ON", StyleTable::Switch, 11, 597, 222, 39,
     20},                                                                                  // #56
    {WidgetKind::Switch, 104, -1, "A440_TONE", StyleTable::Switch, 12, 840, 224, 38, 21},  // #57
    {WidgetKind::Switch, 146, -1, "UNISSON_ON", StyleTable::Switch, 13, 898, 169, 38, 22}, // #58
    {WidgetKind::Switch, 145, -1, "POLY_ON", StyleTable::Switch, 15, 895, 265, 27, 56},    // #59
    {WidgetKind::Switch, 149, -1, "SOFT_DIST", StyleTable::Switch, 16, 950, 229, 25, 72},  // #60
    {WidgetKind::Switch, 151, -1, "LFO_SYNC", StyleTable::Switch, 35, 492, 22, 24, 45},    // #61
    {WidgetKind::Switch, 107, -1, "ARP_SYNC", StyleTable::Switch, 36, 518, 22, 24, 45},    // #62
    {WidgetKind::Switch, 110, -1, "ARP_PLAY", StyleTable::Switch, 37, 570, 28, 23, 26},    // #63
    {WidgetKind::Switch, 108, -1, "ARP_HOLD", StyleTable::Switch, 38, 594, 21, 26, 40},    // #64
    {WidgetKind::Switch, 114, -1, "TYPE_CHORUS", StyleTable::Switch, 39, 717, 15, 18, 48}, // #65
    {WidgetKind::Switch, 116, -1, "SYNC_DELAI", StyleTable::Switch, 40, 950, 18, 24, 49},  // #66
    {WidgetKind::Lamp, -1, -1, nullptr, StyleTable::Switch, 17, 560, 195, 26, 24},         // #67
    {WidgetKind::Slider, 105, -1, "ARP_MODE", StyleTable::Slider, 0, 644, 16, 20, 47},     // #68
    {WidgetKind::Slider, 109, -1, "ARP_OCTAVE", StyleTable::Slider, 0, 668, 16, 20, 47},   // #69
    {WidgetKind::Slider, 111, -1, "ARP_REPEAT", StyleTable::Slider, 0, 695, 16, 20, 47},   // #70
    {WidgetKind::Choice, 153, -1, nullptr, StyleTable::Choice, 0, 45, 24, 42, 10},         // #71
    {WidgetKind::Choice, 152, -1, nullptr, StyleTable::Choice, 1, 117, 24, 42, 10},        // #72
    {WidgetKind::Choice, 155, -1, nullptr, StyleTable::Choice, 0, 45, 50, 42, 10},         // #73
    {WidgetKind::Choice, 154, -1, nullptr, StyleTable::Choice, 1, 117, 50, 42, 10},        // #74
    {WidgetKind::Choice, 157, -1, nullptr, StyleTable::Choice, 0, 165, 24, 42, 10},        // #75
    {WidgetKind::Choice, 156, -1, nullptr, StyleTable::Choice, 1, 237, 24, 42, 10},        // #76
    {WidgetKind::Choice, 159, -1, nullptr, StyleTable::Choice, 0, 165, 50, 42, 10},        // #77
    {WidgetKind::Choice, 158, -1, nullptr, StyleTable::Choice, 1, 237, 50, 42, 10},        // #78
    {WidgetKind::Choice, 161, -1, nullptr, StyleTable::Choice, 0, 285, 24, 42, 10},        // #79
    {WidgetKind::Choice, 160, -1, nullptr, StyleTable::Choice, 1, 356, 24, 42, 10},        // #80
    {WidgetKind::Choice, 163, -1, nullptr, StyleTable::Choice, 0, 285, 50, 42, 10},        // #81
    {WidgetKind::Choice, 162, -1, nullptr, StyleTable::Choice, 1, 356, 50, 42, 10},        // #82
    {WidgetKind::Button, -1, -1, nullptr, StyleTable::None, -1, 10, 93, 997, 48},          // #83
};
// Serves both pages, so its parameters appear in neither control panel, and pagesShowing reports
// its strips as visible on both. It uses knob styles 71 to 73 and switch styles 41 to 46. The
// Keyboard row is 190 high, the same as the white-key frames in BitmapTable.h, so the two need to
// change together. The keyboard and the hit zone have neither parameter nor style; their rows give
// only a kind and a rectangle.
inline constexpr WidgetRow kKeyboardPanel[] = {
    {WidgetKind::Knob, 117, -1, "PITCH_BEND_COARSE", StyleTable::Knob, 71, 30, 202, 34, 32}, // #1
    {WidgetKind::Knob, 12, -1, "PITCH_BEND", StyleTable::Knob, 72, 65, 158, 28, 88},         // #2
    {WidgetKind::Knob, 13, -1, "MODULATION_WHEEL_CONTROL", StyleTable::Knob, 73, 100, 158, 28,
     88},                                                                                   // #3
    {WidgetKind::Switch, 100, -1, "ON_GLIDE", StyleTable::Switch, 42, 78, 89, 37, 19},      // #4
    {WidgetKind::Switch, 101, -1, "ON_RELEASE", StyleTable::Switch, 43, 78, 112, 37, 19},   // #5
    {WidgetKind::Switch, 144, -1, "MODE_LEGATO", StyleTable::Switch, 44, 77, 135, 37, 19},  // #6
    {WidgetKind::Switch, 102, -1, "PEDAL_GLIDE", StyleTable::Switch, 45, 0, 84, 66, 26},    // #7
    {WidgetKind::Switch, 103, -1, "PEDAL_RELEASE", StyleTable::Switch, 46, 0, 110, 66, 29}, // #8
    {WidgetKind::Switch, 118, -1, "PITCH_BEND_ACTIF", StyleTable::Switch, 41, 33, 155, 27,
     35},                                                                             // #9
    {WidgetKind::Keyboard, -1, -1, nullptr, StyleTable::None, -1, 133, 85, 860, 190}, // #10
    {WidgetKind::HitZone, -1, -1, nullptr, StyleTable::None, -1, 79, 14, 126, 54},    // #11
};

// The count comes from the array itself, so a new row is picked up without further edits. Being
// `inline`, the object has one address throughout the program; pagesShowing identifies panels by
// address, and a copy of this struct would not compare equal there.
inline constexpr PanelLayout kClosedControlPanel = {
    kClosedPanel, int(sizeof kClosedPanel / sizeof kClosedPanel[0]), kWindowWidth,
    kControlPanelHeight, kBarHeight};
// Has the same size and background row as the closed panel, since the two take turns in one place;
// what differs is the rows and the page background beneath them.
inline constexpr PanelLayout kOpenControlPanel = {kOpenPanel,
                                                  int(sizeof kOpenPanel / sizeof kOpenPanel[0]),
                                                  kWindowWidth, kControlPanelHeight, kBarHeight};
// The one panel with another height and background row: it covers window rows 380 to 699, down to
// the bottom edge.
inline constexpr PanelLayout kKeyboardPanelLayout = {
    kKeyboardPanel, int(sizeof kKeyboardPanel / sizeof kKeyboardPanel[0]), kWindowWidth,
    kKeyboardPanelHeight, kKeyboardPanelTop};
} // namespace layout
