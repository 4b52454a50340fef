#pragma once

// The dynamic-library seam: opens a shared library by its absolute path and finds its exports.
// A module once opened is never closed: a plug-in's code may still run from threads or
// process-wide state it left behind.

#include <string>

namespace platform
{
// Opens the library at path (resolving every symbol now, keeping them private to it); null on
// failure, with the loader's own error text in error.
void* openSharedModule(const std::string& path, std::string& error);

// The address of the module's export name, or null.
void* findModuleSymbol(void* module, const char* name);
} // namespace platform
