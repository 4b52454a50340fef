#pragma once

// The preset parameter text of a program, the inverse of its reader (PresetText.h):
//
//     Nom Solo                 the preset's name line
//     @ATTR style=lead         the preset's attributes, one a line
//     VOLUME 0.800000012       then every key of the program and its value, one pair a line
//
// Values carry nine significant digits and "." as the decimal point whatever the locale, so
// that reading the text back gives every value bit for bit. Selection parameters (120-122) and
// the four parameters without a key are not part of a preset and are not written.

#include <string>
#include <vector>

class ProgramStore;

std::string writePresetText(const char* name, const std::vector<std::string>& attributes,
                            const ProgramStore& program);
