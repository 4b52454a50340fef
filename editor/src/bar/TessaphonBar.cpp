/*
 * Runs the preset bar: name fields, browse and save menus, switches, parameter menus, page button
 * and MIDI lamp. The controls report to valueChanged, which acts through iface or gui; the preset
 * menus go on to menuChosen, which finds the reporting menu in banks by its pointer. Notices of
 * parameters, selection and modified state just set atomic flags, and idle turns these into
 * changed controls. The menus are rebuilt whole from the preset tree, which releases the old ones,
 * so a handler sets rebuildPending instead of rebuilding while its own menu is still in use.
 */
#include "TessaphonBar.h"

#include "BarLayout.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "CKickButton.h"
#include "CMovieBitmap.h"
#include "COnOffButton.h"
#include "COptionMenu.h"
#include "Clock.h"
#include "GuiInterface.h"
#include "interface/PresetBrowser.h"
#include "parameters/ParameterTable.h"
#include "parameters/PresetSelection.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The browse menus check the entry of the current selection. The store menus offer targets and
// have no current entry, so they go without the marking styles.
constexpr long kBrowseStyle = kNoTextStyle | kMarkCurrentStyle | kCheckStyle;
constexpr long kStoreStyle = kNoTextStyle;
constexpr CColor kNameColour = {0, 255, 0, 255};
constexpr long kNameFontSize = 11;
constexpr int64_t kLampHoldMs = 500;
constexpr int kDeleteTextBytes = 64;

const char* const kTitle = "Unable to rename";
const char* const kFactoryText = "You cannot rename factory presets";
const char* const kTakenText = "This name is already taken. Please choose another one.";
const char* const kInvalidText = "This name contains invalid characters";

// The parameter menus: the entry's position is the parameter's value.
const char* const kChannelEntries[] = {"All", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8",
                                       " 9",  "10", "11", "12", "13", "14", "15", "16"};
// Since the position is the value, the last two entries break the pattern: value 7 stands for 8
// voices, value 8 for 16 and value 9 for 32.
const char* const kVoiceEntries[] = {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"};
const char* const kPriorityEntries[] = {"Low", "High", "Last"};
const char* const kExportEntries[] = {"Bank", "Subbank", "Preset"};
// Same order as kExportEntries, because menuChosen uses the chosen position as the index here.
constexpr StoreLevel kExportLevels[] = {StoreLevel::Bank, StoreLevel::SubBank, StoreLevel::Preset};

// The switches, then the menus, in the order the bar registers for them.
constexpr int kShownIds[6] = {Param::TRAPPE_MODUL, Param::ON_DELAI,  Param::ON_CHORUS,
                              Param::MIDI_CHANNEL, Param::NBR_VOIES, Param::MODE_ZONE};

const layout::BarControlRow& row(int tag)
{
    for (const layout::BarControlRow& r : layout::kBarControls)
        if (r.tag == tag)
            return r;
    return layout::kBarControls[0]; // every tag asked for is in the table
}

CRect rectOf(int tag)
{
    const layout::BarControlRow& r = row(tag);
    return CRect(r.left, r.top, r.right, r.bottom);
}

// A tree name, read whole, then cut to the bar's buffers.
template <typename Read> void readName(char (&out)[TessaphonBar::kNameBytes], Read read)
{
    // Zeroed before and terminated after the read: a read that writes nothing gives an empty name,
    // and one that fills the buffer to its end still leaves a proper string to measure.
    char whole[PresetBrowser::kTreeNameBytes] = {};
    read(whole);
    whole[sizeof whole - 1] = '\0';
    const std::size_t length = strnlen(whole, sizeof out - 1);
    std::memcpy(out, whole, length);
    out[length] = '\0';
}

bool allowedInName(char c)
{
    // A space is refused. strchr also finds the terminating zero of its list, so a caller must
    // stop at the name's length, as isValidName does.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("_()+-.&", c) != nullptr;
}

float truncated(float value)
{
    // Cuts towards zero, so 2.9 gives entry 2; a NaN or an infinity gives entry 0 instead of an
    // undefined index later.
    return std::isfinite(value) ? std::trunc(value) : 0.0f;
}
} // namespace

