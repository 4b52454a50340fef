/*
 * Checks the two replaceable hooks of the platform layer, message boxes and failed assertions.
 * Both take a handler with a user pointer, and a null handler selects the built-in behaviour. The
 * shipped assertion handler itself shows a message box, so the second hook can be observed through
 * the first. Handlers are global state: a test that installs one must replace it before the
 * objects it points to go out of scope.
 */
#include "AbortOnAssertion.h"
#include "Assertion.h"
#include "MessageBox.h"
#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MessageBoxSeam, DefaultWritesCaptionAndTextToStderrAndAnswersOk)
{
    // Capturing has to start before the call; fetching the text also ends the capture.
    testing::internal::CaptureStderr();
    const int answer = platform::messageBox("Your tessaphon is not correcty installed", "Alert",
                                            platform::kMessageBoxOk);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, platform::kMessageBoxAnswerOk);
    EXPECT_EQ(written, "Alert: Your tessaphon is not correcty installed\n");
}

TEST(MessageBoxSeam, AnInstalledHandlerSeesEveryBoxAndGivesTheAnswer)
{
    struct Seen
    {
        std::vector<std::string> boxes;
    } seen;
    // The lambda captures nothing and reaches seen through the user pointer, so seen must stay
    // alive for as long as the handler is installed.
    platform::setMessageBoxHandler(
        [](void* user, const char* text, const char* caption, int buttons)
        {
            static_cast<Seen*>(user)->boxes.push_back(std::string(caption) + "|" + text + "|" +
                                                      std::to_string(buttons));
            // Cancel differs from the default's answer, which proves that the result comes from
            // the handler.
            return platform::kMessageBoxAnswerCancel;
        },
        &seen);
    EXPECT_EQ(platform::messageBox("text", "caption", platform::kMessageBoxOkCancel),
              platform::kMessageBoxAnswerCancel);
    // Goes back to the default while seen still exists. The next box must then reach stderr and
    // must not be added to seen.
    platform::setMessageBoxHandler(nullptr, nullptr);

    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::messageBox("later", "Alert", platform::kMessageBoxOk),
              platform::kMessageBoxAnswerOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Alert: later\n");
    EXPECT_EQ(seen.boxes, (std::vector<std::string>{"caption|text|1"}));
}

TEST(AssertionSeam, AFailedAssertionReportsExpressionFileAndLineAndGoesOn)
{
    struct Report
    {
        std::string expression;
        std::string file;
        int line = 0;
        int count = 0;
    } report;
    // Takes the place of the aborting handler these test programs run with; otherwise the failing
    // assertion below would end the process.
    platform::setAssertionHandler(
        [](void* user, const char* expression, const char* file, int line)
        {
            auto* seen = static_cast<Report*>(user);
            seen->expression = expression;
            seen->file = file;
            seen->line = line;
            ++seen->count;
        },
        &report);
    const std::string empty;
    TESSAPHON_ASSERT(empty != "");
    // Must stay directly below the assertion, because the expected line is worked out as this line
    // minus one.
    const int line = __LINE__ - 1;
    // A condition that holds must not call the handler, so the count stays at 1.
    TESSAPHON_ASSERT(empty == "");
    // Called before report goes out of scope and before the checks, so that later failures abort
    // again.
    abortOnAssertion();

    EXPECT_EQ(report.count, 1);
    EXPECT_EQ(report.expression, "empty != \"\"");
    EXPECT_EQ(report.file, __FILE__);
    EXPECT_EQ(report.line, line);
}

TEST(AssertionSeam, TheShippedHandlerShowsAnAssertionBoxAndReturns)
{
    // Has to exist before the assertion fails, so that the box is recorded.
    MessageBoxRecorder boxes;
    platform::setAssertionHandler(nullptr, nullptr);
    TESSAPHON_ASSERT(1 + 1 == 3);
    const int line = __LINE__ - 1;
    abortOnAssertion();

    // An ASSERT, because the next lines index the first box and an empty list would be read out of
    // bounds.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Assertion failed!");
    EXPECT_EQ(boxes.boxes()[0].text, std::string("File: ") + __FILE__ + "\nLine: " +
                                         std::to_string(line) + "\n\nExpression: 1 + 1 == 3");
}

TEST(AssertionSeam, TestProgramsAbortOnAFailedAssertion)
{
    // The statement runs in a child process, and its stderr is matched against the text as a
    // pattern. It relies on the aborting handler, which is why the two tests above finish with
    // abortOnAssertion().
    EXPECT_DEATH(TESSAPHON_ASSERT(2 < 1), "Assertion failed: 2 < 1");
}
