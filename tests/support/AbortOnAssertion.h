#pragma once

// Installs the handler every test program of the file layers starts with: a failed assertion
// aborts. For tests that replaced it for a while.
void abortOnAssertion();
