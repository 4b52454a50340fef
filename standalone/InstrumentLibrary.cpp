/*
 * Turns a registered product into an entry point that can be called. The path is checked as text
 * first, then the folder is looked up on disk, and after that the module is opened and searched.
 * The entry point is cleared before these steps, so a failed load leaves null, not the one from an
 * earlier load.
 */
#include "InstrumentLibrary.h"

#include "MessageBox.h"
#include "SharedModule.h"

#include <filesystem>
#include <system_error>

namespace
{
constexpr const char* kLibraryExtension = ".so";

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}
} // namespace

std::string InstrumentLibrary::libraryPath(const RegisteredProduct& product)
{
    const std::string& folder = product.installFolder;
    if (folder.empty() || folder.front() != '/' || !isPlainProductName(product.productName))
        return "";
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += product.productName;
    // "abc" in "/opt/abc" gives "/opt/abc/abc.so", and so does "abc.so".
    if (!endsWith(path, kLibraryExtension))
        path += kLibraryExtension;
    return path;
}

bool InstrumentLibrary::load(const RegisteredProduct& product)
{
    entryPoint = nullptr;
    const std::string path = libraryPath(product);
    // With an error code, is_directory answers false for a missing folder instead of throwing.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_directory(product.installFolder, error))
        return false;
    std::string reason;
    module = platform::openSharedModule(path, reason);
    if (module == nullptr)
    {
        platform::messageBox("Could not load dll", reason.c_str(), platform::kMessageBoxOk);
        return false;
    }
    void* entry = platform::findModuleSymbol(module, "VSTPluginMain");
    if (entry == nullptr)
        entry = platform::findModuleSymbol(module, "main");
    entryPoint = reinterpret_cast<VstEntryPoint>(entry);
    return entryPoint != nullptr;
}
