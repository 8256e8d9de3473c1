// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/catalogue.h"
#include "core/files/datafiles.h"
#include "core/files/datafolder.h"
#include "core/files/namelistfile.h"
#include "core/files/writejournal.h"
#include "core/history/purchasehistory.h"
#include "core/rules/entry.h"
#include "core/rules/shoppinglist.h"
#include "core/rules/weekdaynotes.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

bool onTheList(const QString& name)
{
    const QList<DataFile>& files = dataFiles();
    return std::any_of(files.cbegin(), files.cend(), [&](const DataFile& file) { return file.name == name; });
}

} // namespace

class TestDataFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the program makes in a data folder as it is used: a kind of file that is not on the list would be left
    // behind by "すべて消去" without anyone deciding so.
    void everyFileTheProgramMakes_isOnTheList()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString dir = tmp.path();

        const auto lock = lockDataFolder(dir);
        QVERIFY2(lock.ok(), qPrintable(lock.message()));
        // The list screen at start, "記" on the entry screen, a click on a remaining count and the day caption.
        QVERIFY(ensureWeekdayNotesExist(dir).ok());
        QVERIFY(categoryListFile(dir).appendName(QStringLiteral("野菜")).ok());
        QVERIFY(storeListFile(dir).appendName(QStringLiteral("駅前店")).ok());
        const ShoppingList list(dir);
        QVERIFY(list.addProduct(ShoppingList::emptyBudget(), QStringLiteral("3"), QStringLiteral("120"),
                                QStringLiteral("牛乳"))
                    .ok());
        QVERIFY(list.addDayLine(QStringLiteral("今日は水曜日です")).ok());
        // The notes editor's OK, which replaces a note whole.
        std::array<std::optional<QString>, 7> changed;
        std::array<QString, 7> texts;
        std::array<bool, 7> saved{};
        changed[2] = texts[2] = QStringLiteral("卵が安い");
        QVERIFY(saveEditorNotes(dir, changed, texts, saved).ok());
        // "書込" of a new product with today's purchase: the record and its history line.
        Catalogue catalogue(dir);
        EntryTexts entry = clearEntry(EntryTexts{});
        entry.recordNo = QStringLiteral("1");
        entry.productName = QStringLiteral("牛乳");
        entry.todayCount = QStringLiteral("2");
        entry.todayUnitPrice = QStringLiteral("120");
        const Result<WriteOutcome> written =
            writeEntry(entry, catalogue, PurchaseHistory(dir), QDateTime(QDate(2026, 12, 22), QTime(9, 5)));
        QVERIFY2(written.ok(), qPrintable(written.message()));
        // A journal goes once its writes are done; one a crash left behind stays for the next start.
        QVERIFY(WriteJournal(dir)
                    .begin({{.fileName = QString::fromUtf16(kCatalogueFileName),
                             .bytes = {},
                             .newLength = ProductRecord::kSize,
                             .cancelling = {}}})
                    .ok());

        const QStringList made =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : made)
            QVERIFY2(onTheList(name), qPrintable(QStringLiteral("%1 is not in core/datafiles.cpp").arg(name)));
        // And the other way round, so that this test keeps making every kind the list holds.
        for (const DataFile& file : dataFiles())
            QVERIFY2(made.contains(file.name), qPrintable(QStringLiteral("%1 was not made").arg(file.name)));
    }

    void names_areUnique()
    {
        QSet<QString> names;
        for (const DataFile& file : dataFiles()) {
            QVERIFY2(!names.contains(file.name), qPrintable(file.name));
            names << file.name;
        }
    }

    // The pair one "書込" writes under a journal is what a journal may name, and the journal and the lock are never
    // taken to the trash.
    void policies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("erase");
        QTest::addColumn<bool>("journalled");
        const auto row = [](const QString& name, ErasePolicy erase, bool journalled) {
            QTest::newRow(qPrintable(name)) << name << int(erase) << journalled;
        };
        row(QString::fromUtf16(kCategoryListFileName), ErasePolicy::Trashed, false);
        row(QString::fromUtf16(kStoreListFileName), ErasePolicy::Trashed, false);
        row(QString::fromUtf16(kCatalogueFileName), ErasePolicy::Trashed, true);
        row(QString::fromUtf16(kPurchaseHistoryFileName), ErasePolicy::Trashed, true);
        row(QString::fromUtf16(kShoppingListFileName), ErasePolicy::Kept, false);
        for (int day = kMonday; day <= kSunday; ++day)
            row(weekdayNoteFileName(day), ErasePolicy::Kept, false);
        row(QString::fromUtf16(kWriteJournalName), ErasePolicy::RolledBack, false);
        row(QString::fromUtf16(kDataFolderLockName), ErasePolicy::Held, false);
    }
    void policies()
    {
        QFETCH(QString, name);
        QFETCH(int, erase);
        QFETCH(bool, journalled);
        const QList<DataFile>& files = dataFiles();
        const auto file = std::find_if(files.cbegin(), files.cend(), [&](const DataFile& f) { return f.name == name; });
        QVERIFY(file != files.cend());
        QCOMPARE(int(file->erase), erase);
        QCOMPARE(file->journalled, journalled);
    }

    // "すべて消去" erases in this order: the catalogue before its history.
    void trashed_inTheEraseOrder()
    {
        QCOMPARE(dataFileNames(ErasePolicy::Trashed),
                 (QStringList{u"分類"_qs, u"店名"_qs, u"tovel.dt"_qs, u"購入履歴.csv"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
