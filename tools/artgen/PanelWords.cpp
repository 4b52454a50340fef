/*
 * Two fixed tables keyed by parameter id: one gives the word printed at a control, the other
 * groups the ids into titled sections for each page. Neither function consults the other, so an id
 * can have a label without belonging to a section, as 117 does, or belong to a section without a
 * label, as 123 does. A new control may therefore need an entry in both.
 */
#include "PanelWords.h"

namespace artgen
{
// The result points to a string literal, so it stays valid for the whole run and must not be
// freed. Check for null even with ids taken from sectionRows: 36, 150 and the lamp's -2 all reach
// the default case.
const char* labelFor(int parameter)
{
    // Labels are not unique, so they cannot identify a control: 7 and 8 both give "L", and 107,
    // 116, 133, 145's neighbour 151 give "SYNC".
    switch (parameter)
    {
    case 0:
        return "VOLUME";
    case 1:
        return "GLIDE";
    case 2:
        return "TUNE";
    case 3:
        return "DETUNE";
    case 4:
        return "SPEED";
    case 5:
        return "DEPTH";
    case 6:
        return "MIX";
    case 7:
    case 8:
        return "L";
    case 9:
    case 10:
        return "R";
    case 11:
        return "WET";
    case 12:
        return "PITCH";
    case 13:
        return "MOD";
    case 15:
        return "MOD MIX";
    case 16:
        return "OSC 2";
    case 17:
        return "OSC 3";
    case 18:
        return "OSC 1";
    case 19:
        return "OSC 2";
    case 20:
        return "OSC 3";
    case 24:
        return "NOISE";
    case 25:
        return "EXT IN";
    case 26:
        return "CUTOFF";
    case 27:
        return "EMPHASIS";
    case 28:
        return "CONTOUR";
    case 29:
    case 32:
        return "ATTACK";
    case 30:
    case 33:
        return "DECAY";
    case 31:
    case 34:
        return "SUSTAIN";
    case 35:
        return "RATE";
    case 100:
        return "ON";
    case 104:
        return "A-440";
    case 105:
        return "MODE";
    case 106:
        return "SPEED";
    case 107:
        return "SYNC";
    case 108:
        return "HOLD";
    case 109:
        return "OCT";
    case 110:
        return "PLAY";
    case 111:
        return "REP";
    case 114:
        return "TYPE";
    case 116:
        return "SYNC";
    case 117:
        return "RANGE";
    case 118:
        return "BEND";
    case 131:
        return "KBD";
    case 132:
        return "OSC MOD";
    case 133:
        return "SYNC";
    case 134:
    case 135:
    case 136:
    case 137:
        return "ON";
    case 138:
        return "EXT";
    case 139:
        return "PINK";
    case 140:
        return "FLT MOD";
    case 141:
        return "1";
    case 142:
        return "2";
    case 144:
        return "LEGATO";
    case 145:
        return "POLY";
    case 146:
        return "UNISON";
    case 149:
        return "SOFT";
    case 151:
        return "SYNC";
    default:
        return nullptr;
    }
}

std::vector<SectionRow> sectionRows(Page page)
{
    // Built before the page test because both pages show these sections; an edit here changes
    // both.
    const std::vector<Section> main = {
        {"CONTROLLERS", {1, 2, 15, 132, 131}},
        {"OSCILLATORS", {123, 124, 125, 133, 16, 17, 126, 127, 128}},
        {"MIXER", {18, 19, 20, 134, 138, 135, 137, 136, 25, 24, 139, -2}},
        {"FILTER AND CONTOURS", {140, 141, 142, 26, 27, 28, 29, 30, 31, 32, 33, 34}},
        {"OUTPUT", {0, 104, 3}},
        {"VOICES", {146, 145, 149}},
    };
    // The single row spans 214 units, from 142 to 356.
    if (page == Page::Closed)
        return {{142, 356, main}};
    // The extra row comes first, and the shared one starts lower, at 170, but keeps its bottom at
    // 356, leaving it 186 units.
    return {
        {28,
         117,
         {{"MODULATION MATRIX",
           {36, 37, 38, 39, 40, 41, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163}},
          {"LFO", {35, 150, 151}},
          {"ARPEGGIATOR", {107, 106, 110, 108, 105, 109, 111}},
          {"CHORUS", {114, 4, 5, 6}},
          {"DELAY", {7, 9, 8, 10, 11, 116}}}},
        {170, 356, main}};
}

} // namespace artgen
