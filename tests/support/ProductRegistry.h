#pragma once

// A registry store of the test's own (its root in BRISVANE_REGISTRY_DIR for the fixture's life)
// in which products are registered as installers register them: one key under
// "SOFTWARE\Brisvane" per product, with its install folder in "installdir".
//
//     ProductRegistry registry;
//     registry.add("fakeboth", FakeInstrumentModule::folder());
//     registry.addTessaphon();          // tessaphon.so in an install folder of its own
//     scanRegisteredProducts();

#include "InstalledProduct.h"
#include "TempFolder.h"

#include <string>

class ProductRegistry
{
public:
    ProductRegistry();

    void add(const std::string& key, const std::string& installFolder);
    // A key that holds a value, but no install folder.
    void addWithoutInstallFolder(const std::string& key);

    // Registers the tessaphon.so this build made under the key "tessaphon": one install folder
    // for the whole program, with the module and its support library linked in, a preset store
    // of one preset that leaves every parameter at its default, and a MIDI-learn map emptied
    // at each call. Its folder.
    std::string addTessaphon();

    const std::string& root() const { return folder.path(); }

private:
    TempFolder folder;
    ScopedEnvironment registryRoot;
};
