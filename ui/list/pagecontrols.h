// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/rules/pagemodel.h"

#include <array>

class ClickableLabel;
class FilledCircle;
class QLabel;
class QLineEdit;

// The controls of one row of the page, in the order they stand. The labels that act are set as what they are:
// ClickableLabel::setText keeps them plain labels.
struct RowControls {
    QLineEdit* recordNo = nullptr;
    ClickableLabel* name = nullptr;
    QLabel* average = nullptr;
    ClickableLabel* remaining = nullptr;
    FilledCircle* mark = nullptr;
};

// The page's ten rows, top to bottom. The list screen fills them; its parts read them and mark them.
using PageControls = std::array<RowControls, core::kRowsPerPage>;
