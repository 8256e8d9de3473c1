// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/catalogue.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace core;

using Field = Catalogue::TextField;
// Lets QTest hold the enum in a column of a data table and QFETCH take it out again.
Q_DECLARE_METATYPE(Catalogue::TextField)

namespace {

// The tests compare whole messages. Where the system's own reason is appended, withoutReason()
// takes it off first, because its wording depends on the system.
const QString kCannotOpen = QStringLiteral("商品データファイル「tovel.dt」を開けません。"
                                           "ファイルの場所と書き込みの許可を確かめてください。");
// The last sentence promises that the file is as it was before the write;
// fullDisk_keepsFileAndCount holds the code to it byte for byte.
const QString kCannotWrite = QStringLiteral("商品データファイル「tovel.dt」に書き込めません。"
                                            "ディスクの空き容量と書き込みの許可を確かめてください。"
                                            "ファイルは書き込む前のままです。");
const QString kReadOnly = QStringLiteral("商品データファイル「tovel.dt」は読み取り専用のため、書き込めません。");
// 32767 is the largest value of the qint16 that recordCount() returns.
const QString kTooLong = QStringLiteral("商品データファイル「tovel.dt」は32767件を超えているため、開けません。");
// Differs from the message above in its case: a file of exactly 32767 records still opens, but
// takes no further one.
const QString kFull =
    QStringLiteral("商品データファイル「tovel.dt」は32767件に達しているため、これ以上追加できません。");
const QString kNotOpen = QStringLiteral("商品データファイル「tovel.dt」が開かれていません。");

QString belowOne(int n)
{
    return QStringLiteral("レコード番号 %1 はありません。レコード番号は1から始まります。").arg(n);
}

QByteArray spaces(int n)
{
    return QByteArray(n, ' ');
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// A record of recognisable bytes, so a misplaced offset shows.
QByteArray sampleRecord(char tag)
{
    // The tag fills the number fields as well as the texts: with 'A' each 16-bit field reads
    // 0x4141.
    QByteArray r(ProductRecord::kSize, tag);
    return r;
}

// Where a text field lies on disk and in the record.
std::pair<int, QString ProductRecord::*> fieldPlace(Field field)
{
    // The offsets follow from the field widths in bytes: 10 for the category, 30 for the maker, 50
    // for the product name and 20 for the store, so the numbers begin at 110.
    switch (field) {
    case Field::Category:
        return {0, &ProductRecord::category};
    case Field::Maker:
        return {10, &ProductRecord::maker};
    case Field::ProductName:
        return {40, &ProductRecord::productName};
    default:
        break;
    }
    // CheapestStore arrives here through the default branch.
    return {90, &ProductRecord::cheapestStore};
}

} // namespace

// Each test works on a file "tovel.dt" in a temporary folder of its own. A Catalogue opens it, and
// records pass through its one record buffer: setFixedText() and direct assignments fill the
// buffer, writeRecord() and appendRecord() store it, readRecord() replaces it. Most tests then
// close the catalogue and compare the raw bytes of the file. Refused operations are checked for
// their message and for leaving file, count and buffer as they were.
class TestCatalogue : public QObject {
    Q_OBJECT

private:
    // Made in init() and deleted in cleanup(), which QTest runs around each test and each data
    // row, so no file carries over from one row to the next.
    QTemporaryDir* m_dir = nullptr;

    // The place where a Catalogue given the folder looks for its file; the tests prepare and
    // inspect it here.
    QString path() const { return m_dir->filePath(QStringLiteral("tovel.dt")); }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Deleting the object removes the folder together with the files in it.
        delete m_dir;
        m_dir = nullptr;
    }

