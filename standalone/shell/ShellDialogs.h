#pragma once

// The dialogs the shell asks its user through, so that tests can answer them: the open and
// save dialogs, the question before a modified window closes, and the About box. QtDialogs
// shows the real ones.

#include <string>

class ShellDialogs
{
public:
    virtual ~ShellDialogs() = default;
    // The chosen path, or "" when cancelled.
    virtual std::string chooseOpenPath() = 0;
    virtual std::string chooseSavePath() = 0;
    // True for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    virtual void showAbout() = 0;
};

class QtDialogs : public ShellDialogs
{
public:
    std::string chooseOpenPath() override;
    std::string chooseSavePath() override;
    bool askYesNo(const std::string& text) override;
    void showAbout() override;
};

// Shows the program's message boxes (platform::messageBox) as Qt dialogs from here on.
void showMessageBoxesWithQt();
