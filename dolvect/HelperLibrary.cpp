/*
 * Finds the support library beside the module this code is linked into, opens it and hands out its
 * exports through an owning, move-only handle. Loading, lookup and release all go through gLoader,
 * so a substituted loader takes over all three. The handle does not remember which loader opened
 * it, so it must be gone before setLoader swaps the loader.
 */
#include "HelperLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace dolvect
{
namespace
{
// The folder of the module this code was linked into, as an absolute path; empty when unknown.
std::string ownFolder()
{
    Dl_info info{};
    link_map* map = nullptr;
    void* address = reinterpret_cast<void*>(&ownFolder);
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return "";
    // The main program's map has no name; the kernel knows its file.
    const char* module = map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0'
                             ? map->l_name
                             : "/proc/self/exe";
    // With a null buffer realpath allocates its result, so it is freed once copied.
    char* resolved = realpath(module, nullptr);
    if (resolved == nullptr)
        return "";
    std::string path = resolved;
    std::free(resolved);
    // A module directly under the root gives an empty folder, which loadFromOwnFolder treats as
    // unknown.
    return path.substr(0, path.rfind('/'));
}

void* loadFromOwnFolder(void*, const char* bareName)
{
    const std::string folder = ownFolder();
    if (folder.empty())
        return nullptr;
    // A name with a slash makes dlopen open that very file instead of searching for it.
    const std::string path = folder + "/lib" + bareName + ".so";
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* lookupExport(void*, void* module, const char* exportName)
{
    return dlsym(module, exportName);
}

void releaseModule(void*, void* module)
{
    dlclose(module);
}

// Constant-initialised, so the library can be used during another file's static initialisation.
constexpr Loader kDefaultLoader{loadFromOwnFolder, lookupExport, releaseModule, nullptr};
Loader gLoader = kDefaultLoader;
std::atomic<bool> gMissingAnnounced{false};
} // namespace

Loader defaultLoader()
{
    return kDefaultLoader;
}

void setLoader(const Loader* loader)
{
    gLoader = loader != nullptr ? *loader : kDefaultLoader;
    gMissingAnnounced = false;
}

HelperLibrary::~HelperLibrary()
{
    release();
}

HelperLibrary::HelperLibrary(HelperLibrary&& other) noexcept : module(other.module)
{
    other.module = nullptr;
}

HelperLibrary& HelperLibrary::operator=(HelperLibrary&& other) noexcept
{
    // Without this test a self-move would release the module and leave the handle empty.
    if (this != &other)
    {
        release();
        module = other.module;
        other.module = nullptr;
    }
    return *this;
}

void* HelperLibrary::lookup(const char* exportName) const
{
    if (module == nullptr || exportName == nullptr)
        return nullptr;
    return gLoader.lookup(gLoader.user, module, exportName);
}

void HelperLibrary::release()
{
    if (module != nullptr)
        gLoader.release(gLoader.user, module);
    module = nullptr;
}

HelperLibrary loadHelperLibrary()
{
    return HelperLibrary(gLoader.load(gLoader.user, "Dolvect"));
}

bool claimMissingLibraryNotice()
{
    // The exchange returns the old flag in one atomic step, so of several threads arriving
    // together just one gets true.
    return !gMissingAnnounced.exchange(true);
}
} // namespace dolvect
