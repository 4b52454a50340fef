/*
 * Checks a registry kept as files, where hives and keys are folders and each value is a text file.
 * The fixture points the store's root at a temporary folder through the environment, so the tests
 * can plant or inspect files behind the store and compare them with what its calls answer. The
 * calls report result codes, and the tests pin which code belongs to which kind of failure. The
 * last test works without the fixture and checks how the root folder is chosen from three
 * environment variables.
 */
#include "RegistryStore.h"

#include "InstalledProduct.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform::registry;

namespace
{
// The order of the members matters: environment takes its value from root.path(), so root must be
// built first and outlive it.
class RegistryStore : public testing::Test
{
protected:
    TempFolder root;
    ScopedEnvironment environment{"BRISVANE_REGISTRY_DIR", root.path()};
};
} // namespace

TEST_F(RegistryStore, ValuesAreFilesUnderLowerCaseKeysAndMatchIgnoringCase)
{
    // The mixed-case key and name must end up in lower case on disk; that is how differently
    // spelled lookups meet in one file on a file system that tells case apart.
    ASSERT_EQ(writeValue(Hive::Machine, "Software\\Brisvane\\Tessaphon", "InstallDir", "/opt/t"),
              kRegistryOk);
    EXPECT_EQ(readTextFile(root / "machine/software/brisvane/tessaphon/installdir"), "/opt/t");

    std::string value;
    // The trailing backslash must not count as an extra, empty key part.
    ASSERT_EQ(readValue(Hive::Machine, "SOFTWARE\\brisvane\\TESSAPHON\\", "installdir", value),
              kRegistryOk);
    EXPECT_EQ(value, "/opt/t");
    // The hives are separate trees, so the same key under User is missing although Machine has it.
    EXPECT_EQ(readValue(Hive::User, "Software\\Brisvane\\Tessaphon", "installdir", value),
              kErrRegistryNoKey);

    // The second text is shorter on purpose: writing "/b" over "/opt/t" without truncating would
    // leave "/bpt/t".
    ASSERT_EQ(writeValue(Hive::Machine, "software\\brisvane\\tessaphon", "installdir", "/b"),
              kRegistryOk);
    ASSERT_EQ(readValue(Hive::Machine, "Software\\Brisvane\\Tessaphon", "InstallDir", value),
              kRegistryOk);
    EXPECT_EQ(value, "/b") << "a second write replaces the value whole";
}

TEST_F(RegistryStore, ReadsAnswerTheirCodeAndLeaveTheValueAloneOnFailure)
{
    const std::string key = "Software\\Brisvane\\tessaphon";
    // The files are planted directly because writeValue refuses a text of kMaxValueBytes, so the
    // read limit could not be reached through it. The longest readable value is kMaxValueBytes - 1
    // bytes.
    writeTextFile(root / "machine/software/brisvane/tessaphon/longest",
                  std::string(kMaxValueBytes - 1, 'x'));
    writeTextFile(root / "machine/software/brisvane/tessaphon/toolong",
                  std::string(kMaxValueBytes, 'x'));
    writeTextFile(root / "machine/software/brisvane/tessaphon/empty", "");
    struct Row
    {
        std::string key;
        std::string value;
        int expected;
        std::size_t length; // of the value read
    };
    // A missing key and a missing value have separate codes, and an empty file is a valid value of
    // length 0. The last row names a folder that does exist once the slash is taken as a
    // separator, so only the name check can refuse it.
    const Row rows[] = {
        {key, "longest", kRegistryOk, kMaxValueBytes - 1},
        {key, "empty", kRegistryOk, 0},
        {key, "toolong", kErrRegistryValueTooLong, 0},
        {key, "missing", kErrRegistryNoValue, 0},
        {"Software\\Brisvane\\other", "installdir", kErrRegistryNoKey, 0},
        {"Software\\..\\..\\machine", "installdir", kErrRegistryBadName, 0},
        {key, "", kErrRegistryBadName, 0},
        {key, "../toolong", kErrRegistryBadName, 0},
        {"Software/Brisvane\\tessaphon", "longest", kErrRegistryBadName, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.key << " " << row.value);
        // Set afresh for each row, so a failed read that clears or partly fills the output shows
        // up.
        std::string value = "untouched";
        EXPECT_EQ(readValue(Hive::Machine, row.key, row.value, value), row.expected);
        if (row.expected == kRegistryOk)
            EXPECT_EQ(value.size(), row.length);
        else
            EXPECT_EQ(value, "untouched");
    }
}

TEST_F(RegistryStore, WritesStayInsideTheRootAndWithinTheLimit)
{
    // Taken literally, the key would climb from the user folder to root/escaped. The two checks
    // below look there and one level higher.
    EXPECT_EQ(writeValue(Hive::User, "..\\escaped", "v", "x"), kErrRegistryBadName);
    EXPECT_FALSE(fileExists(root / "escaped"));
    EXPECT_FALSE(fileExists(root.path() + "/../escaped"));
    EXPECT_EQ(writeValue(Hive::User, "Key", "v", std::string(kMaxValueBytes, 'x')),
              kErrRegistryValueTooLong);
    // A refused write must not leave a cut-off or empty file behind.
    EXPECT_FALSE(fileExists(root / "user/key/v"));
}

TEST_F(RegistryStore, ListsSubKeysButNotValues)
{
    ASSERT_EQ(writeValue(Hive::Machine, "Software\\Brisvane\\Tessaphon", "installdir", "/a"),
              kRegistryOk);
    ASSERT_EQ(writeValue(Hive::Machine, "Software\\Brisvane\\Arvo", "installdir", "/b"),
              kRegistryOk);
    // This value lies as a file beside the two sub-key folders, so the listing has to tell files
    // from folders.
    ASSERT_EQ(writeValue(Hive::Machine, "Software\\Brisvane", "version", "1"), kRegistryOk);

    // The old entry must be gone afterwards: the call replaces the list and does not append to it.
    // The keys were written in the other order, so the expected result is also sorted.
    std::vector<std::string> names{"stale"};
    ASSERT_EQ(listSubKeys(Hive::Machine, "SOFTWARE\\BRISVANE", names), kRegistryOk);
    EXPECT_EQ(names, (std::vector<std::string>{"arvo", "tessaphon"}));
    EXPECT_EQ(listSubKeys(Hive::Machine, "Software\\Other", names), kErrRegistryNoKey);
}

TEST(RegistryRoot, FollowsTheEnvironment)
{
    struct Row
    {
        std::optional<std::string> registry;
        std::optional<std::string> config;
        std::string expected;
    };
    // An empty registry variable counts as unset, and a relative XDG_CONFIG_HOME is passed over in
    // favour of HOME. A registry path that is set is used as it is, without the brisvane/registry
    // suffix.
    const Row rows[] = {
        {"/r/registry", "/x", "/r/registry"},
        {std::nullopt, "/x", "/x/brisvane/registry"},
        {"", "/x", "/x/brisvane/registry"},
        {std::nullopt, std::nullopt, "/h/.config/brisvane/registry"},
        {std::nullopt, "relative", "/h/.config/brisvane/registry"},
    };
    ScopedEnvironment home("HOME", "/h");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << row.registry.value_or("(unset)") << " " << row.config.value_or("(unset)"));
        // Both are made inside the loop so that one row's variables do not carry over into the
        // next; HOME stays the same for all rows.
        ScopedEnvironment registry("BRISVANE_REGISTRY_DIR", row.registry);
        ScopedEnvironment config("XDG_CONFIG_HOME", row.config);
        EXPECT_EQ(rootFolder(), row.expected);
    }
}