TessaphonBar::TessaphonBar(const CRect& size, CFrame* frame, CBitmap* background,
                           TessaphonInterface* iface, OrvexGuiInterface* gui)
    : EditorBar(size, frame, background), iface(iface), gui(gui)
{
    for (int i = 0; i < 6; ++i)
        shownParameters[i].id = kShownIds[i];
    // The controls are built before the bar registers anywhere, so a notice such as pageChanged
    // finds the button it changes.
    buildControls();
    for (ShownParameter& shown : shownParameters)
        gui->registerReceptor(shown.id, this);
    iface->addTreeListener(this);
    gui->setPresetModifListener(this);
    gui->setPageChangedListener(this);
}

TessaphonBar::~TessaphonBar()
{
    // The bar takes itself off every list first, so no notice reaches it half torn down. The
    // bitmaps go last, after the controls that draw with them.
    iface->removeTreeListener(this);
    for (ShownParameter& shown : shownParameters)
        gui->unregisterReceptor(shown.id, this);
    gui->setPresetModifListener(nullptr);
    gui->setPageChangedListener(nullptr);
    releaseMenus();
    removeAll(true);
    for (auto& [id, bitmap] : bitmaps)
        bitmap->forget();
}

CBitmap* TessaphonBar::bitmap(long id)
{
    // A reference to the map's slot, so the new bitmap is stored by the assignment. Each id is
    // made once, shared by the controls that ask for it, and its first reference is given back in
    // the destructor.
    CBitmap*& cached = bitmaps[id];
    if (cached == nullptr)
        cached = new CBitmap(id);
    return cached;
}

CControl* TessaphonBar::adopt(CControl* control)
{
    // From here the container holds the control and removeAll(true) releases it; the bar's own
    // pointers to it are not to be deleted.
    addView(control);
    return control;
}

void TessaphonBar::buildControls()
{
    using layout::BarControlRow;
    auto kick = [&](int tag)
    {
        const BarControlRow& r = row(tag);
        return static_cast<CKickButton*>(
            adopt(new CKickButton(rectOf(tag), this, tag, r.frameHeight, bitmap(r.bitmap))));
    };
    auto field = [&](int tag, const char* text)
    {
        auto* edit = new CTextEdit(rectOf(tag), this, tag, text, bitmap(row(tag).bitmap), 0);
        edit->setFont(kNormalFontSmall, kNameFontSize);
        edit->setFontColor(kNameColour);
        return static_cast<CTextEdit*>(adopt(edit));
    };
    auto onOff = [&](int tag)
    {
        auto* button = new COnOffButton(rectOf(tag), this, tag, bitmap(row(tag).bitmap), 0);
        button->setValue(iface->getParameter(tag) > 0.5f ? 1.0f : 0.0f);
        return static_cast<COnOffButton*>(adopt(button));
    };
    auto parameterMenu = [&](int tag, const char* const* entries, int count, float value)
    {
        const BarControlRow& r = row(tag);
        auto* menu =
            new COptionMenu(rectOf(tag), this, tag, bitmap(r.bitmap), bitmap(r.secondBitmap), 0);
        for (int i = 0; i < count; ++i)
            menu->addEntry(entries[i]);
        menu->setFont(kNormalFontSmall, kNameFontSize);
        menu->setFontColor(kNameColour);
        menu->setValue(value);
        return static_cast<COptionMenu*>(adopt(menu));
    };

    saveButton = kick(5000);
    bankField = field(5001, "Bank");
    subBankField = field(5002, "SubBank");
    presetField = field(5003, "Preset");
    rebuildMenus();
    // Needs the three name fields made above, as it writes the selection's names over their
    // placeholder texts.
    refreshNames();
    previousButton = kick(5006);
    nextButton = kick(5007);
    const BarControlRow& lampRow = row(5012);
    lamp = static_cast<CMovieBitmap*>(adopt(new CMovieBitmap(
        rectOf(5012), this, 5012, 2, lampRow.frameHeight, bitmap(lampRow.bitmap))));
    // The slots must match kShownIds, whatever the order of creation: 0 is TRAPPE_MODUL, 1
    // ON_DELAI, 2 ON_CHORUS, and the three menus below take 3 to 5.
    shownParameters[0].control = onOff(Param::TRAPPE_MODUL);
    shownParameters[2].control = onOff(Param::ON_CHORUS);
    shownParameters[1].control = onOff(Param::ON_DELAI);
    pageButton = kick(5008);
    // pageChanged reports later changes, so an editor opened on the other page has to get its
    // second image here.
    if (gui->getPage() != 0)
        pageButton->setBackground(bitmap(row(5008).secondBitmap));
    importButton = kick(5013);
    const BarControlRow& exportRow = row(5014);
    exportMenu = static_cast<COptionMenu*>(
        adopt(new COptionMenu(rectOf(5014), this, 5014, bitmap(exportRow.bitmap),
                              bitmap(exportRow.secondBitmap), kStoreStyle)));
    for (const char* entry : kExportEntries)
        exportMenu->addEntry(entry);

    float channel = truncated(iface->getParameter(Param::MIDI_CHANNEL));
    // Kept within the 17 entries: -3 becomes 0, which is \"All\", and 20 becomes 16.
    channel = channel < 0.0f ? 0.0f : channel > 16.0f ? 16.0f : channel;
    shownParameters[3].control = parameterMenu(Param::MIDI_CHANNEL, kChannelEntries, 17, channel);
    shownParameters[4].control = parameterMenu(Param::NBR_VOIES, kVoiceEntries, 10,
                                               truncated(iface->getParameter(Param::NBR_VOIES)));
    shownParameters[5].control = parameterMenu(Param::MODE_ZONE, kPriorityEntries, 3,
                                               truncated(iface->getParameter(Param::MODE_ZONE)));
}

