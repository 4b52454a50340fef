#pragma once

// The shell's dialogs answered by the test: each records how often it was asked.

#include "ShellDialogs.h"

#include <string>

class ScriptedDialogs : public ShellDialogs
{
public:
    std::string chooseOpenPath() override
    {
        ++opened;
        return openPath;
    }
    std::string chooseSavePath() override
    {
        ++saved;
        return savePath;
    }
    bool askYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return yes;
    }
    void showAbout() override { ++abouts; }

    std::string openPath;
    std::string savePath;
    bool yes = true;
    std::vector<std::string> questions;
    int opened = 0;
    int saved = 0;
    int abouts = 0;
};
