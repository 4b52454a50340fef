#pragma once

// The preset bar: the strip of plain controls across the top of the editor window. Its menus
// browse the preset tree (bank, sub-bank and preset, each bank's sub-banks and each
// sub-bank's presets hanging below the bank menu), previous and next step through the
// sub-bank, the three name fields rename the current user bank, sub-bank or preset, and the
// store's commands (save, save as, import, export, new, delete) go to the interface's store
// operations. Three switches (matrix, chorus, delay) and three menus (MIDI channel, voices,
// priority) set their parameters, the page button folds the panel, and a lamp shows MIDI
// activity.
//
// Threads: the menus are built, the controls changed and the name fields written only on the
// user-interface thread (construction, valueChanged, idle, the tree's notices after a reload,
// pageChanged). presetSelectionChanged, parameterChanged, presetModified and presetUnmodified
// may come from any thread: they only set flags and values, which the next idle shows. The
// bar draws nothing while a rebuild of its menus waits for the idle.

#include "BParameterReceptor.h"
#include "CTextEdit.h"
#include "EditorParts.h"
#include "OrvexGuiInterface.h"
#include "TessaphonInterface.h"
#include "brisvanepresets/PresetTreeListener.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class CBitmap;
class CKickButton;
class CMovieBitmap;
class COnOffButton;
class COptionMenu;

class TessaphonBar : public EditorBar,
                     public CControlListener,
                     public BParameterReceptor,
                     public PresetTreeListener,
                     public OrvexPresetModifListener,
                     public PageChangedListener
{
public:
    // Names as the menus and fields hold them: at most kNameBytes - 1 characters.
    static constexpr int kNameBytes = 32;

    // Shows a message (kind, title, text, button, extra); -1 when it could not be shown.
    using MessageFunction = int (*)(int kind, const char* title, const char* text,
                                    const char* button, int extra);

    // size: the bar's rectangle in the frame; background: the strip behind the controls.
    // Neither interface is owned; both outlive the bar. UI thread.
    TessaphonBar(const CRect& size, CFrame* frame, CBitmap* background, TessaphonInterface* iface,
                 OrvexGuiInterface* gui);
    ~TessaphonBar() override;

    // Where the renaming messages go; without one they are not shown.
    void setMessageFunction(MessageFunction function) { message = function; }

    void draw(CDrawContext* context) override;
    // The editor's idle: the lamp, values and names that other threads changed, and a pending
    // rebuild of the menus. UI thread.
    void idle() override;
    // The instrument selected another preset itself (a MIDI program change). Any thread.
    void presetSelectionChanged() override;
    // The frame the bar moves into when the editor reopens with the views it kept. UI thread.
    void setHostFrame(CFrame* frame) override;

    void valueChanged(CDrawContext* context, CControl* control) override; // UI thread
    void parameterChanged(int id, float value) override;                  // any thread
    void setHighlight(float) override {}
    void bankListChanged() override { presetTreeChanged(); }
    void subBankListChanged() override { presetTreeChanged(); }
    void presetListChanged() override { presetTreeChanged(); }
    void presetModified() override;   // any thread
    void presetUnmodified() override; // any thread
    void pageChanged(int page) override;

    // 1 to 31 characters of A-Z, a-z, 0-9 and _ ( ) + - . & ; the invalid-characters message
    // for an empty name or another character; 32 characters or more are refused silently.
    bool isValidName(const char* name);

    // Read-back: the controls by tag (the menus shown for 120 to 122), the bank and save-as
    // menus with everything hanging below them, and whether a rebuild waits.
    CControl* findControl(long tag) const;
    COptionMenu* getBankMenu() const { return bankMenu; }
    COptionMenu* getSaveAsMenu() const { return saveAsMenu; }
    bool isRebuildPending() const { return rebuildPending.load(); }

private:
    // One sub-bank's preset menus and where their store entries sit (-1: none).
    struct PresetMenus
    {
        COptionMenu* menu;
        COptionMenu* saveAs; // user banks only
        int count;
        long newEntry;
        long deleteEntry;
    };
    // One bank's sub-bank menus and the preset menus of its sub-banks.
    struct BankMenus
    {
        COptionMenu* menu;
        COptionMenu* saveAs; // user banks only
        bool user;
        int count;
        long entry; // the bank's position in the bank menu
        long newEntry;
        long deleteEntry;
        std::vector<PresetMenus> subBanks;
    };
    // The six parameters shown, and what other threads last told of them.
    struct ShownParameter
    {
        int id;
        CControl* control = nullptr;
        std::atomic<float> value{0.0f};
        std::atomic<bool> pending{false};
    };

    void buildControls();
    void rebuildMenus();
    void releaseMenus();
    void refreshNames();
    void presetTreeChanged() { rebuildPending.store(true); }
    void showMessage(const char* text);
    void rename(long tag, CTextEdit* field);
    void menuChosen(COptionMenu* menu, long tag);
    void runStoreCommand(StoreCommand command, StoreLevel level, int bank = -1, int subBank = -1,
                         int preset = -1);
    void showParameter(ShownParameter& shown, float value);
    CBitmap* bitmap(long id);
    CControl* adopt(CControl* control); // added to the bar; the bar holds the reference

    TessaphonInterface* iface;
    OrvexGuiInterface* gui;
    MessageFunction message = nullptr;
    CKickButton* saveButton = nullptr;
    std::atomic<bool> modified{false};
    std::atomic<bool> rebuildPending{false};
    std::atomic<bool> namesPending{false};
    char bankName[kNameBytes] = {};
    char subBankName[kNameBytes] = {};
    char presetName[kNameBytes] = {};
    CTextEdit* bankField = nullptr;
    CTextEdit* subBankField = nullptr;
    CTextEdit* presetField = nullptr;

    COptionMenu* saveAsMenu = nullptr; // owns the save-as sub-bank and preset menus
    COptionMenu* bankMenu = nullptr;   // owns every sub-bank and preset menu
    COptionMenu* subBankMenuShown = nullptr;
    COptionMenu* presetMenuShown = nullptr;
    std::vector<BankMenus> banks;
    long newBankEntry = -1;
    long deleteBankEntry = -1;
    long saveAsNewBankEntry = -1;
    int factoryBankCount = 0;
    int bankCount = 0;
    int userBankCount = 0;

    CKickButton* previousButton = nullptr;
    CKickButton* nextButton = nullptr;
    CMovieBitmap* lamp = nullptr;
    bool lampLit = false;
    int64_t lampOffTimeMs = 0;
    CKickButton* pageButton = nullptr;
    CKickButton* importButton = nullptr;
    COptionMenu* exportMenu = nullptr;
    ShownParameter shownParameters[6];
    std::map<long, CBitmap*> bitmaps; // one reference held on each
};
