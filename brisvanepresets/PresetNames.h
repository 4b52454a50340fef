#pragma once

// The names of the preset tree: the fixed texts its lookups answer, and the one rule every bank,
// sub-bank and preset name follows.

#include <cstddef>
#include <cstring>
#include <string>

constexpr const char* kAllBankName = "All";   // what the aggregated bank is called
constexpr const char* kMissingName = "Error"; // the name of an element that does not exist

constexpr std::size_t kMaxNameLength = 255;
constexpr int kNameOk = 0;
constexpr int kErrNameRefused = -1;

// Copies text into name: kErrNameRefused, leaving name as it was, for no text or one of more
// than kMaxNameLength characters.
inline int assignName(std::string& name, const char* text)
{
    if (text == nullptr || std::strlen(text) > kMaxNameLength)
        return kErrNameRefused;
    name = text;
    return kNameOk;
}

// Index of the first element of elements (pointers to objects with getName) whose name is
// exactly name; -1 when none, or for no name.
template <typename List> int findByName(const List& elements, const char* name)
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        if (std::strcmp(elements[i]->getName(), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