void TessaphonBar::releaseMenus()
{
    // The shown sub-bank and preset menus belong to the bank menu: the bar lets go of its own
    // reference, and the bank menu releases them with the rest.
    for (COptionMenu* menu : {saveAsMenu, bankMenu, subBankMenuShown, presetMenuShown})
        if (menu != nullptr)
            removeView(menu, true);
    // This is the reference from new. The two top menus had a second one, taken with remember when
    // they were shown, which removeView has just given back. On the first call the pointers are
    // null and nothing happens.
    if (saveAsMenu != nullptr)
        saveAsMenu->forget();
    if (bankMenu != nullptr)
        bankMenu->forget();
    saveAsMenu = bankMenu = subBankMenuShown = presetMenuShown = nullptr;
    // The records point to menus that went with the two top ones, so none may stay behind.
    banks.clear();
}

void TessaphonBar::rebuildMenus()
{
    // Two trees are built side by side: bankMenu holds a sub-bank menu per bank, each holding a
    // preset menu per sub-bank, and saveAsMenu mirrors this for user banks alone. Every old menu
    // is released first, so this must not run from a handler of one of them; idle calls it
    // instead.
    releaseMenus();
    const layout::BarControlRow& bankRow = row(120);
    const layout::BarControlRow& subBankRow = row(121);
    const layout::BarControlRow& presetRow = row(122);
    const layout::BarControlRow& saveAsRow = row(5009);
    bankMenu = new COptionMenu(rectOf(120), this, 120, bitmap(bankRow.bitmap),
                               bitmap(bankRow.secondBitmap), kBrowseStyle);
    saveAsMenu = new COptionMenu(rectOf(5009), this, 5009, bitmap(saveAsRow.bitmap),
                                 bitmap(saveAsRow.secondBitmap), kStoreStyle);

    bankCount = iface->getBankCount();
    if (bankCount < 0)
        bankCount = 0;
    factoryBankCount = 0;
    // Counts the banks ahead of the first user bank. With three factory banks, two user banks and
    // the \"All\" bank at the end, bankCount is 6, factoryBankCount 3 and userBankCount 6 - 3 - 1
    // = 2.
    while (factoryBankCount < bankCount && !iface->isUserBank(factoryBankCount))
        ++factoryBankCount;
    // Without a user bank the banks before "the first user bank" are all of them, the "All"
    // bank included: no user bank at all.
    userBankCount = bankCount - factoryBankCount - 1;
    if (userBankCount < 0)
        userBankCount = 0;

    const int currentBank = iface->getBankIndex();
    const int currentSubBank = iface->getSubBankIndex();
    const int currentPreset = iface->getPresetIndex();
    bool firstUserBank = true;
    char name[kNameBytes];
    char text[kDeleteTextBytes];
    banks.resize(size_t(bankCount));
    for (int i = 0; i < bankCount; ++i)
    {
        BankMenus& bank = banks[size_t(i)];
        bank.user = iface->isUserBank(i);
        bank.menu = new COptionMenu(rectOf(121), this, 121, bitmap(subBankRow.bitmap),
                                    bitmap(subBankRow.secondBitmap), kBrowseStyle);
        bank.saveAs = bank.user ? new COptionMenu(rectOf(121), this, 5010,
                                                  bitmap(subBankRow.bitmap), nullptr, kStoreStyle)
                                : nullptr;
        bank.menu->setValue(-1.0f); // no current entry but in the menus shown
        bank.count = iface->getSubBankCount(i);
        if (bank.count < 0)
            bank.count = 0;
        // -1 means the menu has no such entry. menuChosen tests chosen >= 0 before it compares, so
        // a menu closed without a choice cannot match it.
        bank.newEntry = bank.deleteEntry = -1;
        bank.subBanks.resize(size_t(bank.count));
        for (int j = 0; j < bank.count; ++j)
        {
            PresetMenus& sub = bank.subBanks[size_t(j)];
            sub.menu = new COptionMenu(rectOf(122), this, 122, bitmap(presetRow.bitmap),
                                       bitmap(presetRow.secondBitmap), kBrowseStyle);
            sub.saveAs = bank.user ? new COptionMenu(rectOf(122), this, 5011,
                                                     bitmap(presetRow.bitmap), nullptr, kStoreStyle)
                                   : nullptr;
            sub.menu->setValue(-1.0f);
            sub.count = iface->getPresetCount(i, j);
            if (sub.count < 0)
                sub.count = 0;
            sub.newEntry = sub.deleteEntry = -1;
            // The presets come first in the menu, so an entry's position is the preset's index;
            // menuChosen and the check mark below rely on it.
            for (int k = 0; k < sub.count; ++k)
            {
                readName(name, [&](char* whole) { iface->getPresetName(whole, k, i, j); });
                sub.menu->addEntry(name);
                if (sub.saveAs != nullptr)
                    sub.saveAs->addEntry(name);
            }
            if (bank.user)
            {
                for (COptionMenu* menu : {sub.menu, sub.saveAs})
                {
                    // The separator takes a position of its own, and the count read before an
                    // entry is added is that entry's position. With 5 presets at 0 to 4, the
                    // separator is 5 and the new entry 6; a delete entry then follows at 8. Both
                    // menus hold the same entries up to here, so one newEntry serves both.
                    menu->addEntry("-");
                    sub.newEntry = menu->getNbEntries();
                    menu->addEntry("New preset ...");
                }
                // Deleting is offered in user banks only, and never for the last preset.
                if (i == currentBank && j == currentSubBank && sub.count > 1)
                {
                    readName(name, [&](char* whole)
                             { iface->getPresetName(whole, currentPreset, i, j); });
                    std::snprintf(text, sizeof text, "Delete preset \"%s\"", name);
                    sub.menu->addEntry("-");
                    sub.deleteEntry = sub.menu->getNbEntries();
                    sub.menu->addEntry(text);
                }
            }
            readName(name, [&](char* whole) { iface->getSubBankName(whole, j, i); });
            bank.menu->addEntry(sub.menu, name);
            if (bank.saveAs != nullptr)
                bank.saveAs->addEntry(sub.saveAs, name);
        }
        if (bank.user)
        {
            for (COptionMenu* menu : {bank.menu, bank.saveAs})
            {
                menu->addEntry("-");
                bank.newEntry = menu->getNbEntries();
                menu->addEntry("New subbank ...");
            }
            // Deleting is offered for the current sub-bank, and not when it is the bank's last
            // one.
            if (i == currentBank && bank.count > 1)
            {
                readName(name,
                         [&](char* whole) { iface->getSubBankName(whole, currentSubBank, i); });
                std::snprintf(text, sizeof text, "Delete sub bank \"%s\"", name);
                bank.menu->addEntry("-");
                bank.deleteEntry = bank.menu->getNbEntries();
                bank.menu->addEntry(text);
            }
            if (firstUserBank)
                bankMenu->addEntry("-");
            firstUserBank = false;
        }
        // Separators stand before the first user bank and before the last bank, so a bank's
        // position is not its index and is kept in bank.entry. With three factory banks, two user
        // banks and \"All\", the banks land at 0, 1, 2, 4, 5 and 7.
        if (i == bankCount - 1)
            bankMenu->addEntry("-");
        readName(name, [&](char* whole) { iface->getBankName(whole, i); });
        bank.entry = bankMenu->getNbEntries();
        bankMenu->addEntry(bank.menu, name);
        if (bank.saveAs != nullptr)
            saveAsMenu->addEntry(bank.saveAs, name);
    }

    for (COptionMenu* menu : {bankMenu, saveAsMenu})
        menu->addEntry("-");
    // Kept apart for the two menus: saveAsMenu lists no factory banks, so its entry sits at
    // another position.
    newBankEntry = bankMenu->getNbEntries();
    bankMenu->addEntry("New bank ...");
    saveAsNewBankEntry = saveAsMenu->getNbEntries();
    saveAsMenu->addEntry("New bank ...");
    deleteBankEntry = -1;
    if (iface->isUserBank(currentBank) && userBankCount >= 2)
    {
        readName(name, [&](char* whole) { iface->getBankName(whole, currentBank); });
        std::snprintf(text, sizeof text, "Delete bank \"%s\"", name);
        bankMenu->addEntry("-");
        deleteBankEntry = bankMenu->getNbEntries();
        bankMenu->addEntry(text);
    }

    // The shown menus are those of the current selection, their current entries checked.
    if (currentBank >= 0 && currentBank < bankCount)
    {
        BankMenus& bank = banks[size_t(currentBank)];
        bankMenu->checkEntryAlone(bank.entry);
        bankMenu->setValue(float(bank.entry));
        // When the current bank or sub-bank is out of range, the shown pointers stay null, as
        // releaseMenus left them, and the loop below adds no menu for them.
        subBankMenuShown = bank.menu;
        subBankMenuShown->checkEntryAlone(currentSubBank);
        subBankMenuShown->setValue(float(currentSubBank));
        if (currentSubBank >= 0 && currentSubBank < bank.count)
        {
            presetMenuShown = bank.subBanks[size_t(currentSubBank)].menu;
            presetMenuShown->checkEntryAlone(currentPreset);
            presetMenuShown->setValue(float(currentPreset));
        }
    }
    // The bar holds a reference of its own on each menu it shows.
    for (COptionMenu* menu : {saveAsMenu, bankMenu, subBankMenuShown, presetMenuShown})
        if (menu != nullptr)
        {
            menu->remember();
            addView(menu);
        }
    setDirty(true);
}

