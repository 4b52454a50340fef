// The shell's tests run in one QApplication on Qt's offscreen platform: no X server.

#include <QApplication>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The program registers its document types at every start: into a folder of the tests'.
    TempFolder desktop;
    setenv("XDG_DATA_HOME", (desktop / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (desktop / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No JACK server of the machine's is ever asked for.
    setenv("JACK_DEFAULT_SERVER", "tessaphon-shell-tests-none", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    QApplication qt(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
