// The shell's window tests run in one QApplication on Qt's X11 platform, on an X server of
// their own; without one (no Xvfb) every test skips.

#include "XvfbServer.h"

#include <QApplication>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The program registers its document types at every start: into a folder of the tests'.
    TempFolder desktop;
    setenv("XDG_DATA_HOME", (desktop / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (desktop / "config").c_str(), 1);
    // A screen that holds a whole instrument window.
    auto server =
        std::make_unique<XvfbServer>(std::vector<std::string>{"-screen", "0", "1280x1024x24"});
    setenv("QT_QPA_PLATFORM", server->started() ? "xcb" : "offscreen", 1);
    int status = 0;
    {
        QApplication qt(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        status = RUN_ALL_TESTS();
    }
    server.reset();
    return status;
}