void TessaphonBar::refreshNames()
{
    // Cleared before the names and the modified state are read, so a notice that comes in during
    // the work sets it again and the next idle repeats the refresh.
    namesPending.store(false);
    char bank[kSelectionNameLength] = {};
    char subBank[kSelectionNameLength] = {};
    char preset[kSelectionNameLength] = {};
    iface->getSelectionNames(bank, subBank, preset);
    // Kept without the modified mark, because rename hands these names back to the browser; the
    // \"* \" goes into the field's text alone.
    std::snprintf(bankName, sizeof bankName, "%s", bank);
    std::snprintf(subBankName, sizeof subBankName, "%s", subBank);
    std::snprintf(presetName, sizeof presetName, "%s", preset);
    bankField->setText(bankName);
    subBankField->setText(subBankName);
    if (modified.load())
    {
        char marked[kNameBytes + 2];
        std::snprintf(marked, sizeof marked, "* %s", presetName);
        presetField->setText(marked);
    }
    else
        presetField->setText(presetName);
}

void TessaphonBar::draw(CDrawContext* context)
{
    // The menus and names are about to be replaced, so nothing is drawn until idle has rebuilt
    // them; setDirty at the end of rebuildMenus then asks for the drawing.
    if (rebuildPending.load())
        return;
    CViewContainer::draw(context);
}

