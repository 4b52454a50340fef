/*
 * Loads shared libraries and looks up their exports through dlopen and dlsym.
 */
#include "SharedModule.h"

#include <dlfcn.h>

namespace platform
{
void* openSharedModule(const std::string& path, std::string& error)
{
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        const char* text = dlerror();
        error = text != nullptr ? text : "the library could not be loaded";
    }
    return module;
}

void* findModuleSymbol(void* module, const char* name)
{
    // On glibc a null handle equals RTLD_DEFAULT, so dlsym would search the whole program.
    return module != nullptr ? dlsym(module, name) : nullptr;
}
} // namespace platform
