/*
 * Lists a folder in two steps, a count that sizes a table of fixed-width rows and a call that
 * fills it, and reports removals on stderr.
 */
#include "StoreListing.h"

#include "CCPFileIO.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

bool listNames(CCPFileIO& file, const std::string& sub, Listing what,
               std::vector<std::string>& names, bool* complete)
{
    names.clear();
    const int count = what == Listing::Files ? file.countFiles(sub) : file.countDirs(sub);
    if (count < 0)
        return false;
    const int room = std::min(count, kMaxListedNames);
    std::unique_ptr<char[][kListNameBytes]> table(new char[std::max(room, 1)][kListNameBytes]);
    const int listed = room == 0 ? 0
                                 : (what == Listing::Files ? file.fileList(sub, room, table.get())
                                                           : file.dirList(sub, room, table.get()));
    if (listed < 0)
        return false;
    // Bounded by room because listed may exceed the rows allocated; strnlen keeps a name without a
    // terminator inside its row.
    for (int i = 0; i < std::min(listed, room); ++i)
        names.emplace_back(table[i], strnlen(table[i], kListNameBytes));
    // 1500 entries are cut to 1024 and so incomplete, as is a listing whose number differs from
    // the earlier count.
    if (complete != nullptr)
        *complete = count <= kMaxListedNames && listed == count;
    return true;
}

void logRemoval(const std::string& what, const char* why)
{
    std::fprintf(stderr, "Preset store: removing %s (%s)\n", what.c_str(), why);
}
