// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/linefile.h"

// The category list "分類" and the store list "店名": one name per line, in the order added, duplicates and empty
// names included. Names are never trimmed.
using NameListFile = LineFile;