    void recordBytes_fieldsAtTheirOffsets()
    {
        // The texts but the category are given shorter than their fields, so toBytes() has to fill
        // them with spaces.
        ProductRecord r;
        r.category = QStringLiteral("ABC       ");
        r.maker = QStringLiteral("Maker");
        r.productName = QStringLiteral("牛乳");
        r.cheapestStore = QStringLiteral("Shop1");
        r.averagePrice = 120;
        r.lowestPrice = 95;
        r.stock = -1;
        r.auxDate = 0.5;
        r.startDate = 37930.5;
        r.totalCount = 5;
        r.todayCount = 2;
        r.todayUnitPrice = 300;
        r.totalAmount = -32768;

        // Numbers are little-endian: 300 is 0x012c and lies as 2c 01, −32768 as 00 80. The name
        // takes 4 bytes for its two kanji, which leaves 46 spaces of its 50. Texts take 110 bytes,
        // seven 16-bit numbers 14 and two doubles 16, together 140.
        const QByteArray expected = QByteArray("ABC") + spaces(7)                  // 0 category
                                    + "Maker" + spaces(25)                         // 10 maker
                                    + QByteArray::fromHex("8b8d93fb") + spaces(46) // 40 productName
                                    + "Shop1" + spaces(15)                         // 90 cheapestStore
                                    + QByteArray::fromHex("7800"                   // 110 averagePrice
                                                          "5f00"                   // 112 lowestPrice
                                                          "ffff"                   // 114 stock
                                                          "000000000000e03f"       // 116 auxDate
                                                          "000000005085e240"       // 124 startDate
                                                          "0500"                   // 132 totalCount
                                                          "0200"                   // 134 todayCount
                                                          "2c01"                   // 136 todayUnitPrice
                                                          "0080");                 // 138 totalAmount
        QCOMPARE(expected.size(), ProductRecord::kSize);
        QCOMPARE(r.toBytes(), expected);

        const ProductRecord back = ProductRecord::fromBytes(expected.constData());
        QCOMPARE(back.category, QStringLiteral("ABC       "));
        QCOMPARE(back.maker, QStringLiteral("Maker") + QString(25, u' '));
        // Widths count bytes, not characters: 50 bytes with two double-byte kanji come back as 48
        // characters. The filling spaces stay in the text.
        QCOMPARE(back.productName, QStringLiteral("牛乳") + QString(46, u' '));
        QCOMPARE(back.cheapestStore, QStringLiteral("Shop1") + QString(15, u' '));
        QCOMPARE(back.averagePrice, qint16(120));
        QCOMPARE(back.lowestPrice, qint16(95));
        QCOMPARE(back.stock, qint16(-1));
        QCOMPARE(back.auxDate, 0.5);
        QCOMPARE(back.startDate, 37930.5);
        QCOMPARE(back.totalCount, qint16(5));
        QCOMPARE(back.todayCount, qint16(2));
        QCOMPARE(back.todayUnitPrice, qint16(300));
        QCOMPARE(back.totalAmount, qint16(-32768));
    }

    void recordBytes_zeroBytesReadAsEmptyTexts()
    {
        // A zeroed record equals a default one, which other tests rely on when they read past the
        // end of the file.
        QCOMPARE(ProductRecord::fromBytes(zeros(ProductRecord::kSize).constData()), ProductRecord());
        // A text ends at its first zero byte, whatever follows it.
        QByteArray bytes = zeros(ProductRecord::kSize);
        // The length is given explicitly because the array would otherwise end at the embedded
        // zero.
        bytes.replace(0, 10, QByteArray("AB\0CDEFGHI", 10));
        QCOMPARE(ProductRecord::fromBytes(bytes.constData()).category, QStringLiteral("AB"));
    }

