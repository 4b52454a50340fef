#pragma once

// The words of the panels: what each control is called, and which controls each titled section
// gathers. The positions come from the layout rows; these are the names.

#include "PageArt.h"

#include <vector>

namespace artgen
{
// The label of the control showing `parameter`, or null for none.
const char* labelFor(int parameter);

struct Section
{
    const char* title;
    std::vector<int> members; // parameter ids; -2 stands for the panel's lamp
};

// Sections side by side under one band of titles, divided halfway between their widgets.
struct SectionRow
{
    double titleTop; // window rows of the title band
    double bottom;
    std::vector<Section> sections;
};

std::vector<SectionRow> sectionRows(Page page);
} // namespace artgen
