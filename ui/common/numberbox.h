// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QLineEdit;

// A box the program reads as a number. With a Japanese input method on, digits come in full width ("１９８"), which
// the conversions would read as 0; the box folds what is typed, committed or pasted to the ASCII forms at once
// (foldNumberText), so it shows the number as it is read. Nothing typed is refused.
void makeNumberBox(QLineEdit* box);
