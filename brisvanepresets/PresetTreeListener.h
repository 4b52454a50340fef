#pragma once

// PresetTreeListener: told when the preset tree's banks were replaced (a reload from the store,
// or the store's repair at start).
// The three notices come in this order, each to every listener in registration order, on the
// thread that replaced the banks (the user-interface thread). The banks replaced are still valid
// while the notices run, and the tree then reads its new banks.

class PresetTreeListener
{
public:
    virtual ~PresetTreeListener() = default;
    virtual void bankListChanged() = 0;
    virtual void subBankListChanged() = 0;
    virtual void presetListChanged() = 0;
};