void TessaphonBar::idle()
{
    const int64_t now = currentTimeMs();
    // Activity at 1000 ms lights the lamp and sets its end to 1500. More activity while it is lit
    // does not move that end, but keeps the lamp on: it goes dark at the first idle after 1500
    // that finds none.
    if (iface->takeMidiActivity() != 0)
    {
        if (!lampLit)
        {
            lampLit = true;
            lampOffTimeMs = now + kLampHoldMs;
            lamp->setValue(1.0f);
        }
    }
    else if (lampLit && now > lampOffTimeMs)
    {
        lampLit = false;
        lamp->setValue(0.0f);
    }

    // The flag is taken down before the value is read, so a change arriving in between raises it
    // again and is shown at the next idle. Several changes between two idles show as the last one.
    for (ShownParameter& shown : shownParameters)
        if (shown.pending.exchange(false))
            showParameter(shown, shown.value.load());

    // An import or export whose dialog has ended (the dialog runs on a thread of its own).
    if (iface->finishFileCommand())
        rebuildPending.store(true);

    if (rebuildPending.load())
    {
        rebuildMenus();
        refreshNames();
        rebuildPending.store(false);
    }
    else if (namesPending.load())
        refreshNames();
}

void TessaphonBar::showParameter(ShownParameter& shown, float value)
{
    if (dynamic_cast<COnOffButton*>(shown.control) != nullptr)
        shown.control->setValue(value > 0.5f ? 1.0f : 0.0f);
    else
        shown.control->setValue(value); // a menu draws nothing for a value naming no entry
}

