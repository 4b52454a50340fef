#pragma once

// An installed product for tests of the file layers: a temporary registry store (its root in
// BRISVANE_REGISTRY_DIR for the fixture's life, so no test touches the user's own) and an
// install folder registered under the instrument's key, with product settings filled the way
// the instrument fills its own.
//
//     InstalledProduct product;
//     writeTextFile(product.installDir() + "/save/P0/NomPreset", "Analog FACTORY");
//     std::unique_ptr<CCPFileIO> file(createFileIO(&product.settings()));

#include "PluginSpecific.h"
#include "TempFolder.h"

#include <optional>
#include <string>

// The instrument's values.
extern const char* const kTestRegistryKey;  // "Software\Brisvane\tessaphon"
extern const char* const kTestInstallError; // "Your tessaphon is not correcty installed"

// Sets an environment variable (or unsets it, for nullopt) and puts it back when it goes.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string variable;
    std::optional<std::string> previous;
};

class InstalledProduct
{
public:
    InstalledProduct();

    const std::string& installDir() const { return install; }
    const std::string& registryDir() const { return registry; }
    PluginSpecific& settings() { return productSettings; }

    // Replaces the registered "installdir" value with any bytes.
    void registerInstallDir(const std::string& value);
    // Removes the value, or the whole key.
    void unregisterValue();
    void unregisterKey();

private:
    TempFolder root;
    std::string registry;
    std::string install;
    ScopedEnvironment registryRoot;
    PluginSpecific productSettings;
};
