/*
 * Paints the fixed background of either page: material, bar, control panel and keyboard panel,
 * with the slots, scales and words that surround the widgets. PagePainter walks the layout tables
 * and keeps a shared list of occupied boxes, to which widgets, titles, dividers and placed labels
 * are added. Each label takes the first free spot against that list, so the order of drawing
 * decides where words land. Dividers and selector lettering are collected along the way, because a
 * divider can be cut only once the lettering is known.
 */
#include "PageArt.h"

#include "ControlArt.h"
#include "PanelLayout.h"
#include "PanelWords.h"
#include "StyleRows.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace artgen
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// A rectangle in page pixels, y pointing down, with x0 <= x1 and y0 <= y1 once filled in.
struct Box
{
    double x0, y0, x1, y1;
    // The comparisons are strict, so boxes that merely share an edge do not intersect. Label
    // placement relies on this when a word sits exactly at its margin.
    bool intersects(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool inside(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};

// A row's y counts from the top of its panel; adding `top` turns it into a page coordinate, which
// the rest of the painter works in.
Box widgetBox(const layout::WidgetRow& w, int top)
{
    return {double(w.x), double(w.y + top), double(w.x + w.width), double(w.y + top + w.height)};
}

bool isMember(const Section& s, const layout::WidgetRow& w)
{
    // Members are parameter numbers, except that -2 takes in every lamp by its kind.
    for (int id : s.members)
        if (id == w.parameter || (id == -2 && w.kind == layout::WidgetKind::Lamp))
            return true;
    return false;
}

TextStyle labelStyle()
{
    TextStyle s;
    s.size = 10.5;
    s.condense = 0.88;
    s.tracking = 0.2;
    return s;
}

TextStyle titleStyle()
{
    TextStyle s;
    s.size = 9.5;
    s.tracking = 1.4;
    s.colour = palette::kAccent;
    return s;
}

// The brushed graphite of the whole panel.
void drawMaterial(cairo_t* cr, double y0, double y1)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, palette::kPanelTop.r, palette::kPanelTop.g,
                                     palette::kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::kPanelBottom.r, palette::kPanelBottom.g,
                                     palette::kPanelBottom.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, y0, layout::kWindowWidth, y1 - y0);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Fine horizontal brushing: faint lines whose strength follows a fixed hash of the row.
    cairo_set_line_width(cr, 1);
    for (int y = int(y0); y < int(y1); ++y)
    {
        // The hash depends on the row number alone, so both pages get the same brushing and a new
        // run repeats it exactly. Separate bits feed strength, light or dark, start and length.
        const uint32_t h = hash(uint32_t(y), 17);
        const double a = ((h & 0xFF) / 255.0) * 0.035;
        cairo_set_source_rgba(cr, (h & 0x100) ? 1 : 0, (h & 0x100) ? 1 : 0, (h & 0x100) ? 1 : 0, a);
        const double x0 = (h >> 9) % 300;
        cairo_move_to(cr, x0, y + 0.5);
        // Starts fall between 0 and 299 and lengths between 400 and 999, so the line ends are
        // scattered. The half pixel in y centres the line on its row; without it the line would
        // blur over two.
        cairo_line_to(cr, x0 + 400 + (h >> 20) % 600, y + 0.5);
        cairo_stroke(cr);
    }
}

// A dark line with a faint light one a pixel right and down, which reads as a groove. Pass whole
// coordinates: the added half pixels then keep both lines sharp. The pair takes two pixels across,
// which the divider obstacles allow for.
void engravedLine(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.09);
    cairo_move_to(cr, x0 + 1.5, y0 + 1.5);
    cairo_line_to(cr, x1 + 1.5, y1 + 1.5);
    cairo_stroke(cr);
}

void screw(cairo_t* cr, double x, double y)
{
    // The gradient's inner centre is shifted a pixel up and left of the head, so the screw looks
    // lit from that side.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - 1, y - 1, 0, x, y, 3.5);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.62, 0.64, 0.67);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.23, 0.25);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, 3.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1.1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_move_to(cr, x - 2.2, y - 1.2);
    cairo_line_to(cr, x + 2.2, y + 1.2);
    cairo_stroke(cr);
}

