// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

namespace core {

// Every file the program keeps in its data folder, and what the erase commands do with it. A new kind of file goes
// on this list with its policy; the tests write and list what the program makes in a folder, and fail on a file that
// is not here.
enum class ErasePolicy {
    // "すべて消去" takes it to the trash, in the list's order; the name lists have their own command as well.
    Trashed,
    // No erase command touches it: the notes (the question says "お買得情報以外"), and the day's shopping list, which
    // its clear command and the exit delete.
    Kept,
    // The write journal: rolled back before anything is erased, so the trash gets files that agree, and removed once
    // the files it names are gone.
    RolledBack,
    // The folder's lock: the running copy's, which holds it until it ends.
    Held,
};

struct DataFile {
    QString name; // in the data folder, no folder part
    ErasePolicy erase = ErasePolicy::Kept;
    bool journalled = false; // a write journal may name it: the pair of files one "書込" writes together
};

// In the order "すべて消去" erases them, then the kept ones.
[[nodiscard]] const QList<DataFile>& dataFiles();
// The names of the files with the policy, in the list's order.
[[nodiscard]] QStringList dataFileNames(ErasePolicy erase);

} // namespace core
