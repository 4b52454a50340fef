#pragma once

// An instrument window: the routing toolbar across its top and, below it, the client view in
// whose native window the instrument's editor opens. The window is as large as the editor and
// cannot be resized; it passes keys and the wheel to the instrument, and asks before a
// modified instrument closes.
//
//     auto* frame = new CMainFrame(shellApp, app);
//     if (frame->openInstrument("tessaphon")) frame->show();

#include "InstrumentDocument.h"

#include <QMainWindow>

#include <string>

class Application;
class CStandaloneApp;
class CStandAloneToolBar;
class QAction;
class QMenu;

// The editor's parent: a native window that paints nothing of its own.
class CChildView : public QWidget
{
public:
    static constexpr int kId = 0x7A1;
    explicit CChildView(QWidget* parent);
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
};

class CMainFrame : public QMainWindow
{
public:
    CMainFrame(CStandaloneApp& owner, Application& app);
    ~CMainFrame() override;

    // Loads the instrument into the window and opens its editor: false after the message
    // (string 106 when its library is missing, else 105).
    bool openInstrument(const std::string& name);
    // Reads a ".tess" document into the window: false after its message.
    bool openDocument(const std::string& path);
    // Opens the instrument's editor in the client view (only where the view is an X11 window:
    // under the offscreen platform the editor's size alone shapes the window).
    void openEditor();
    // The client view below the toolbar at the editor's size, the window fitted around both.
    void resizeToEditor(int width, int height);
    // The lists of the current devices again, and the stored routing applied to them.
    void refillRouting();

    // Closes the window unless the user keeps a modified instrument: false when it stays.
    bool closeFrame();

    int slot() const { return document.slot(); }
    InstrumentDocument& instrumentDocument() { return document; }
    CStandAloneToolBar* toolBar() const { return bar; }
    CChildView* clientView() const { return view; }
    int editorWidth() const { return editorW; }
    int editorHeight() const { return editorH; }
    // The menu's recent-file entries again, from the application's list.
    void updateRecentMenu();

    // The key and wheel handling, also reached directly by tests.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void connectToolBar();
    void showRouting();

    CStandaloneApp& shellApp;
    Application& app;
    InstrumentDocument document;
    CStandAloneToolBar* bar = nullptr;
    CChildView* view = nullptr;
    QMenu* fileMenu = nullptr;
    QAction* recentSeparator = nullptr;
    QAction* exitAction = nullptr;
    std::vector<QAction*> recentActions;
    int editorW = 0; // as the instrument last reported it
    int editorH = 0;
    bool closing = false;
};

// A window opened from a document carries the icon of its instrument's registered product,
// "<install folder>/<product name>.ico" at 64 x 64 pixels; without that file, none of its own.
void setFrameIcon(CMainFrame& frame, const std::string& instrumentName);