void TessaphonBar::setHostFrame(CFrame* frame)
{
    // Used when kept views move into a new window: each child has to learn the new frame, or it
    // would go on using the old one, which the editor deletes.
    parentFrame = frame;
    for (CView* child : children)
        child->attached(this, frame);
}

void TessaphonBar::presetSelectionChanged()
{
    // The mark goes before the rebuild is asked for, so the idle that rebuilds writes the new
    // preset's name without it. Both are plain stores, fit for a call from any thread.
    modified.store(false);
    rebuildPending.store(true);
}

void TessaphonBar::parameterChanged(int id, float value)
{
    for (ShownParameter& shown : shownParameters)
        if (shown.id == id)
        {
            // The value is stored before the flag, so an idle that sees the flag also finds the
            // value.
            shown.value.store(value);
            shown.pending.store(true);
        }
}

void TessaphonBar::presetModified()
{
    // exchange gives the previous state, so a run of notices while the mark is already up asks for
    // no further refresh.
    if (!modified.exchange(true))
        namesPending.store(true);
}

void TessaphonBar::presetUnmodified()
{
    if (modified.exchange(false))
        namesPending.store(true);
}

void TessaphonBar::pageChanged(int page)
{
    if (page != 0 && page != 1)
        return;
    const layout::BarControlRow& r = row(5008);
    pageButton->setBackground(bitmap(page == 0 ? r.bitmap : r.secondBitmap));
    pageButton->setDirty(true);
}

CControl* TessaphonBar::findControl(long tag) const
{
    for (long i = 0; i < getNbViews(); ++i)
        if (auto* control = dynamic_cast<CControl*>(getView(i));
            control && control->getTag() == tag)
            return control;
    return nullptr;
}

void TessaphonBar::showMessage(const char* text)
{
    if (message != nullptr)
        message(1, kTitle, text, "OK", 0);
}

