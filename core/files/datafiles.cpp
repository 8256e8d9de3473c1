// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/datafiles.h"

#include "core/files/catalogue.h"
#include "core/files/datafolder.h"
#include "core/files/namelistfile.h"
#include "core/files/writejournal.h"
#include "core/history/purchasehistory.h"
#include "core/rules/shoppinglist.h"
#include "core/rules/weekdaynotes.h"
#include "core/text/japanesedate.h"

#include <QStringList>

namespace core {

namespace {

// Builds the table in the order that callers see: dataFileNames() filters it without sorting, so
// moving a Trashed entry here also moves it in the names returned for that policy.
QList<DataFile> makeList()
{
    QList<DataFile> files{
        {.name = QString::fromUtf16(kCategoryListFileName), .erase = ErasePolicy::Trashed, .journalled = false},
        {.name = QString::fromUtf16(kStoreListFileName), .erase = ErasePolicy::Trashed, .journalled = false},
        {.name = QString::fromUtf16(kCatalogueFileName), .erase = ErasePolicy::Trashed, .journalled = true},
        // After the catalogue: its record numbers would point at the products entered after the erase.
        {.name = QString::fromUtf16(kPurchaseHistoryFileName), .erase = ErasePolicy::Trashed, .journalled = true},
        {.name = QString::fromUtf16(kShoppingListFileName), .erase = ErasePolicy::Kept, .journalled = false},
    };
    // Both ends are included, so each day number from kMonday through kSunday gets its own note
    // file entry.
    for (int day = kMonday; day <= kSunday; ++day)
        files.append({.name = weekdayNoteFileName(day), .erase = ErasePolicy::Kept, .journalled = false});
    // Having a policy of its own keeps the journal out of the Trashed names, so code working
    // through those does not meet it there.
    files.append(
        {.name = QString::fromUtf16(kWriteJournalName), .erase = ErasePolicy::RolledBack, .journalled = false});
    files.append({.name = QString::fromUtf16(kDataFolderLockName), .erase = ErasePolicy::Held, .journalled = false});
    return files;
}

} // namespace

const QList<DataFile>& dataFiles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const QList<DataFile> files = makeList();
    return files;
}

// Asking for Trashed gives four names, with the catalogue third and the purchase history fourth; a
// policy that no entry has would give an empty list.
QStringList dataFileNames(ErasePolicy erase)
{
    QStringList names;
    for (const DataFile& file : dataFiles()) {
        if (file.erase == erase)
            names << file.name;
    }
    return names;
}

} // namespace core
