#pragma once

// The instrument library of one registered product: the file named after the product in its
// install folder, "<install folder>/<product name>.so", opened by that absolute path and never
// closed. Its entry point is the export "VSTPluginMain", or "main" when it has only that.
//
// UI thread only.

#include "RegisteredProducts.h"
#include "VstInterface.h"

#include <string>

using VstEntryPoint = AEffect* (*)(audioMasterCallback host);

class InstrumentLibrary
{
public:
    InstrumentLibrary() = default;
    // The module stays loaded: an instrument's code may outlive its last instance.
    ~InstrumentLibrary() = default;
    InstrumentLibrary(const InstrumentLibrary&) = delete;
    InstrumentLibrary& operator=(const InstrumentLibrary&) = delete;

    // Opens the product's library and finds its entry point; true when there is one. An install
    // folder that is not an absolute path to a folder, or a product name that could be a path,
    // loads nothing and shows nothing. A library that does not open shows "Could not load dll",
    // captioned with the loader's error text; a library without an entry point shows nothing.
    bool load(const RegisteredProduct& product);

    // The entry point, or null.
    VstEntryPoint entry() const { return entryPoint; }

    // "<install folder>/<product name>.so" (".so" is added only to a name without it); "" when
    // either part is not fit to name a library.
    static std::string libraryPath(const RegisteredProduct& product);

private:
    void* module = nullptr;
    VstEntryPoint entryPoint = nullptr;
};
