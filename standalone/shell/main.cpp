// The standalone program: tessaphon [document.tess]

#include "Application.h"
#include "CStandaloneApp.h"
#include "ShellDialogs.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The editors open in X11 windows: on a desktop with X11 (or XWayland), Qt's X11 platform.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") != nullptr)
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication qt(argc, argv);
    // Qt takes the whole locale from the environment; numbers are read and written the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("tessaphon");
    showMessageBoxesWithQt();

    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments())
        arguments.push_back(argument.toStdString());

    QtDialogs dialogs;
    int status = 0;
    {
        CStandaloneApp shell(*Application::instance(), dialogs);
        status = shell.run(arguments);
    }
    return status;
}