bool TessaphonBar::isValidName(const char* name)
{
    // An accepted name has 1 to kNameBytes - 1 characters, so it fits the bar's buffers with its
    // ending zero. The empty name and forbidden characters bring a message.
    const size_t length = std::strlen(name);
    if (length > size_t(kNameBytes))
        return false;
    if (length == 0)
    {
        showMessage(kInvalidText);
        return false;
    }
    for (size_t i = 0; i < length; ++i)
        if (!allowedInName(name[i]))
        {
            showMessage(kInvalidText);
            return false;
        }
    return length < size_t(kNameBytes);
}

void TessaphonBar::rename(long tag, CTextEdit* field)
{
    // The checks run from bank to name: a factory bank refuses any renaming, then the name must be
    // free among its neighbours at the field's level, then made of allowed characters.
    const int bank = iface->getBankIndex();
    if (!iface->isUserBank(bank))
    {
        showMessage(kFactoryText);
        return;
    }
    char text[CTextEdit::kMaxTextLength + 1];
    field->getText(text, sizeof text);
    const int subBank = iface->getSubBankIndex();
    const bool taken = tag == 5001   ? iface->bankExists(text)
                       : tag == 5002 ? iface->subBankExists(text, bank)
                                     : iface->presetExists(text, bank, subBank);
    if (taken)
    {
        showMessage(kTakenText);
        return;
    }
    if (!isValidName(text))
        return;
    // The browser wants all three names, and just the edited one is new: tag 5002 sends the
    // current bank name, the typed text and the current preset name.
    iface->renameEntry(tag == 5001 ? text : bankName, tag == 5002 ? text : subBankName,
                       tag == 5003 ? text : presetName);
    iface->commitPresetChanges();
    rebuildPending.store(true);
}

void TessaphonBar::runStoreCommand(StoreCommand command, StoreLevel level, int bank, int subBank,
                                   int preset)
{
    // The answer is not needed here: iface has already told the user of a failure, and a pending
    // import or export ends later in idle.
    iface->runStoreCommand(StoreRequest{command, level, bank, subBank, preset});
    // Done, refused or cancelled, the menus show the selection again at the next idle (a done
    // command also changed the tree, which says so itself).
    rebuildPending.store(true);
}

void TessaphonBar::menuChosen(COptionMenu* menu, long tag)
{
    // Many menus share a tag, 121 for every bank and 122 for every sub-bank, so the menu's address
    // tells which bank and sub-bank were meant. The selection is read now, for the delete and
    // export entries, which act on the current items.
    const long chosen = menu->getCurrentIndex();
    const int currentBank = iface->getBankIndex();
    const int currentSubBank = iface->getSubBankIndex();
    const int currentPreset = iface->getPresetIndex();
    if (tag == 120 && menu == bankMenu)
    {
        if (chosen >= 0 && chosen == newBankEntry)
            runStoreCommand(StoreCommand::New, StoreLevel::Bank);
        else if (chosen >= 0 && chosen == deleteBankEntry)
            runStoreCommand(StoreCommand::Delete, StoreLevel::Bank, currentBank);
        return;
    }
    if (tag == 5009 && menu == saveAsMenu)
    {
        if (chosen >= 0 && chosen == saveAsNewBankEntry)
            runStoreCommand(StoreCommand::SaveAs, StoreLevel::Bank);
        return;
    }
    if (tag == 5014)
    {
        if (chosen >= 0 && chosen < 3)
            runStoreCommand(StoreCommand::Export, kExportLevels[chosen], currentBank,
                            currentSubBank, currentPreset);
        return;
    }
    for (int i = 0; i < int(banks.size()); ++i)
    {
        BankMenus& bank = banks[size_t(i)];
        // A factory bank's saveAs is null and so never equals the reporting menu. As newEntry is
        // the same in both menus, the menu itself decides between creating an empty sub-bank and
        // saving the sound into a new one.
        if (menu == bank.menu || menu == bank.saveAs)
        {
            if (chosen >= 0 && chosen == bank.newEntry)
                runStoreCommand(menu == bank.menu ? StoreCommand::New : StoreCommand::SaveAs,
                                StoreLevel::SubBank, i);
            else if (menu == bank.menu && chosen >= 0 && chosen == bank.deleteEntry)
                runStoreCommand(StoreCommand::Delete, StoreLevel::SubBank, i, currentSubBank);
            return;
        }
        for (int j = 0; j < int(bank.subBanks.size()); ++j)
        {
            PresetMenus& sub = bank.subBanks[size_t(j)];
            if (menu == sub.menu)
            {
                if (chosen >= 0 && chosen < sub.count)
                {
                    // Choosing the current preset again does nothing, so unsaved changes to its
                    // sound are not lost by a reload.
                    if (i != currentBank || j != currentSubBank || chosen != currentPreset)
                    {
                        iface->selectBankSubBankPreset(i, j, int(chosen));
                        rebuildPending.store(true);
                    }
                }
                else if (chosen >= 0 && chosen == sub.newEntry)
                    runStoreCommand(StoreCommand::New, StoreLevel::Preset, i, j);
                else if (chosen >= 0 && chosen == sub.deleteEntry)
                    runStoreCommand(StoreCommand::Delete, StoreLevel::Preset, i, j, currentPreset);
                return;
            }
            if (menu == sub.saveAs)
            {
                // An existing preset is replaced, after the question in the interface; the new
                // entry names no preset, which makes the interface add one.
                if (chosen >= 0 && chosen < sub.count)
                    runStoreCommand(StoreCommand::SaveAs, StoreLevel::Preset, i, j, int(chosen));
                else if (chosen >= 0 && chosen == sub.newEntry)
                    runStoreCommand(StoreCommand::SaveAs, StoreLevel::Preset, i, j);
                return;
            }
        }
    }
}

