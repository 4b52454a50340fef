#pragma once

// The loader seam in front of the support library. The instrument loads the library for each
// call and releases it afterwards:
//
//     HelperLibrary library = loadHelperLibrary();
//     auto countFiles = library.find<DolvectCount>("GetNbFiles");
//     if (countFiles != nullptr)
//         n = countFiles(folder);                      // released when library goes
//
// The default loader takes lib<name>.so from the folder of the module that holds this code
// (tessaphon.so, or a test program), as an absolute path: never from the working folder nor
// the system's search path. Tests install their own loader to make the library, or one export,
// missing.

#include "Dolvect.h"

namespace dolvect
{
struct Loader
{
    void* (*load)(void* user, const char* bareName);                   // module, or null
    void* (*lookup)(void* user, void* module, const char* exportName); // export, or null
    void (*release)(void* user, void* module);
    void* user;
};

// The loader that reads from the module's own folder.
Loader defaultLoader();

// Replaces the loader (null restores the default) and forgets that the library was found
// missing. Called before other threads use the library.
void setLoader(const Loader* loader);

// One loading of the library; releases it when it goes.
class HelperLibrary
{
public:
    HelperLibrary() = default;
    ~HelperLibrary();
    HelperLibrary(HelperLibrary&& other) noexcept;
    HelperLibrary& operator=(HelperLibrary&& other) noexcept;
    HelperLibrary(const HelperLibrary&) = delete;
    HelperLibrary& operator=(const HelperLibrary&) = delete;

    bool loaded() const { return module != nullptr; }

    // The export of that name, or null (also when the library is not loaded).
    template <typename Function> Function find(const char* exportName) const
    {
        return reinterpret_cast<Function>(lookup(exportName));
    }

private:
    friend HelperLibrary loadHelperLibrary();
    explicit HelperLibrary(void* loadedModule) : module(loadedModule) {}
    void* lookup(const char* exportName) const;
    void release();

    void* module = nullptr;
};

// Loads the library by its bare name, "Dolvect"; not loaded() when it cannot be had.
HelperLibrary loadHelperLibrary();

// True for the first caller since the loader was set that found the library missing, so that
// the missing library is announced once per process, not at every call. Any thread.
bool claimMissingLibraryNotice();
} // namespace dolvect
