// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/linefile.h"

// The day's shopping list file "買い物" (LineFile::shoppingList): lines are only appended; the whole file is deleted
// by the clear command and at exit. Its rules (the lines, the budget) are in shoppinglist.h.
using ShoppingListFile = LineFile;
