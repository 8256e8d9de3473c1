// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a line file: the category and store lists "分類" and "店名", the shopping list "買い物" and a weekday
// note, which is read as one text.
#include "core/files/namelistfile.h"
#include "core/rules/shoppinglist.h"
#include "core/rules/weekdaynotes.h"
#include "core/text/cp932.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace core;

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The lines as the bytes lay them out: a line ends at CR, LF or CR LF, a last line without its end counts too.
QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line.append(c);
            continue;
        }
        lines.append(line);
        line.clear();
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

bool endsLine(const QByteArray& bytes)
{
    return bytes.endsWith('\r') || bytes.endsWith('\n');
}

QStringList readNames(const LineFile& file)
{
    const Result<QStringList> names = file.readNames();
    FUZZ_CHECK(names.ok());
    return *names;
}

// Appends the names one by one to a list that does not exist yet, and reads them back.
QStringList writtenAndRead(const LineFile& file, const QStringList& names)
{
    fuzzsupport::removeIfPresent(file.filePath());
    for (const QString& name : names)
        FUZZ_CHECK(file.appendName(name).ok());
    if (names.isEmpty())
        FUZZ_CHECK(file.ensureExists().ok());
    return readNames(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const QString& dir = fuzzsupport::workDir();
    const LineFile categories = categoryListFile(dir);
    const LineFile stores = storeListFile(dir);
    const LineFile shopping = shoppingListFile(dir);
    const LineFile note = weekdayNoteFile(dir, 1);
    for (const LineFile* file : {&categories, &shopping, &note})
        fuzzsupport::writeBytes(file->filePath(), bytes);

    // Making sure a list exists leaves it as it is.
    FUZZ_CHECK(categories.ensureExists().ok());
    FUZZ_CHECK(fuzzsupport::readBytes(categories.filePath()) == bytes);

    const QStringList names = readNames(categories);
    const QList<QByteArray> lines = splitLines(bytes);
    FUZZ_CHECK(names.size() == lines.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A zero byte would end the field the name is stored in; it is left out of the name.
        QByteArray line = lines[i];
        line.replace('\0', QByteArray());
        FUZZ_CHECK(names[i] == cp932::decode(line));
        FUZZ_CHECK(!names[i].contains(u'\r') && !names[i].contains(u'\n') && !names[i].contains(QChar(u'\0')));
    }
    const Result<QStringList> shoppingLines = shopping.readLines();
    FUZZ_CHECK(shoppingLines.ok());
    FUZZ_CHECK(*shoppingLines == names);
    FUZZ_CHECK(fuzzsupport::readBytes(categories.filePath()) == bytes);
    FUZZ_CHECK(fuzzsupport::readBytes(shopping.filePath()) == bytes);

    // A note read as one text holds the same lines, each line end as "\n".
    const Result<QString> text = note.readText();
    FUZZ_CHECK(text.ok());
    FUZZ_CHECK(*text == names.join(u'\n') + (endsLine(bytes) ? QStringLiteral("\n") : QString()));
    FUZZ_CHECK(fuzzsupport::readBytes(note.filePath()) == bytes);
    // Saved and read again, it is what was shown, unless it held a character the bytes did not define.
    FUZZ_CHECK(note.writeText(*text).ok());
    const Result<QString> saved = note.readText();
    FUZZ_CHECK(saved.ok());
    if (!text->contains(QChar(kReplacement)))
        FUZZ_CHECK(*saved == *text);
    const QByteArray savedBytes = fuzzsupport::readBytes(note.filePath());
    FUZZ_CHECK(note.writeText(*saved).ok());
    FUZZ_CHECK(fuzzsupport::readBytes(note.filePath()) == savedBytes);

    // Names written to a new list read back as they were shown, unless they held a character the bytes did not
    // define; and once written, a list writes and reads back the same, byte for byte.
    const QStringList sample = names.mid(0, 16);
    const QStringList written = writtenAndRead(stores, sample);
    FUZZ_CHECK(written.size() == sample.size());
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (!sample[i].contains(QChar(kReplacement)))
            FUZZ_CHECK(written[i] == sample[i]);
    }
    const QByteArray writtenBytes = fuzzsupport::readBytes(stores.filePath());
    // Appended in one opening, the lines are the same bytes as appended one by one.
    fuzzsupport::removeIfPresent(stores.filePath());
    FUZZ_CHECK(stores.appendLines(sample).ok());
    FUZZ_CHECK(fuzzsupport::readBytes(stores.filePath()) ==
               (sample.isEmpty() ? QByteArrayLiteral("<missing>") : writtenBytes));
    FUZZ_CHECK(writtenAndRead(stores, written) == written);
    FUZZ_CHECK(fuzzsupport::readBytes(stores.filePath()) == writtenBytes);

    // An append continues a last line that has no line end, as another program's editor may leave it. "1" is no
    // trail byte, so it cannot pair with a lone lead byte left at the end of that line.
    FUZZ_CHECK(categories.appendName(QStringLiteral("1")).ok());
    QStringList expected = names;
    if (bytes.isEmpty() || endsLine(bytes))
        expected.append(QStringLiteral("1"));
    else
        expected.last() += u'1';
    FUZZ_CHECK(readNames(categories) == expected);
    FUZZ_CHECK(fuzzsupport::readBytes(categories.filePath()) == bytes + "1\r\n");

    // The shopping list is only ever appended to, then deleted whole.
    const QString line = ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("108"),
                                                   names.isEmpty() ? QString() : names.first());
    FUZZ_CHECK(shopping.appendLine(line).ok());
    FUZZ_CHECK(fuzzsupport::readBytes(shopping.filePath()) == bytes + cp932::encode(line) + "\r\n");
    FUZZ_CHECK(shopping.fileExists());
    FUZZ_CHECK(shopping.removeFile().ok());
    FUZZ_CHECK(!shopping.fileExists());
    FUZZ_CHECK(!shopping.removeFile().ok());
    return 0;
}