    // The history's texts and the find box's fields both leave out the spaces that fill a field, and only those.
    void unfilled_dropsTheFillingSpacesOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unfilled");
        QTest::newRow("filled") << u"牛乳      "_qs << u"牛乳"_qs;
        QTest::newRow("leading spaces stay") << u"  牛乳 "_qs << u"  牛乳"_qs;
        // QString::trimmed() would take this character and the tab below away, so it cannot stand
        // in for unfilled().
        QTest::newRow("an ideographic space stays") << u"牛乳\u3000"_qs << u"牛乳\u3000"_qs;
        QTest::newRow("a tab stays") << u"牛乳\t"_qs << u"牛乳\t"_qs;
        // Nothing but filling leaves an empty text.
        QTest::newRow("spaces only") << u"     "_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void unfilled_dropsTheFillingSpacesOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, unfilled);
        QCOMPARE(ProductRecord::unfilled(text), unfilled);
    }

    void int16Field_twosComplementLittleEndian_data()
    {
        QTest::addColumn<int>("stock");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("-1") << -1 << QByteArray::fromHex("ffff");
        QTest::newRow("1") << 1 << QByteArray::fromHex("0100");
        QTest::newRow("32767") << 32767 << QByteArray::fromHex("ff7f");
        QTest::newRow("-32768") << -32768 << QByteArray::fromHex("0080");
    }
    void int16Field_twosComplementLittleEndian()
    {
        QFETCH(int, stock);
        QFETCH(QByteArray, bytes);
        // The value takes the whole way through the file: buffer, append, bytes on disk, and back
        // into a cleared buffer.
        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        c.recordBuffer().stock = qint16(stock);
        QVERIFY(c.appendRecord().ok());
        c.closeCatalogue();
        // 114 is the offset of stock in the first record, which starts at byte 0.
        QCOMPARE(fileBytes(path()).mid(114, 2), bytes);

        // Cleared so that the value compared below must come from the file and not from the
        // earlier assignment. The buffer can be used while the catalogue is closed.
        c.recordBuffer() = ProductRecord();
        QVERIFY(c.openCatalogue().ok());
        QVERIFY(c.readRecord(1).ok());
        QCOMPARE(c.recordBuffer().stock, qint16(stock));
    }

    void missingFile_openCreatesEmptyFile()
    {
        Catalogue c(m_dir->path());
        // A leftover value in the buffer: reading a record that does not exist must overwrite it
        // with zeros, not leave it there.
        c.recordBuffer().stock = 7;
        QVERIFY(c.openCatalogue().ok());
        QVERIFY(c.isOpen());
        QCOMPARE(c.recordCount(), qint16(0));
        QVERIFY(c.readRecord(1).ok());
        QCOMPARE(c.recordBuffer(), ProductRecord());
        c.closeCatalogue();
        QVERIFY(!c.isOpen());
        // Reading past the end must not lengthen the file.
        QCOMPARE(fileBytes(path()), QByteArray());
    }

    // The count takes whole records alone: 150 bytes are one record of 140 and a tail of 10.
    // Reading past them is no error; the bytes that the file lacks count as zero.
    void readRecord_beyondEndReadsZeros_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("recordNo");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray tail = "0123456789";
        QTest::newRow("150 bytes, record 1") << sampleRecord('A') + tail << 1 << 1 << sampleRecord('A');
        // Record 2 starts at byte 140, so it gets the 10 bytes of the tail and 130 zeros.
        QTest::newRow("150 bytes, record 2: partial") << sampleRecord('A') + tail << 2 << 1 << tail + zeros(130);
        QTest::newRow("150 bytes, record 3") << sampleRecord('A') + tail << 3 << 1 << zeros(140);
        QTest::newRow("two records, record 2") << sampleRecord('A') + sampleRecord('B') << 2 << 2 << sampleRecord('B');
        // Reading has no upper limit at 32767, although no catalogue can hold so many records.
        QTest::newRow("two records, record 40000") << sampleRecord('A') + sampleRecord('B') << 40000 << 2 << zeros(140);
        QTest::newRow("empty file, record 1") << QByteArray() << 1 << 0 << zeros(140);
    }
    void readRecord_beyondEndReadsZeros()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, recordNo);
        QFETCH(int, count);
        QFETCH(QByteArray, expected);
        // Written before the open, because that is when the records are counted.
        writeFileBytes(path(), file);

        Catalogue c(m_dir->path());
        c.recordBuffer().stock = 7;
        QVERIFY(c.openCatalogue().ok());
        QCOMPARE(c.recordCount(), qint16(count));
        QVERIFY(c.readRecord(recordNo).ok());
        QCOMPARE(c.recordBuffer(), ProductRecord::fromBytes(expected.constData()));
        c.closeCatalogue();
        QCOMPARE(fileBytes(path()), file);
    }

    // The buffer pads and cuts a text by characters, the file by bytes, so three forms are
    // expected: buffered, stored and read back. They differ as soon as a text holds double-byte
    // characters.
    void setFixedText_cutsOrFills_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("buffered");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("readBack");

        // Six kanji fit into the ten characters of the buffer and get four spaces. On disk they
        // would need 12 bytes of 10, so the sixth is lost on writing.
        QTest::newRow("six kanji into category: five on disk")
            << Field::Category << QStringLiteral("日用品雑貨類") << QStringLiteral("日用品雑貨類    ")
            << QByteArray::fromHex("93fa977095698e4789dd") << QStringLiteral("日用品雑貨");
        // The buffer holds 2 + 48 = 50 characters, the disk 4 + 46 = 50 bytes; the two spaces too
        // many are cut.
        QTest::newRow("two kanji into productName: 4 bytes and 46 spaces")
            << Field::ProductName << QStringLiteral("牛乳") << QStringLiteral("牛乳") + QString(48, u' ')
            << QByteArray::fromHex("8b8d93fb") + spaces(46) << QStringLiteral("牛乳") + QString(46, u' ');
        QTest::newRow("ABC into category") << Field::Category << QStringLiteral("ABC") << QStringLiteral("ABC       ")
                                           << QByteArray("ABC       ") << QStringLiteral("ABC       ");
        QTest::newRow("twelve letters into category: cut to ten")
            << Field::Category << QStringLiteral("ABCDEFGHIJKL") << QStringLiteral("ABCDEFGHIJ")
            << QByteArray("ABCDEFGHIJ") << QStringLiteral("ABCDEFGHIJ");
        // ABC and four kanji need 3 + 8 = 11 bytes. The cut at 10 would leave the first byte of
        // the last kanji, so that kanji is dropped and a space brings 9 bytes to 10.
        QTest::newRow("kanji split by the byte cut: dropped, space in its place")
            << Field::Category << QStringLiteral("ABC日用品雑") << QStringLiteral("ABC日用品雑   ")
            << QByteArray("ABC") + QByteArray::fromHex("93fa97709569") + " " << QStringLiteral("ABC日用品 ");
        // Nine digits and a surrogate pair make 11 UTF-16 units. Cutting at 10 would leave half of
        // the pair, so a space takes its place.
        QTest::newRow("surrogate pair split by the width: dropped")
            << Field::Category << QStringLiteral("123456789") + QString::fromUcs4(U"\U0001F600")
            << QStringLiteral("123456789 ") << QByteArray("123456789 ") << QStringLiteral("123456789 ");
        // An empty text still fills the whole field with spaces, not with zero bytes.
        QTest::newRow("empty maker: thirty spaces")
            << Field::Maker << QString() << QString(30, u' ') << spaces(30) << QString(30, u' ');
        // The buffer's ten filling spaces lie beyond the 20 bytes of the field and do not reach
        // the disk, so the text comes back without them.
        QTest::newRow("store of 10 kanji fills all 20 bytes")
            << Field::CheapestStore << QStringLiteral("商商商商商商商商商商")
            << QStringLiteral("商商商商商商商商商商") + QString(10, u' ') << QByteArray::fromHex("8fa4").repeated(10)
            << QStringLiteral("商商商商商商商商商商");
    }
    void setFixedText_cutsOrFills()
    {
        QFETCH(Field, field);
        QFETCH(QString, text);
        QFETCH(QString, buffered);
        QFETCH(QByteArray, stored);
        QFETCH(QString, readBack);
        // member is a pointer to the record's field, so one test body serves the four texts.
        const auto [offset, member] = fieldPlace(field);

        Catalogue c(m_dir->path());
        // Filling the buffer needs no open file, and the open that follows must leave the buffer
        // as it is.
        c.setFixedText(field, text);
        QCOMPARE(c.recordBuffer().*member, buffered);
        QVERIFY(c.openCatalogue().ok());
        // On an empty file record 1 is the next free one, so this write adds it.
        QVERIFY(c.writeRecord(1).ok());
        c.closeCatalogue();
        QCOMPARE(fileBytes(path()).mid(offset, stored.size()), stored);

        c.recordBuffer() = ProductRecord();
        QVERIFY(c.openCatalogue().ok());
        QVERIFY(c.readRecord(1).ok());
        QCOMPARE(c.recordBuffer().*member, readBack);
    }

    void readFiveWriteSeven_carriesTodaySlots()
    {
        QByteArray file;
        for (int i = 1; i <= 6; ++i)
            file += zeros(140);
        // Record 5 starts at 4 × 140 = 560, and todayCount at 694. The bytes 03 00 are 3 and fa 00
        // are 250.
        file.replace(4 * 140 + 134, 4, QByteArray::fromHex("0300fa00")); // record 5: todayCount 3, price 250
        writeFileBytes(path(), file);

        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        QVERIFY(c.readRecord(5).ok());
        // A reference to the live buffer: these assignments and the setFixedText() calls change
        // the same record.
        ProductRecord& r = c.recordBuffer();
        c.setFixedText(Field::Category, QStringLiteral("食品"));
        c.setFixedText(Field::Maker, QStringLiteral("メーカー"));
        c.setFixedText(Field::ProductName, QStringLiteral("牛乳"));
        c.setFixedText(Field::CheapestStore, QStringLiteral("店"));
        r.averagePrice = 200;
        r.lowestPrice = 180;
        r.stock = 2;
        r.auxDate = 1;
        r.startDate = 2;
        r.totalCount = 4;
        r.totalAmount = 800;
        // todayCount and todayUnitPrice were not assigned, so record 7 takes over the values read
        // from record 5. Number 7 is allowed because the file has six records.
        QVERIFY(c.writeRecord(7).ok());
        QCOMPARE(c.recordCount(), qint16(7));
        c.closeCatalogue();

        const QByteArray after = fileBytes(path());
        QCOMPARE(after.size(), 7 * 140);
        // Adding a record leaves the earlier ones byte for byte as they were.
        QCOMPARE(after.left(6 * 140), file);
        QCOMPARE(after.mid(6 * 140 + 134, 4), QByteArray::fromHex("0300fa00"));
    }

    void writeRecord_inPlaceKeepsLength()
    {
        writeFileBytes(path(), sampleRecord('A') + sampleRecord('B') + sampleRecord('C'));
        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        // The buffer is still the default record, and it goes over the B record from byte 140 to
        // 279. Neither neighbour nor the count may change.
        QVERIFY(c.writeRecord(2).ok());
        QCOMPARE(c.recordCount(), qint16(3));
        c.closeCatalogue();
        QCOMPARE(fileBytes(path()), sampleRecord('A') + ProductRecord().toBytes() + sampleRecord('C'));
    }

    void readAfterWrite_seesWhatWasWritten()
    {
        writeFileBytes(path(), sampleRecord('A') + sampleRecord('B') + sampleRecord('C'));
        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        // Fills the buffer with the A record; the two writes below store it with a different stock
        // each.
        QVERIFY(c.readRecord(1).ok());
        c.recordBuffer().stock = 5;
        QVERIFY(c.writeRecord(2).ok());
        c.recordBuffer().stock = 6;
        QVERIFY(c.appendRecord().ok());
        // Emptied so that the reads below cannot pass on what the writes left in the buffer.
        c.recordBuffer() = ProductRecord();

        QVERIFY(c.readRecord(2).ok());
        QCOMPARE(c.recordBuffer().stock, qint16(5));
        // The untouched record between the two written ones must still come from the file as it
        // was.
        QVERIFY(c.readRecord(3).ok());
        QCOMPARE(c.recordBuffer(), ProductRecord::fromBytes(sampleRecord('C').constData()));
        QVERIFY(c.readRecord(4).ok());
        QCOMPARE(c.recordBuffer().stock, qint16(6));
        // One past the appended record 4 reads as an empty record.
        QVERIFY(c.readRecord(5).ok());
        QCOMPARE(c.recordBuffer(), ProductRecord());
    }

    void appendOnEmptyFile_writesRecordOne()
    {
        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        c.setFixedText(Field::ProductName, QStringLiteral("牛乳"));
        // The result carries the number of the new record, counted from 1.
        const Result<qint32> n = c.appendRecord();
        QVERIFY(n.ok());
        QCOMPARE(*n, 1);
        QCOMPARE(c.recordCount(), qint16(1));
        c.closeCatalogue();
        // Closing leaves the buffer filled, so it can still be compared with the file.
        QCOMPARE(fileBytes(path()), c.recordBuffer().toBytes());
    }

    void appendAfterPartialTail_overwritesTail()
    {
        writeFileBytes(path(), sampleRecord('A') + "0123456789");
        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        // The new record goes to byte 140, right after the last whole record, not to the end of
        // the file at 150. It covers the 10 stray bytes, and the file ends at 280.
        const Result<qint32> n = c.appendRecord();
        QVERIFY(n.ok());
        QCOMPARE(*n, 2);
        c.closeCatalogue();
        QCOMPARE(fileBytes(path()), sampleRecord('A') + ProductRecord().toBytes());
    }

    // Numbers below 1 are refused for reading and writing alike. A number past the end is refused
    // for writing alone.
    void recordNumberOutOfRange_refusedAndUntouched_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("recordNo");
        QTest::addColumn<QString>("message");
        QTest::newRow("read 0") << false << 0 << belowOne(0);
        QTest::newRow("read -1") << false << -1 << belowOne(-1);
        QTest::newRow("write 0") << true << 0 << belowOne(0);
        QTest::newRow("write -1") << true << -1 << belowOne(-1);
        // With two records, 3 is the next free number. Writing 4 would leave a gap in the file.
        QTest::newRow("write 4 of 2") << true << 4
                                      << QStringLiteral(
                                             "レコード番号 4 には書き込めません。書き込めるのは1から3までです。");
    }
    void recordNumberOutOfRange_refusedAndUntouched()
    {
        QFETCH(bool, write);
        QFETCH(int, recordNo);
        QFETCH(QString, message);
        const QByteArray file = sampleRecord('A') + sampleRecord('B');
        writeFileBytes(path(), file);

        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        // Marks the buffer, so a refused read that cleared or replaced it would show.
        c.recordBuffer().stock = 7;
        const ProductRecord before = c.recordBuffer();
        const Status s = write ? c.writeRecord(recordNo) : c.readRecord(recordNo);
        QVERIFY(!s.ok());
        QCOMPARE(s.message(), message);
        QCOMPARE(c.recordBuffer(), before);
        QCOMPARE(c.recordCount(), qint16(2));
        c.closeCatalogue();
        QCOMPARE(fileBytes(path()), file);
    }

    // A record has 140 bytes: 32767 × 140 = 4587380. Another 139 bytes are still a partial tail,
    // and the 140th completes record 32768, which is one too many.
    void openCatalogue_recordLimit_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("count"); // -1: refused
        QTest::newRow("32767 records") << qint64(4587380) << 32767;
        QTest::newRow("32767 records and a partial tail") << qint64(4587519) << 32767;
        QTest::newRow("32768 records") << qint64(4587520) << -1;
    }
    void openCatalogue_recordLimit()
    {
        QFETCH(qint64, length);
        QFETCH(int, count);
        {
            // The inner block closes the file, so the bytes are complete before they are read back
            // and opened as a catalogue.
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(length));
            // Marks the last three bytes, so a change at the end of an otherwise zeroed file would
            // show.
            QVERIFY(f.seek(length - 3));
            f.write("END");
        }
        const QByteArray before = fileBytes(path());

        Catalogue c(m_dir->path());
        const Status s = c.openCatalogue();
        if (count < 0) {
            QVERIFY(!s.ok());
            QCOMPARE(s.message(), kTooLong);
            QVERIFY(!c.isOpen());
        } else {
            QVERIFY(s.ok());
            QCOMPARE(c.recordCount(), qint16(count));
        }
        // Also reached after a refused open, where there is nothing to close.
        c.closeCatalogue();
        QVERIFY(fileBytes(path()) == before);
    }

    void fullCatalogue_appendRefused_keepsFile()
    {
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(32767) * 140));
        }
        const QByteArray before = fileBytes(path());

        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        const Result<qint32> appended = c.appendRecord();
        QVERIFY(!appended.ok());
        QCOMPARE(appended.message(), kFull);
        // 32768 is count + 1, which is otherwise the next writable number; here the message says
        // that the catalogue is full and not that the number is out of range.
        const Status written = c.writeRecord(32768);
        QVERIFY(!written.ok());
        QCOMPARE(written.message(), kFull);
        QCOMPARE(c.recordCount(), qint16(32767));
        c.closeCatalogue();
        QVERIFY(fileBytes(path()) == before);
    }

    void catalogueNameIsDirectory_openFails()
    {
        // A folder under the catalogue's name: the open must refuse it with the added reason and
        // leave it in place.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tovel.dt")));
        Catalogue c(m_dir->path());
        const Status s = c.openCatalogue();
        QVERIFY(!s.ok());
        QCOMPARE(s.message(), kCannotOpen + kNotRegular);
        QVERIFY(!c.isOpen());
        QVERIFY(QFileInfo(path()).isDir());
    }

    void catalogueNameIsFifo_openFailsWithoutWaiting()
    {
        // Opening a FIFO the ordinary way can block until another process opens its other end,
        // which would hang the program.
        const FifoInPlace fifo(path());
        QVERIFY(fifo.made());
        Catalogue c(m_dir->path());
        Status s;
        // The open runs inside waitsOn(), which tells whether it got stuck; its status is carried
        // out through s.
        QVERIFY(!fifo.waitsOn([&] { s = c.openCatalogue(); }));
        QVERIFY(!s.ok());
        QCOMPARE(s.message(), kCannotOpen + kNotRegular);
        QVERIFY(!c.isOpen());
    }

    void writtenRecord_isOnTheDiskWhenTheWriteReturns_data()
    {
        QTest::addColumn<int>("recordNo");
        QTest::addColumn<bool>("append");
        QTest::newRow("in place") << 2 << false;
        // Bytes 4060 to 4199: half of it on each side of a page boundary.
        QTest::newRow("across a page boundary") << 30 << false;
        // The file has 40 records, so the appended one gets number 41.
        QTest::newRow("appended") << 41 << true;
    }
    void writtenRecord_isOnTheDiskWhenTheWriteReturns()
    {
        QFETCH(int, recordNo);
        QFETCH(bool, append);
        writeFileBytes(path(), QByteArray(40 * ProductRecord::kSize, 'A'));
        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        // Tests whether there is an answer at all, not whether the page is clean: the optional is
        // empty where the system does not tell.
        if (!pageIsDirty(path(), 0))
            QSKIP("the system does not tell which pages wait for the disk here");
        QVERIFY(c.readRecord(recordNo).ok());
        c.setFixedText(Field::ProductName, QStringLiteral("牛乳"));
        QVERIFY(append ? c.appendRecord().ok() : c.writeRecord(recordNo).ok());
        // Record 30 starts at 29 × 140 = 4060 and ends at 4199. With pages of 4096 bytes that
        // touches two of them, so the first and the last byte are both checked.
        const qint64 offset = qint64(recordNo - 1) * ProductRecord::kSize;
        // Checked before closeCatalogue(), so the write itself must have brought the data to the
        // disk, not the closing.
        QCOMPARE(pageIsDirty(path(), offset), std::optional<bool>(false));
        QCOMPARE(pageIsDirty(path(), offset + ProductRecord::kSize - 1), std::optional<bool>(false));
        c.closeCatalogue();
    }

    void notOpen_operationsFail()
    {
        writeFileBytes(path(), sampleRecord('A'));
        Catalogue c(m_dir->path());
        // The file exists and has a record, so the refusal comes from the catalogue not being open
        // and from nothing else.
        const Status read = c.readRecord(1);
        QVERIFY(!read.ok());
        QCOMPARE(read.message(), kNotOpen);
        QCOMPARE(c.recordBuffer(), ProductRecord());
        const Status written = c.writeRecord(1);
        QVERIFY(!written.ok());
        QCOMPARE(written.message(), kNotOpen);
        const Result<qint32> appended = c.appendRecord();
        QVERIFY(!appended.ok());
        QCOMPARE(appended.message(), kNotOpen);
        QCOMPARE(fileBytes(path()), sampleRecord('A'));
    }

    void readOnlyFile_opensButRefusesWrites()
    {
        // Permission bits do not hold root back, so the test could not provoke the refusal.
        if (geteuid() == 0)
            QSKIP("root may write a read-only file");
        const QByteArray file = sampleRecord('A');
        writeFileBytes(path(), file);
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner));

        Catalogue c(m_dir->path());
        // A file that may not be written still opens, for reading; the refusal comes with the
        // first write.
        QVERIFY(c.openCatalogue().ok());
        QCOMPARE(c.recordCount(), qint16(1));
        QVERIFY(c.readRecord(1).ok());
        QCOMPARE(c.recordBuffer(), ProductRecord::fromBytes(file.constData()));
        const Status written = c.writeRecord(1);
        QVERIFY(!written.ok());
        QCOMPARE(written.message(), kReadOnly);
        const Result<qint32> appended = c.appendRecord();
        QVERIFY(!appended.ok());
        QCOMPARE(appended.message(), kReadOnly);
        // The refused append must not have raised the count.
        QCOMPARE(c.recordCount(), qint16(1));
        c.closeCatalogue();
        QCOMPARE(fileBytes(path()), file);
    }

    void readOnlyDirectoryWithoutFile_openFails()
    {
        if (geteuid() == 0)
            QSKIP("root may write a read-only directory");
        // Without write permission on the folder the missing file cannot be created, so the open
        // has to fail.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        Catalogue c(m_dir->path());
        const Status s = c.openCatalogue();
        // Given back before the checks, since a failing check leaves the test at once and
        // cleanup() could then not empty the folder.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!s.ok());
        // The system's reason (permission denied) follows on a line of its own.
        QCOMPARE(withoutReason(s.message()), kCannotOpen);
        QVERIFY(!QFile::exists(path()));
    }

    void fullDisk_keepsFileAndCount_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("append"); // else writeRecord(recordCount + 1)
        // 70 is half a record: the write begins, then runs out of room, and what it wrote has to
        // be taken back.
        QTest::addColumn<int>("room");    // bytes the disk still takes
        QTest::addColumn<bool>("readFirst");

        const QByteArray two = sampleRecord('A') + sampleRecord('B');
        const QByteArray tailed = sampleRecord('A') + "0123456789";
        QTest::newRow("append, no room") << two << true << 0 << false;
        QTest::newRow("append, half a record of room") << two << true << 70 << false;
        QTest::newRow("write next, no room") << two << false << 0 << false;
        QTest::newRow("write next, half a record of room") << two << false << 70 << true;
        // The record would cover bytes 140 to 279 and the file ends at 150. Its first 10 bytes fit
        // over the tail before the room runs out, so the old tail has to be put back.
        QTest::newRow("append over a partial tail") << tailed << true << 0 << false;
        // The same case after the tail has been read through the catalogue, and the buffer then
        // holds its bytes.
        QTest::newRow("append over a partial tail just read") << tailed << true << 0 << true;
        QTest::newRow("append on empty file") << QByteArray() << true << 0 << false;
    }
    void fullDisk_keepsFileAndCount()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, append);
        QFETCH(int, room);
        QFETCH(bool, readFirst);
        writeFileBytes(path(), file);

        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        const qint16 count = c.recordCount();
        if (readFirst)
            QVERIFY(c.readRecord(count + 1).ok());
        // Gives the buffer contents that differ from the file, so any part of it left on disk
        // would show.
        c.setFixedText(Field::Category, QStringLiteral("食品"));
        c.setFixedText(Field::ProductName, QStringLiteral("牛乳"));
        Status s;
        {
            // The limit ends with the block, before the file is closed and compared.
            const FileSizeLimit limit(file.size() + room);
            // Both ways aim at the same place, the one right after the last whole record.
            s = append ? c.appendRecord().status() : c.writeRecord(count + 1);
        }
        QVERIFY(!s.ok());
        QCOMPARE(withoutReason(s.message()), kCannotWrite);
        QCOMPARE(c.recordCount(), count);
        c.closeCatalogue();
        QCOMPARE(fileBytes(path()), file);
    }

    void reopen_countsAgain()
    {
        Catalogue c(m_dir->path());
        QVERIFY(c.openCatalogue().ok());
        QVERIFY(c.appendRecord().ok());
        QVERIFY(c.openCatalogue().ok()); // a second open replaces the handle
        QCOMPARE(c.recordCount(), qint16(1));
        // Changes the file behind the open catalogue. The count is taken at the open, so the next
        // one must find three records.
        writeFileBytes(path(), sampleRecord('A') + sampleRecord('B') + sampleRecord('C'));
        QVERIFY(c.openCatalogue().ok());
        QCOMPARE(c.recordCount(), qint16(3));
    }
};

// The catalogue needs no windows, so a QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
