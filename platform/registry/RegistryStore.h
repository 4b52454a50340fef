#pragma once

// The registry store: the settings the instrument and the standalone program keep per machine
// and per user, as files. A key is a folder, a value a file holding the value's bytes, under
// two hives (machine/, user/) of one root: $BRISVANE_REGISTRY_DIR when set, else
// ${XDG_CONFIG_HOME:-~/.config}/brisvane/registry.
//
// Key paths are written with "\" between their parts ("Software\Brisvane\tessaphon") and, like
// value names, match ignoring case: every part is stored lower-case. A value holds at most
// kMaxValueBytes - 1 bytes (room for a terminator, as the instrument's buffers expect).
//
//     std::string folder;
//     if (readValue(Hive::Machine, "Software\\Brisvane\\tessaphon", "installdir", folder) == 0)
//         ...

#include <cstddef>
#include <string>
#include <vector>

namespace platform::registry
{
enum class Hive
{
    Machine,
    User,
};

constexpr std::size_t kMaxValueBytes = 260;

constexpr int kRegistryOk = 0;
constexpr int kErrRegistryNoKey = -1;
constexpr int kErrRegistryNoValue = -2;
constexpr int kErrRegistryValueTooLong = -3;
constexpr int kErrRegistryBadName = -4; // an empty name, "." or "..", or a "/" or NUL in a part
constexpr int kErrRegistryWriteFailed = -5;

// The root folder of both hives, from the environment at the time of the call.
std::string rootFolder();

// Reads a value's bytes into value (left unchanged on failure).
[[nodiscard]] int readValue(Hive hive, const std::string& keyPath, const std::string& valueName,
                            std::string& value);

// Creates the key and its parents when missing and replaces the value whole.
[[nodiscard]] int writeValue(Hive hive, const std::string& keyPath, const std::string& valueName,
                             const std::string& value);

// The names of the key's sub-keys (lower-case, sorted); values are not listed.
[[nodiscard]] int listSubKeys(Hive hive, const std::string& keyPath,
                              std::vector<std::string>& names);
} // namespace platform::registry
