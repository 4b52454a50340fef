/*
 * Reaches the support library's dialogs by looking up an export by name on each call and calling
 * it through a typed pointer. The loaded library is a local object, so the pointer and whatever
 * the export returns are used before the function ends.
 */
#include "DolvectDialog.h"

#include "HelperLibrary.h"

int showDolvectDialog(int kind, const char* title, const char* text, const char* button, int extra)
{
    const dolvect::HelperLibrary library = dolvect::loadHelperLibrary();
    const auto show = library.find<DolvectShowDialog>("ShowDialog");
    if (show == nullptr)
        return -1;
    return show(kind, title, text, button, extra);
}

bool chooseDolvectFile(bool save, std::string& path)
{
    static const char* const kExtension = ".tessbank";
    const dolvect::HelperLibrary library = dolvect::loadHelperLibrary();
    const auto show =
        library.find<DolvectFileDialog>(save ? "ShowSaveDialogEx" : "ShowOpenDialogEx");
    if (show == nullptr)
        return false;
    const DolvectDialogAnswer* answer =
        show(kExtension, "Tessaphon Preset File (*.tessbank)|*.tessbank||");
    // An empty path counts as a cancel, and the caller's string is left as it was.
    if (answer == nullptr || answer->path == nullptr || *answer->path == '\0')
        return false;
    // The answer belongs to the library: copied before it is released.
    path = answer->path;
    // A bare file name is joined to the folder: "/a" and "b" give "/a/b".
    if (path.front() != '/' && answer->folder != nullptr)
        path = std::string(answer->folder) + "/" + path;
    const std::string ext = kExtension;
    // The length is tested first because the unsigned subtraction would wrap for a path shorter
    // than the nine-character extension.
    if (save &&
        (path.size() < ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext) != 0))
        path += ext;
    return true;
}