void TessaphonBar::valueChanged(CDrawContext*, CControl* control)
{
    const long tag = control->getTag();
    const float value = control->getValue();
    switch (tag)
    {
    case Param::ON_CHORUS:
    case Param::ON_DELAI:
    case Param::TRAPPE_MODUL:
        iface->setParameter(int(tag), value > 0.5f ? 1.0f : 0.0f);
        break;
    case Param::MODE_ZONE:
    case Param::NBR_VOIES:
    case Param::MIDI_CHANNEL:
    {
        const long chosen = static_cast<COptionMenu*>(control)->getCurrentIndex();
        // The position goes out as the value, so choosing \"16\" among the voices sends 8. A
        // negative index means the menu was left without a choice.
        if (chosen >= 0)
            iface->setParameter(int(tag), float(chosen));
        else // nothing chosen: the menu shows the parameter again
            control->setValue(iface->getParameter(int(tag)));
        break;
    }
    case 5006:
    case 5007:
        // Acts on the pressed value alone; a report with value 0, as when the button springs back,
        // does nothing.
        if (value > 0.5f)
        {
            tag == 5006 ? iface->previousPreset() : iface->nextPreset();
            rebuildPending.store(true);
        }
        break;
    case 5008:
        if (value >= 0.5f)
            gui->setPage(gui->getPage() == 0 ? 1 : 0);
        return; // the page comes back as pageChanged; no names to refresh
    case 5001:
    case 5002:
    case 5003:
        rename(tag, static_cast<CTextEdit*>(control));
        break;
    case 5012:
        break;
    case 5000:
        if (value > 0.5f)
            runStoreCommand(StoreCommand::Save, StoreLevel::Preset, iface->getBankIndex(),
                            iface->getSubBankIndex(), iface->getPresetIndex());
        break;
    case 5013:
        if (value > 0.5f)
            runStoreCommand(StoreCommand::Import, StoreLevel::Bank);
        break;
    default:
        // The bank, sub-bank, preset, save and export menus all arrive here; other controls
        // without a case of their own are ignored.
        if (auto* menu = dynamic_cast<COptionMenu*>(control))
            menuChosen(menu, tag);
        break;
    }
    // Writes the stored names back into the fields, which also undoes the typed text of a renaming
    // that was refused.
    refreshNames();
}
