// Linked into every test program of the file layers: a failed assertion ends the program, so
// the test that caused it fails instead of going on quietly. Tests that observe an assertion
// install their own handler for its duration.

#include "AbortOnAssertion.h"

#include "Assertion.h"

#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void abortProgram(void*, const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expression, file, line);
    std::abort();
}

const bool gInstalled = []
{
    abortOnAssertion();
    return true;
}();
} // namespace

void abortOnAssertion()
{
    platform::setAssertionHandler(abortProgram, nullptr);
}