// A fold handle across an invisible strip: a hinge groove and a centred tab with its word.
void drawFoldHandle(cairo_t* cr, const Box& strip, const char* word, bool pointsDown)
{
    const double cy = std::floor((strip.y0 + strip.y1) / 2);
    engravedLine(cr, strip.x0 + 4, cy, strip.x1 - 6, cy);
    engravedLine(cr, strip.x0 + 4, cy + 3, strip.x1 - 6, cy + 3);
    const double tabW = 150;
    const double tabH = 17;
    const double tx = std::floor((strip.x0 + strip.x1 - tabW) / 2);
    // Centres the tab between the two grooves, whose middle is cy + 1.5: with a height of 17 it
    // runs from cy - 7 to cy + 10.
    const double ty = cy + 1.5 - tabH / 2;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    // A darker shape goes underneath, showing one pixel at each side and two below the tab, as a
    // rim and a shadow.
    roundedRect(cr, tx - 1, ty, tabW + 2, tabH + 2, 8.5);
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, ty, 0, ty + tabH);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.30, 0.32, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.17, 0.18, 0.20);
    cairo_set_source(cr, p);
    roundedRect(cr, tx, ty, tabW, tabH, 8);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    TextStyle s = labelStyle();
    s.tracking = 1.5;
    drawText(cr, word, tx + tabW / 2, ty + 12, s);
    for (double side : {tx + 16, tx + tabW - 16})
    {
        setColour(cr, palette::kAccent);
        // The sign flips the arrow about the tab's middle: 1 puts the tip below its base, -1
        // above.
        const double d = pointsDown ? 1 : -1;
        cairo_move_to(cr, side - 4, ty + tabH / 2 - 2 * d);
        cairo_line_to(cr, side + 4, ty + tabH / 2 - 2 * d);
        cairo_line_to(cr, side, ty + tabH / 2 + 2.5 * d);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

void drawDisplayPatch(cairo_t* cr, const Box& b)
{
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_rectangle(cr, b.x0 - 1, b.y0 - 1, b.x1 - b.x0 + 2, b.y1 - b.y0 + 2);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    // The lit line lies on the rim just below the display, so the display fill that follows does
    // not cover it.
    cairo_rectangle(cr, b.x0 - 1, b.y1, b.x1 - b.x0 + 2, 1);
    cairo_fill(cr);
    setColour(cr, palette::kDisplay);
    cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    cairo_fill(cr);
}

void drawSliderSlot(cairo_t* cr, const Box& b, const layout::SliderStyleRow& s)
{
    const double cx = (b.x0 + b.x1) / 2;
    // The slot follows the centre of the handle, which starts half a handle below the widget's top
    // and moves by the style's travel.
    const double top = b.y0 + s.handleHeight / 2.0;
    const double bottom = top + s.travel;
    setColour(cr, rgb(8, 9, 10));
    roundedRect(cr, cx - 2, top - 2, 4, bottom - top + 4, 2);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    for (int k = 0; k < s.steps; ++k)
    {
        // Spreads the marks over the travel with one at each end: a travel of 50 with 6 steps puts
        // them 10 pixels apart. The style needs at least two steps, as the division is by steps -
        // 1.
        const double y = std::floor(top + s.travel * k / (s.steps - 1.0)) + 0.5;
        setColour(cr, palette::kLabelDim);
        cairo_move_to(cr, b.x0 + 1, y);
        cairo_line_to(cr, b.x0 + 5, y);
        cairo_move_to(cr, b.x1 - 5, y);
        cairo_line_to(cr, b.x1 - 1, y);
        cairo_stroke(cr);
    }
}

// The positions of a selector knob, lettered or pictured round it at the angles its frames
// point to.
void drawSelectorPositions(cairo_t* cr, const layout::WidgetRow& w, int top,
                           std::vector<Box>& lettering)
{
    const double cx = w.x + w.width / 2.0;
    const double cy = w.y + top + w.height / 2.0;
    const double rb = knobBodyRadius(w.width, w.height, KnobLook::Selector);
    // These tables are indexed by frame number, so their order must match the knob's frames, and a
    // style's frame count must not exceed the length of the table its parameter selects.
    static const char* const kRanges[] = {"Low", "32'", "16'", "8'", "4'", "2'"};
    static const char* const kRanges3[] = {"LowMono", "Low", "32'", "16'", "8'", "4'", "2'"};
    static const WaveIcon kWaves12[] = {WaveIcon::Triangle,  WaveIcon::SawTriangle,
                                        WaveIcon::Saw,       WaveIcon::Square,
                                        WaveIcon::WidePulse, WaveIcon::NarrowPulse};
    static const WaveIcon kWaves3[] = {WaveIcon::Triangle,  WaveIcon::InvertedSaw,
                                       WaveIcon::Saw,       WaveIcon::Square,
                                       WaveIcon::WidePulse, WaveIcon::NarrowPulse};
    static const WaveIcon kLfo[] = {WaveIcon::Sine,   WaveIcon::SawDown, WaveIcon::SawUp,
                                    WaveIcon::Square, WaveIcon::Noise,   WaveIcon::SampleHold};
    const int count = layout::kKnobStyles[w.style].frameCount;
    for (int k = 0; k < count; ++k)
    {
        const double a = kKnobStartAngle + (kKnobEndAngle - kKnobStartAngle) * k / (count - 1);
        // Angle 0 points straight down and grows clockwise on screen: a quarter turn gives (-1,
        // 0), to the left, and a half turn gives (0, -1), up.
        const double dx = -std::sin(a);
        const double dy = std::cos(a);
        // A tick at the body's edge, then the position's word or picture beyond it.
        cairo_set_line_width(cr, 1.2);
        setColour(cr, palette::kLabelDim);
        cairo_move_to(cr, cx + dx * (rb + 1.5), cy + dy * (rb + 1.5));
        const double tick = w.parameter == 125 ? 3 : 4;
        cairo_line_to(cr, cx + dx * (rb + tick), cy + dy * (rb + tick));
        cairo_stroke(cr);
        const bool lettered = w.parameter >= 123 && w.parameter <= 125;
        // The range words stand a little further out than the pictures; the seven of the third
        // oscillator, closer together, nearer and with shorter ticks, for their left neighbour's
        // sake.
        const double r = rb + (!lettered ? 8.5 : w.parameter == 125 ? 8 : 9.5);
        const double px = cx + dx * r;
        const double py = cy + dy * r;
        if (lettered)
        {
            TextStyle s = labelStyle();
            s.size = w.parameter == 125 ? 7.2 : 8;
            s.condense = w.parameter == 125 ? 0.8 : 0.85;
            s.tracking = 0;
            s.colour = palette::kLabel;
            const std::string text = w.parameter == 125 ? kRanges3[k] : kRanges[k];
            const double tw = textWidth(cr, text, s);
            // Words on the left end at the tick, words on the right start there.
            const double tuck = w.parameter == 125 ? 3.5 : 2;
            // The result is the word's centre. For a word 12 wide on the left with a tuck of 2,
            // the centre is px - 4, so the word runs from px - 10 to px + 2 and grows away from
            // the knob.
            const double x = dx < -0.3 ? px + tuck - tw / 2 : dx > 0.3 ? px - tuck + tw / 2 : px;
            // The words under the knob drop clear of their ticks.
            const double drop = dy > 0.7 ? 1.5 : 0;
            drawText(cr, text, x, py + 3 + drop, s);
            // The box records where the word really ended up, after tuck and drop. It later cuts
            // the dividers and keeps labels away.
            lettering.push_back({x - tw / 2, py - 4 + drop, x + tw / 2, py + 4 + drop});
        }
        else
        {
            const WaveIcon icon = w.parameter == 150   ? kLfo[k]
                                  : w.parameter == 128 ? kWaves3[k]
                                                       : kWaves12[k];
            drawWaveIcon(cr, icon, px, py, 8, 5, palette::kLabel);
            lettering.push_back({px - 5, py - 4, px + 5, py + 4});
        }
    }
}

// Paints one page through a context it only borrows, which must outlive it. Make a new painter for
// each page: the lettering gathered for the control panel is not cleared afterwards.
class PagePainter
{
public:
    PagePainter(cairo_t* cr, Page page) : cr(cr), page(page) {}

    void paint()
    {
        // The material covers the full window, so it has to come before everything else.
        drawMaterial(cr, 0, layout::kWindowHeight);
        drawBar();
        drawControlPanel();
        drawKeyboardPanel();
    }

private:
    cairo_t* cr;
    Page page;
    // Boxes a label may not cover, in page pixels. drawKeyboardPanel empties the list, as each
    // panel places its labels on its own.
    std::vector<Box> obstacles;
    // Vertical lines stored as boxes of zero width. drawSectionRow collects them and drawDividers
    // draws and clears them.
    std::vector<Box> dividers;
    std::vector<Box> lettering; // the selector knobs' words and pictures

    // Dividers run between sections, broken where a knob's lettering reaches across them.
    void drawDividers()
    {
        for (const Box& d : dividers)
        {
            // The end of what is already dealt with; it moves down the divider from cut to cut.
            double y = d.y0;
            std::vector<Box> cuts;
            for (const Box& l : lettering)
                if (l.x0 <= d.x0 + 2 && l.x1 >= d.x0)
                    cuts.push_back(l);
            // The walk needs the cuts from top to bottom. On a divider from 100 to 200, lettering
            // at 120 to 128 and 126 to 134 gives one line from 100 to 118 and another from 136 to
            // 200.
            std::sort(cuts.begin(), cuts.end(),
                      [](const Box& a, const Box& b) { return a.y0 < b.y0; });
            for (const Box& c : cuts)
            {
                if (c.y0 - 2 > y)
                    engravedLine(cr, d.x0, y, d.x0, c.y0 - 2);
                // Taking the larger value keeps a short cut that lies within a taller one from
                // moving the walk back up.
                y = std::max(y, c.y1 + 2);
            }
            if (y < d.y1)
                engravedLine(cr, d.x0, y, d.x0, d.y1);
        }
        dividers.clear();
    }

    const layout::PanelLayout& controlPanel() const
    {
        return page == Page::Closed ? layout::kClosedControlPanel : layout::kOpenControlPanel;
    }

    void drawBar()
    {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, layout::kBarHeight);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.17, 0.19);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.09, 0.095, 0.105);
        cairo_set_source(cr, p);
        cairo_rectangle(cr, 0, 0, layout::kWindowWidth, layout::kBarHeight);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        setColour(cr, rgb(6, 6, 7));
        cairo_rectangle(cr, 0, layout::kBarHeight - 1, layout::kWindowWidth, 1);
        cairo_fill(cr);
        TextStyle s = labelStyle();
        s.colour = palette::kLabelDim;
        s.size = 9;
        // The menus without words of their own are named in the gaps before them.
        drawText(cr, "CH", 663, 17, s);
        drawText(cr, "VOICES", 729, 17, s);
        drawText(cr, "PRIO", 793, 17, s);
    }

    void addWidgetObstacles(const layout::PanelLayout& panel)
    {
        for (int i = 0; i < panel.count; ++i)
        {
            const layout::WidgetRow& w = panel.rows[i];
            // Buttons and hit zones block their full box; the others give up the empty strip that
            // reach finds under a knob.
            if (w.kind == layout::WidgetKind::Button || w.kind == layout::WidgetKind::HitZone)
                obstacles.push_back(widgetBox(w, panel.backgroundTop));
            else
                obstacles.push_back(reach(w, widgetBox(w, panel.backgroundTop)));
        }
    }

    // A label keeps `m` pixels clear of every widget and word, so none seems to touch another.
    bool place(const Box& candidate, const Box& area, double m)
    {
        // The limit is tested without the margin, so a word may touch the area's edge although it
        // must stand clear of obstacles.
        if (!candidate.inside(area))
            return false;
        // Words side by side read apart with less.
        const double mx = std::min(m, 1.5);
        // Growing the candidate alone is enough to keep the gap. With m = 2 it grows by 1.5 at the
        // sides and 2 above and below.
        const Box clear = {candidate.x0 - mx, candidate.y0 - m, candidate.x1 + mx,
                           candidate.y1 + m};
        for (const Box& o : obstacles)
            if (clear.intersects(o))
                return false;
        return true;
    }

    // Places `text` beside `b`: below, above, right or left, where it covers nothing.
    void label(const std::string& text, const Box& b, const Box& area, bool preferAbove = false,
               bool preferRight = false, bool compact = false)
    {
        TextStyle s = labelStyle();
        if (compact)
        {
            s.size = 8.5;
            s.condense = 0.84;
            s.tracking = 0;
        }
        // A widget under 30 pixels wide gets the smallest starting style, even when a compact one
        // was asked for.
        if (b.x1 - b.x0 < 30)
        {
            s.size = 8;
            s.condense = 0.8;
            s.tracking = 0;
        }
        // Tries in turn: as wished; narrower at the same height, so a row's words stay one size;
        // smaller; smaller and packed closer; smallest and closest.
        struct Try
        {
            double size, condense; // 0: as wished
            bool tight;
        };
        const Try tries[] = {{0, 0, false},
                             {0, 0.8, false},
                             {8.5, 0.84, false},
                             {8.5, 0.84, true},
                             {7.5, 0.8, true}};
        // Kept because `s` is overwritten on each try. Taking the smaller of wish and try means
        // that a later try cannot make a word larger or wider than it was wished.
        const TextStyle wished = s;
        for (const Try& t : tries)
        {
            if (t.condense > 0)
            {
                s.size = t.size > 0 ? std::min(t.size, wished.size) : wished.size;
                s.condense = std::min(t.condense, wished.condense);
                s.tracking = 0;
            }
            const bool tight = t.tight;
            const double tw = std::ceil(textWidth(cr, text, s));
            const double th = 8;
            const double cx = (b.x0 + b.x1) / 2;
            const double cy = (b.y0 + b.y1) / 2;
            // The gap is larger than the margin used with it (3 against 2, or 2 against 0.5), so
            // the widget's own box in the obstacle list does not turn its label away.
            const double g = tight ? 2 : 3; // from the widget's edge to its word
            const Box below = {cx - tw / 2, b.y1 + g, cx + tw / 2, b.y1 + g + th};
            const Box above = {cx - tw / 2, b.y0 - g - th, cx + tw / 2, b.y0 - g};
            const Box right = {b.x1 + g, cy - th / 2, b.x1 + g + tw, cy + th / 2};
            const Box left = {b.x0 - g - tw, cy - th / 2, b.x0 - g, cy + th / 2};
            // Beside the widget again, but level with its bottom instead of its middle, for when
            // something blocks the middle.
            const Box rightLow = {b.x1 + g, b.y1 - th, b.x1 + g + tw, b.y1 - 1};
            // The wished side comes first and the rest follow without repeats: below, above,
            // right, left, low right by default. If both wishes are set, right wins.
            const Box order[5] = {preferRight   ? right
                                  : preferAbove ? above
                                                : below,
                                  preferAbove || preferRight ? below : above,
                                  preferRight ? above : right, left, rightLow};
            // All five places are tried before the text shrinks, so a word prefers another side at
            // full size to the wished side in a smaller one.
            for (const Box& c : order)
                if (place(c, area, tight ? 0.5 : 2))
                {
                    drawText(cr, text, (c.x0 + c.x1) / 2, c.y1 - 0.5, s);
                    // Recording the word makes later labels avoid it, so the order in which
                    // widgets are labelled changes the result.
                    obstacles.push_back(c);
                    return;
                }
        }
        // The label is left out and the page is still produced; this message is the only sign of
        // it.
        std::fprintf(stderr, "artgen: no room for the label %s\n", text.c_str());
    }

    void drawControlPanel()
    {
        const layout::PanelLayout& panel = controlPanel();
        const int top = panel.backgroundTop;
        // Labels stop at 358, just above the bottom rail at 359, and 4 pixels short of each side.
        const Box area = {4, double(top), layout::kWindowWidth - 4.0, 358};
        // Widgets are entered before any word is placed, so a label avoids those not yet labelled
        // too.
        addWidgetObstacles(panel);

        // The fold handle over the invisible strip, and on the closed page the name plate above.
        for (int i = 0; i < panel.count; ++i)
            if (panel.rows[i].kind == layout::WidgetKind::Button)
            {
                const Box strip = widgetBox(panel.rows[i], top);
                drawFoldHandle(cr, strip, page == Page::Closed ? "OPEN PANEL" : "CLOSE PANEL",
                               page == Page::Closed);
                if (page == Page::Closed)
                    drawNamePlate(Box{0, double(top), layout::kWindowWidth + 0.0, strip.y0});
            }

        for (const SectionRow& row : sectionRows(page))
            drawSectionRow(panel, row, area);

        for (int i = 0; i < panel.count; ++i)
        {
            const layout::WidgetRow& w = panel.rows[i];
            const Box b = widgetBox(w, top);
            if (w.kind == layout::WidgetKind::Choice)
                drawDisplayPatch(cr, b);
            else if (w.kind == layout::WidgetKind::Slider)
                drawSliderSlot(cr, b, layout::kSliderStyles[w.style]);
            else if ((w.kind == layout::WidgetKind::Knob) &&
                     layout::kKnobStyles[w.style].frameCount <= 7)
                drawSelectorPositions(cr, w, top, lettering);
        }
        // Selector lettering joins the obstacles before the labels are placed; otherwise a label
        // could land on a range word or a wave picture.
        for (const Box& l : lettering)
            obstacles.push_back(l);
        labelWidgets(panel, area);
        drawGroupCaptions(panel);
        // Dividers wait until now because their breaks depend on the lettering of all the selector
        // knobs.
        drawDividers();

        // The bottom rail, the same on both pages: the fold frames stop above it.
        engravedLine(cr, 0, 359, layout::kWindowWidth, 359);
        // The right screw's centre is 9 from the width because the last pixel column is the width
        // less one, which mirrors the left one at 8.
        for (double x : {8.0, layout::kWindowWidth - 9.0})
            screw(cr, x, 369);
    }

    // Knobs are labelled first, so that switches and lists take the room knobs leave.
    void labelWidgets(const layout::PanelLayout& panel, const Box& area)
    {
        const int top = panel.backgroundTop;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < panel.count; ++i)
            {
                const layout::WidgetRow& w = panel.rows[i];
                const bool knob = w.table == layout::StyleTable::Knob;
                // Pass 0 skips whatever is not a knob and pass 1 skips the knobs. The test goes by
                // style table, not by widget kind.
                if (knob == (pass == 1))
                    continue;
                labelWidget(w, widgetBox(w, top), area);
            }
    }

    // Under a knob's scale the frame is empty: a label may reach up into it.
    static Box reach(const layout::WidgetRow& w, Box b)
    {
        // Applies to round knobs with more than 7 frames; those with fewer are drawn as selectors,
        // with lettering around them. Both the obstacle list and labelWidget use this shortened
        // box, and they must agree, or a knob would block its own label.
        if (w.table == layout::StyleTable::Knob && layout::kKnobStyles[w.style].circularAllowed &&
            layout::kKnobStyles[w.style].frameCount > 7)
            b.y1 -= w.height >= 36 ? 4 : 2;
        return b;
    }

    // Chooses the word and the wished side. The order of the tests matters, as a choice list is
    // named by its slot before its parameter is looked at. A parameter for which labelFor returns
    // null gets no label and no message.
    void labelWidget(const layout::WidgetRow& w, Box b, const Box& area)
    {
        b = reach(w, b);
        {
            if (w.kind == layout::WidgetKind::Choice)
            {
                const bool source = w.style == 0;
                // Each slot takes two neighbouring parameters, destination then source: 152 and
                // 153 both give slot 1. The number is added to '0' as one character, so it works
                // for a single digit.
                const int slot = source ? (w.parameter - 151) / 2 : (w.parameter - 150) / 2;
                label(std::string(source ? "SOURCE " : "DEST ") + char('0' + slot), b, area, true,
                      false, true);
            }
            else if (w.kind == layout::WidgetKind::Lamp)
                label("CLIP", b, area);
            else if (w.parameter >= 36 && w.parameter <= 41)
                return; // the slot's amount: its source and destination name the slot
            else if (w.parameter == 102 || w.parameter == 103)
                pedalLabel(w.parameter == 102 ? "GLIDE" : "RELEASE", b);
            else if (const char* text = labelFor(w.parameter))
                // The keyboard-follow switches are numbered beside them, under one caption; the
                // mixer's on switches are named beside them, a column of words.
                label(text, b, area, false,
                      w.parameter == 141 || w.parameter == 142 ||
                          (w.parameter >= 134 && w.parameter <= 138));
        }
    }

    // A word over a pair of knobs that share it: the delay's times and feedbacks.
    void drawGroupCaptions(const layout::PanelLayout& panel)
    {
        struct Group
        {
            int first;
            int second;
            const char* text;
            bool below;
        };
        for (const Group& g : {Group{7, 9, "TIME", false}, Group{8, 10, "FEEDBACK", false},
                               Group{141, 142, "KEYBOARD", true}})
        {
            // Starts inside out, so the first box found replaces every side. If neither widget is
            // on this panel it stays that way, and the test below skips the caption.
            Box span = {1e9, 1e9, -1e9, -1e9};
            for (int i = 0; i < panel.count; ++i)
                if (panel.rows[i].parameter == g.first || panel.rows[i].parameter == g.second)
                {
                    const Box b = widgetBox(panel.rows[i], panel.backgroundTop);
                    span = {std::min(span.x0, b.x0), std::min(span.y0, b.y0),
                            std::max(span.x1, b.x1), std::max(span.y1, b.y1)};
                }
            if (span.x0 > span.x1)
                continue;
            TextStyle s = labelStyle();
            s.size = 8.5;
            s = fitText(cr, g.text, s, span.x1 - span.x0 + 4);
            // Captions have fixed places: they are neither tested against the obstacles nor added
            // to them.
            drawText(cr, g.text, (span.x0 + span.x1) / 2, g.below ? span.y1 + 8.5 : span.y0 - 3, s);
        }
    }

    // The pedal switches are wide: their words sit in their own left part, the switch at right.
    void pedalLabel(const char* text, const Box& b)
    {
        TextStyle s = labelStyle();
        s.size = 8;
        s.condense = 0.78;
        s.tracking = 0;
        drawText(cr, text, b.x0 + 2, (b.y0 + b.y1) / 2 + 3.5, s, Align::Left);
    }

    void drawSectionRow(const layout::PanelLayout& panel, const SectionRow& row, const Box& area)
    {
        const int top = panel.backgroundTop;
        // One box per section, in the same order, holding all its widgets on this panel. Each
        // section needs at least one widget here, since the dividers are worked out from the edges
        // of neighbouring boxes.
        std::vector<Box> spans;
        for (const Section& s : row.sections)
        {
            Box span = {1e9, 1e9, -1e9, -1e9};
            for (int i = 0; i < panel.count; ++i)
                if (isMember(s, panel.rows[i]))
                {
                    const Box b = widgetBox(panel.rows[i], top);
                    span = {std::min(span.x0, b.x0), std::min(span.y0, b.y0),
                            std::max(span.x1, b.x1), std::max(span.y1, b.y1)};
                }
            spans.push_back(span);
        }
        // Dividers halfway between neighbouring sections, titles centred over each.
        for (std::size_t i = 0; i < spans.size(); ++i)
        {
            // Halfway to the neighbour, rounded down to a whole pixel for a sharp line. If one
            // section ends at 200 and the next starts at 211, the boundary is 205 and the divider
            // stands at 204.
            const double left =
                i == 0 ? area.x0 + 4 : std::floor((spans[i - 1].x1 + spans[i].x0) / 2);
            const double right = i + 1 == spans.size()
                                     ? area.x1 - 4
                                     : std::floor((spans[i].x1 + spans[i + 1].x0) / 2);
            if (i > 0)
            {
                dividers.push_back({left - 1, row.titleTop + 1, left - 1, row.bottom});
                obstacles.push_back(
                    {left - 1, row.titleTop, left + 1, row.bottom}); // line and light
            }
            // The title shrinks to fit its section with 4 pixels free at each side, and is
            // measured again afterwards because the hairlines start from its final width.
            const TextStyle s = fitText(cr, row.sections[i].title, titleStyle(), right - left - 8);
            const double cx = (left + right) / 2;
            const double tw = textWidth(cr, row.sections[i].title, s);
            drawText(cr, row.sections[i].title, cx, row.titleTop + 9, s);
            // A hairline either side of the title, out to the dividers, where there is room.
            const double gap = 6;
            const double y = row.titleTop + 5.5;
            cairo_set_line_width(cr, 1);
            setColour(cr, palette::kAccentDim);
            // A piece shorter than 6 pixels is dropped. With the section from 100 to 200 and a
            // title 50 wide, the left piece runs from 104 to 119.
            if (cx - tw / 2 - gap - (left + 4) >= 6)
            {
                cairo_move_to(cr, std::floor(left + 4), y);
                cairo_line_to(cr, std::floor(cx - tw / 2 - gap), y);
            }
            if (right - 4 - (cx + tw / 2 + gap) >= 6)
            {
                cairo_move_to(cr, std::ceil(cx + tw / 2 + gap), y);
                cairo_line_to(cr, std::floor(right - 4), y);
            }
            cairo_stroke(cr);
            // The band is blocked over the section's full width, hairlines included, so that no
            // label crosses them.
            obstacles.push_back({left, row.titleTop, right, row.titleTop + 10});
        }
    }

    void drawNamePlate(const Box& b)
    {
        TextStyle name;
        name.size = 30;
        name.tracking = 7;
        name.colour = palette::kLabel;
        // Name and subtitle share this baseline. The 11 pixels below the middle make up for text
        // being drawn upwards from its baseline.
        const double baseline = b.y0 + (b.y1 - b.y0) / 2 + 11;
        drawText(cr, "TESSAPHON", 36, baseline, name, Align::Left);
        TextStyle sub = titleStyle();
        sub.size = 10;
        sub.tracking = 2.5;
        drawText(cr, "POLYPHONIC SYNTHESIZER", layout::kWindowWidth - 36, baseline, sub,
                 Align::Right);
        screw(cr, 8, b.y0 + 8);
        screw(cr, layout::kWindowWidth - 9, b.y0 + 8);
    }

    void drawKeyboardPanel()
    {
        const layout::PanelLayout& panel = layout::kKeyboardPanelLayout;
        const int top = panel.backgroundTop;
        // The control panel's boxes are of no use here, and labels from now on are placed in the
        // keyboard panel's own area.
        obstacles.clear();
        // A raised lip between the control panel and the keyboard panel.
        setColour(cr, rgb(18, 19, 21));
        cairo_rectangle(cr, 0, top, layout::kWindowWidth, 2);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
        cairo_rectangle(cr, 0, top + 2, layout::kWindowWidth, 1);
        cairo_fill(cr);

        // The layout must hold a keyboard and a hit zone, as all the positions below come from
        // these two boxes. If it had several of a kind, the last would count.
        Box keys{}, logo{};
        for (int i = 0; i < panel.count; ++i)
        {
            if (panel.rows[i].kind == layout::WidgetKind::Keyboard)
                keys = widgetBox(panel.rows[i], top);
            if (panel.rows[i].kind == layout::WidgetKind::HitZone)
                logo = widgetBox(panel.rows[i], top);
        }
        // The key bed, a red felt strip along the keys' back, the key slip in front.
        setColour(cr, palette::kKeybed);
        // The bed reaches 8 pixels behind the keys and the felt painted over it covers the nearest
        // 6, so a dark edge of 2 stays visible.
        cairo_rectangle(cr, keys.x0 - 2, keys.y0 - 8, keys.x1 - keys.x0 + 4,
                        keys.y1 - keys.y0 + 12);
        cairo_fill(cr);
        cairo_pattern_t* felt = cairo_pattern_create_linear(0, keys.y0 - 6, 0, keys.y0);
        cairo_pattern_add_color_stop_rgb(felt, 0, 0.40, 0.05, 0.06);
        cairo_pattern_add_color_stop_rgb(felt, 1, 0.62, 0.10, 0.10);
        cairo_set_source(cr, felt);
        cairo_rectangle(cr, keys.x0, keys.y0 - 6, keys.x1 - keys.x0, 6);
        cairo_fill(cr);
        cairo_pattern_destroy(felt);
        engravedLine(cr, keys.x0 - 3, keys.y1 + 5, keys.x1 + 2, keys.y1 + 5);

        // The badge in the logo's hit zone.
        setColour(cr, rgb(22, 23, 26));
        roundedRect(cr, logo.x0 + 2, logo.y0 + 4, logo.x1 - logo.x0 - 4, logo.y1 - logo.y0 - 8, 4);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1);
        setColour(cr, palette::kAccentDim);
        // Half pixels centre the one-pixel outline on the badge's outermost pixels, instead of
        // spreading it over two.
        roundedRect(cr, logo.x0 + 2.5, logo.y0 + 4.5, logo.x1 - logo.x0 - 5, logo.y1 - logo.y0 - 9,
                    4);
        cairo_stroke(cr);
        TextStyle name;
        name.size = 14;
        name.tracking = 1.6;
        name = fitText(cr, "TESSAPHON", name, logo.x1 - logo.x0 - 14);
        drawText(cr, "TESSAPHON", (logo.x0 + logo.x1) / 2, logo.y0 + 28, name);
        TextStyle sub = titleStyle();
        sub.size = 7.5;
        sub.tracking = 1.6;
        drawText(cr, "VERSION 1.6", (logo.x0 + logo.x1) / 2, logo.y0 + 41, sub);
        obstacles.push_back(logo);
        // The keys' box is blocked together with the bed and the groove in front, so labels keep
        // off the surroundings as well.
        obstacles.push_back({keys.x0 - 2, keys.y0 - 8, keys.x1 + 2, keys.y1 + 8});

        TextStyle perf = titleStyle();
        drawText(cr, "PERFORMANCE", 66, top + 14, perf);
        // Its hairline runs on above the badge and the keys, as the sections' titles' do.
        cairo_set_line_width(cr, 1);
        setColour(cr, palette::kAccentDim);
        // The title is centred at 66, so its right end is half its width further on; 6 more pixels
        // give the same gap as the section titles have. The line also sits 3.5 pixels above the
        // baseline, as theirs does.
        cairo_move_to(cr, std::ceil(66 + textWidth(cr, "PERFORMANCE", perf) / 2 + 6), top + 10.5);
        cairo_line_to(cr, layout::kWindowWidth - 20, top + 10.5);
        cairo_stroke(cr);
        obstacles.push_back({4, double(top + 4), 128, double(top + 16)});
        for (double x : {8.0, layout::kWindowWidth - 9.0})
            for (double y : {top + 10.0, layout::kWindowHeight - 10.0})
                screw(cr, x, y);

        addWidgetObstacles(panel);
        // Labels of this panel stay to the left of the key bed, which leaves the keys and their
        // front edge free of words.
        const Box area = {1, double(top + 4), keys.x0 - 2, layout::kWindowHeight - 2.0};
        labelWidgets(panel, area);
        for (int i = 0; i < panel.count; ++i)
            if (panel.rows[i].parameter == 102)
            {
                const Box b = widgetBox(panel.rows[i], top);
                // Placed directly above the right part of the glide pedal switch, outside the
                // label search, so moving that switch moves this word with it.
                drawText(cr, "PEDAL", b.x1 - 16, b.y0 - 3, labelStyle());
            }
        // The wheels sit in a recessed well.
        for (int i = 0; i < panel.count; ++i)
            if (panel.rows[i].parameter == 12 || panel.rows[i].parameter == 13)
            {
                const Box w = widgetBox(panel.rows[i], top);
                // The well is a translucent darkening laid over the background, so the brushing
                // still shows through it.
                cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
                roundedRect(cr, w.x0 - 2, w.y0 - 2, w.x1 - w.x0 + 4, w.y1 - w.y0 + 4, 5);
                cairo_fill(cr);
            }
    }
};
} // namespace

// Returns the background alone: slots and display patches are there, but no knob bodies or slider
// handles. The context is declared after the surface, so it is released first, when the drawing is
// done.
Surface drawPageBackground(Page page)
{
    Surface surface = makeImage(layout::kWindowWidth, layout::kWindowHeight);
    Context cr = drawOn(surface);
    PagePainter(cr.get(), page).paint();
    return surface;
}

} // namespace artgen
