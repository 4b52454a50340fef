#include "ProductRegistry.h"

#include "OfflineHost.h"
#include "PresetStoreFixture.h"
#include "RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
namespace registry = platform::registry;

ProductRegistry::ProductRegistry()
    : registryRoot("BRISVANE_REGISTRY_DIR", folder.path() + "/registry")
{
}

void ProductRegistry::add(const std::string& key, const std::string& installFolder)
{
    EXPECT_EQ(registry::writeValue(registry::Hive::Machine, "SOFTWARE\\Brisvane\\" + key,
                                   "installdir", installFolder),
              registry::kRegistryOk);
}

void ProductRegistry::addWithoutInstallFolder(const std::string& key)
{
    EXPECT_EQ(
        registry::writeValue(registry::Hive::Machine, "SOFTWARE\\Brisvane\\" + key, "version", "1"),
        registry::kRegistryOk);
}

namespace
{
// tessaphon.so finds its support library beside the path it was first loaded from, for the
// whole program: its install folder lives as long as the program does.
class TessaphonInstall
{
public:
    TessaphonInstall() : install(root / "tessaphon")
    {
        const fs::path module = tessaphonModulePath();
        fs::create_directories(install);
        fs::create_symlink(module, install + "/tessaphon.so");
        fs::create_symlink(module.parent_path() / "libDolvect.so", install + "/libDolvect.so");
        PresetStoreFixture store(install);
        store.write({{"Test FACTORY", {{"Sounds", {{"Default", "Nom Default\n"}}}}}});
        midiMap = store.storeFolder() + "/controlMidi";
    }
    // What an earlier instance learned and saved is not carried into the next.
    const std::string& fresh() const
    {
        writeTextFile(midiMap, "");
        return install;
    }

private:
    TempFolder root;
    std::string install;
    std::string midiMap;
};
} // namespace

std::string ProductRegistry::addTessaphon()
{
    static TessaphonInstall tessaphon;
    const std::string& install = tessaphon.fresh();
    add("tessaphon", install);
    return install;
}
