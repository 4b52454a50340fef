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
