/*
 * Builds a throwaway install in the temp directory and points the registry variable at it, so that
 * instruments created later in the program find an install folder and a preset store. One
 * function-local static owns it until the program exits, when its destructor unsets the variable
 * and deletes the folder. Calls after the first reuse it and just empty the MIDI map.
 */
#include "DefaultInstall.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kRegistryVariable = "BRISVANE_REGISTRY_DIR";

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class DefaultInstall
{
public:
    DefaultInstall()
    {
        // mkdtemp replaces the six X's in place, so the template must be a writable string ending
        // in them. On failure root stays empty, which inUse() and the destructor both read as no
        // install.
        std::string pattern = (fs::temp_directory_path() / "tessaphon-install-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        root = pattern;
        const fs::path install = root / "install";
        const fs::path store = install / "save";
        writeFile(store / "P0" / "NomPreset", "Test FACTORY");
        writeFile(store / "P0" / "B0" / "NomBanque", "Sounds");
        writeFile(store / "P0" / "B0" / "I0" / "NomInstrument", "Default");
        writeFile(store / "P0" / "B0" / "I0" / "Parametres", "Nom Default\n");
        midiMap = store / "controlMidi";
        clearMidiMap();
        writeFile(root / "registry" / "machine" / "software" / "brisvane" / "tessaphon" /
                      "installdir",
                  install.string());
        // Kept as the exact text given to setenv, because inUse() compares strings to tell this
        // store from one a test has set since.
        registry = (root / "registry").string();
        setenv(kRegistryVariable, registry.c_str(), 1);
    }
    bool inUse() const
    {
        const char* current = std::getenv(kRegistryVariable);
        return !root.empty() && current != nullptr && registry == current;
    }
    void clearMidiMap() const { writeFile(midiMap, ""); }
    ~DefaultInstall()
    {
        if (root.empty())
            return;
        unsetenv(kRegistryVariable);
        std::error_code error;
        fs::remove_all(root, error);
    }
    DefaultInstall(const DefaultInstall&) = delete;
    DefaultInstall& operator=(const DefaultInstall&) = delete;

private:
    fs::path root;
    std::string registry;
    fs::path midiMap;
};
} // namespace

void useDefaultInstallUnlessSet()
{
    static std::unique_ptr<DefaultInstall> install;
    // An install that already exists is kept even while a test points the variable elsewhere;
    // inUse() then keeps its map from being touched.
    if (install == nullptr && std::getenv(kRegistryVariable) == nullptr)
        install = std::make_unique<DefaultInstall>();
    // What an earlier instance learned and saved is not carried into the next.
    if (install != nullptr && install->inUse())
        install->clearMidiMap();
}
