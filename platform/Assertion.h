#pragma once

// Assertions stay on in every build, shipped ones included. A failed one reports its expression,
// file and line through the handler, and the program goes on: the code after an assertion copes
// with the value it found (an empty text, for instance). The test programs install a handler
// that aborts, so a failed assertion fails the test that caused it.

namespace platform
{
using AssertionHandler = void (*)(void* user, const char* expression, const char* file, int line);

// Reports a failed assertion. By default a "Assertion failed!" box through messageBox.
void assertionFailed(const char* expression, const char* file, int line);

// Replaces the handler; null restores the default.
void setAssertionHandler(AssertionHandler handler, void* user);
} // namespace platform

#define TESSAPHON_ASSERT(expression)                                                               \
    ((expression) ? static_cast<void>(0)                                                           \
                  : ::platform::assertionFailed(#expression, __FILE__, __LINE__))
