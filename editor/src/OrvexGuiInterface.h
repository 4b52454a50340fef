#pragma once

// The editor's parameter registry: passes every parameter change to the widgets that show it,
// tells the preset bar that the sound differs from the loaded preset, and carries page switches
// between the buttons, the root panel and the bar. While any registry of the process lives the
// shared style tables stay built; the last one to go frees them.

#include "GuiInterface.h"

class MainPanel;

class OrvexPresetModifListener
{
public:
    virtual ~OrvexPresetModifListener() = default;
    virtual void presetModified() = 0;   // a parameter of the sound changed
    virtual void presetUnmodified() = 0; // a preset was just loaded or committed
};

class PageChangedListener
{
public:
    virtual ~PageChangedListener() = default;
    virtual void pageChanged(int page) = 0; // 0 closed, 1 open
};

class OrvexGuiInterface : public GuiInterface
{
public:
    OrvexGuiInterface();
    ~OrvexGuiInterface() override;

    // Receptors of the id, then the bar's modified mark (not for the pitch bend).
    void parameterChanged(int id, float value) override;
    void highlightParameter(int id, float state) override;

    void setPresetModifListener(OrvexPresetModifListener* listener) { m_modif_listener = listener; }
    void setPageChangedListener(PageChangedListener* listener) { m_page_listener = listener; }
    void setMainPanel(MainPanel* panel) { m_main_panel = panel; }
    MainPanel* getMainPanel() const { return m_main_panel; }

    // 0 without a main panel.
    int getPage();
    // Switches the main panel when there is one; the page listener hears it even when the page
    // did not change.
    void setPage(int page);
    void notifyPresetModified(int id);
    void notifyPresetUnmodified();

    // Registries alive in the process.
    static int liveCount();

private:
    int rebuildId(int id);

    OrvexPresetModifListener* m_modif_listener = nullptr;
    PageChangedListener* m_page_listener = nullptr;
    MainPanel* m_main_panel = nullptr;
};
