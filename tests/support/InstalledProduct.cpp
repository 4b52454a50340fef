/*
 * Sets up a registry store and an install folder under one temporary root and directs the registry
 * variable there while the object lives. The register and unregister methods then edit the store's
 * files directly, so a test can produce a normal, odd or absent value.
 */
#include "InstalledProduct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const char* const kTestRegistryKey = "Software\\Brisvane\\tessaphon";
const char* const kTestInstallError = "Your tessaphon is not correcty installed";

namespace
{
// Where the registry store keeps the instrument's key.
std::string keyFolder(const std::string& registry)
{
    // The same key as kTestRegistryKey, spelled as lower-case folders below "machine".
    return registry + "/machine/software/brisvane/tessaphon";
}
} // namespace

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value)
    : variable(name)
{
    if (const char* old = std::getenv(name))
        previous = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (previous)
        setenv(variable.c_str(), previous->c_str(), 1);
    else
        unsetenv(variable.c_str());
}

InstalledProduct::InstalledProduct()
    : registry(root / "registry"), install(root / "install"),
      registryRoot("BRISVANE_REGISTRY_DIR", registry), productSettings("tessaphon", "TESS")
{
    productSettings.setInstallInfo(kTestRegistryKey, kTestInstallError);
    productSettings.setFileTypes(".tessbank", "Tessaphon Preset File (*.tessbank)|*.tessbank||");
    fs::create_directories(install);
    registerInstallDir(install);
}

void InstalledProduct::registerInstallDir(const std::string& value)
{
    // Written as the file the store keeps, so that a value longer than the store accepts can
    // be made too.
    std::error_code error;
    // Creates the key again if unregisterKey() removed it.
    fs::create_directories(keyFolder(registry), error);
    writeTextFile(keyFolder(registry) + "/installdir", value);
}

void InstalledProduct::unregisterValue()
{
    std::error_code error;
    fs::remove(keyFolder(registry) + "/installdir", error);
}

void InstalledProduct::unregisterKey()
{
    std::error_code error;
    fs::remove_all(keyFolder(registry), error);
}
