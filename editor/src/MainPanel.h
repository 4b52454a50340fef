#pragma once

// The root panel as the registry of an editor sees it: the page it shows and a switch to
// another. The root panel implements it.
class MainPanel
{
public:
    virtual ~MainPanel() = default;
    virtual int getPage() const = 0; // 0 closed panel, 1 open panel
    virtual void switchPage(int page) = 0;
};
