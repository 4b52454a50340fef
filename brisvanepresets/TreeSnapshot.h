#pragma once

// TreeSnapshot: the preset tree's banks as readers see them, never changed once published. A
// change of the tree publishes a new snapshot; banks that stay in the tree are shared between
// the old and the new one, and a bank goes with the last snapshot that holds it. The tree's
// writer alone copies and drops snapshots, so readers never touch the reference counts.

#include "Bank.h"

#include <memory>
#include <vector>

struct TreeSnapshot
{
    std::vector<std::shared_ptr<Bank>> banks; // the real banks, in store order
    std::shared_ptr<Bank> allBank;            // never null
    // The banks whose presets the "All" bank lists: kept as long as it is, also when they left
    // the bank list.
    std::vector<std::shared_ptr<Bank>> allBankSources;
};
