/*
 * Checks the texts that PluginSpecific hands out and what its getters do when a text is empty.
 * Both tests walk a table of member function pointers, so one loop covers getters of the same
 * signature. The second test swaps the process-wide assertion handler for one that records,
 * because the getter must assert and still return. Each row gets its own recorder, which keeps the
 * counts apart.
 */
#include "PluginSpecific.h"

#include "AbortOnAssertion.h"
#include "InstalledProduct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Getter = std::string (PluginSpecific::*)() const;

// Keeps the latest assertion and the number of them.
struct Report
{
    std::string expression;
    std::string file;
    int count = 0;
};

// Records assertions for its life instead of aborting.
class AssertionRecorder
{
public:
    AssertionRecorder()
    {
        // The handler is a plain function pointer, so the lambda captures nothing and gets the
        // report through the user pointer.
        platform::setAssertionHandler(
            [](void* user, const char* expression, const char* file, int)
            {
                auto* report = static_cast<Report*>(user);
                report->expression = expression;
                report->file = file;
                ++report->count;
            },
            &report);
    }
    // The handler points into this object, so it has to be replaced before the object is gone.
    ~AssertionRecorder() { abortOnAssertion(); }
    Report report;
};
} // namespace

TEST(PluginSpecific, HoldsTheDefaultsAndTheInstrumentsValues)
{
    InstalledProduct product; // fills its settings the way the instrument does
    const PluginSpecific& settings = product.settings();
    const struct
    {
        Getter get;
        const char* expected;
    } rows[] = {
        {&PluginSpecific::getWindowsRegistryKeyPath, "Software\\Brisvane\\tessaphon"},
        {&PluginSpecific::getInstallError, "Your tessaphon is not correcty installed"},
        {&PluginSpecific::getExportExt, ".tessbank"},
        {&PluginSpecific::getFileType, "Tessaphon Preset File (*.tessbank)|*.tessbank||"},
        {&PluginSpecific::getSavePath, "save"},
        {&PluginSpecific::getSavePathMidiControl, "save/controlMidi"},
        {&PluginSpecific::getSeparator, "/"},
        {&PluginSpecific::getTreeFileName, "ptcf.dat"},
        {&PluginSpecific::getSessionFileName, "session.dat"},
        {&PluginSpecific::getRunningFile, "running"},
        {&PluginSpecific::getModifiedFile, "modified"},
        {&PluginSpecific::getFirstChunkName, "TESS"},
    };
    for (const auto& row : rows)
        EXPECT_EQ((settings.*row.get)(), row.expected);
}

TEST(PluginSpecific, AGetterOfAnEmptyTextAssertsAndAnswersTheEmptyText)
{
    const PluginSpecific settings("tessaphon", "");
    const struct
    {
        Getter get;
        const char* expression;
    } rows[] = {
        {&PluginSpecific::getWindowsRegistryKeyPath, "mWindowsRegistryKeyPath != \"\""},
        {&PluginSpecific::getInstallError, "mInstallError != \"\""},
        {&PluginSpecific::getExportExt, "mExportExt != \"\""},
        {&PluginSpecific::getFileType, "mFileType != \"\""},
        {&PluginSpecific::getFirstChunkName, "mFirstChunkName != \"\""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.expression);
        // Made anew for each row, so the count starts at 0 and the expected 1 belongs to this
        // getter alone.
        AssertionRecorder assertions;
        EXPECT_EQ((settings.*row.get)(), "");
        EXPECT_EQ(assertions.report.count, 1);
        EXPECT_EQ(assertions.report.expression, row.expression);
        const std::string file = assertions.report.file;
        // Only the last part of the path is compared, since the folder in front depends on how the
        // build names its files.
        EXPECT_EQ(file.substr(file.rfind('/') + 1), "PluginSpecific.h");
    }
}
