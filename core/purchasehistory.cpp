// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/purchasehistory.h"

#include "core/catalogue.h"
#include "core/conversions.h"
#include "core/fileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csv.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// Date and time, record number, four texts and three numbers. historyHeader, historyLine and
// purchaseOf all rely on this number and order, so they have to change together.
constexpr int kColumns = 9;
// A quoted field may hold line ends, but a quote a person left open would otherwise swallow the rest of the file:
// a row that runs on for longer than this is taken as broken.
constexpr qsizetype kMaxLinesPerRow = 64;

QString shownName()
{
    return QString::fromUtf16(kPurchaseHistoryFileName);
}

// The file messages end with the system's reason, on a line of their own.
Status cannotOpen(const QString& reason)
{
    return Status::failure(fileaccess::withReason(QStringLiteral("購入履歴ファイル「%1」を開けません。"
                                                                 "ファイルの場所と書き込みの許可を確かめてください。")
                                                      .arg(shownName()),
                                                  reason));
}

Status cannotRead(const QString& reason)
{
    return Status::failure(
        fileaccess::withReason(QStringLiteral("購入履歴ファイル「%1」を読み込めません。").arg(shownName()), reason));
}

Status cannotWrite(const QString& reason)
{
    return Status::failure(
        fileaccess::withReason(QStringLiteral("購入履歴ファイル「%1」に書き込めません。"
                                              "ディスクの空き容量と書き込みの許可を確かめてください。"
                                              "ファイルは書き込む前のままです。")
                                   .arg(shownName()),
                               reason));
}

Status cannotTakeBack(const QString& reason)
{
    return Status::failure(fileaccess::withReason(
        QStringLiteral("購入履歴ファイル「%1」から、書き込めなかった購入の行を取り消せませんでした。").arg(shownName()),
        reason));
}

// Drops the spaces that fill a catalogue text up to its field width, so they do not reach the
// file.
QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

QByteArray quoted(const QString& text)
{
    const QByteArray bytes = withoutTrailingBlanks(text).toUtf8();
    // The first csv_write has no target and only returns the length needed, with the outer quotes
    // and doubled inner quotes counted; the second fills the buffer. a"b takes 6 bytes, and an
    // empty text becomes a pair of quotes.
    QByteArray field(qsizetype(csv_write(nullptr, 0, bytes.constData(), size_t(bytes.size()))), Qt::Uninitialized);
    csv_write(field.data(), size_t(field.size()), bytes.constData(), size_t(bytes.size()));
    return field;
}

// ----- reading -----

bool isAscii(const std::string& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::optional<QString> utf8Text(const std::string& bytes)
{
    // ASCII bytes mean the same in Latin-1 and UTF-8, so these texts need no decoder and cannot
    // fail.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    // Stateless makes a character cut off at the end of the field an error instead of something to
    // be continued by a later call.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // Bytes that are not UTF-8 fail the field, and with it the row, instead of coming through as
    // replacement characters.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A plain decimal as the program writes it, else whatever strictNumber reads (a spreadsheet may add group separators).
std::optional<double> numberField(const std::string& bytes)
{
    double value = 0;
    const char* first = bytes.data();
    const char* last = first + bytes.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole field must be used up. For "1,200" from_chars stops after the 1, so the field goes
    // on to strictNumber.
    if (error != std::errc() || end != last || bytes.empty()) {
        const std::optional<QString> text = utf8Text(bytes);
        if (!text)
            return std::nullopt;
        const std::optional<double> read = strictNumber(*text);
        if (!read)
            return std::nullopt;
        value = *read;
    }
    // from_chars also accepts "inf" and "nan", which are no use as a number or price.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Digits only, from minDigits to maxDigits of them; pos moves past them.
std::optional<int> digitsAt(const std::string& s, size_t& pos, int minDigits, int maxDigits)
{
    int value = 0;
    int n = 0;
    // Stopping at maxDigits also keeps the value from overflowing. Where too few digits are found,
    // pos may already have moved, and the caller gives up.
    while (pos < s.size() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    if (n < minDigits)
        return std::nullopt;
    return value;
}

// yyyy-MM-ddTHH:mm:ss as written; a spreadsheet that saved it again may have made it yyyy/M/d H:mm[:ss].
bool parseDateTime(const std::string& s, QDate& date, QTime& time)
{
    size_t pos = 0;
    const std::optional<int> year = digitsAt(s, pos, 4, 4);
    if (!year || pos >= s.size() || (s[pos] != '-' && s[pos] != '/'))
        return false;
    // Remembered so that the second separator must be the same: "2024-3/5" is refused.
    const char dateSeparator = s[pos++];
    const std::optional<int> month = digitsAt(s, pos, 1, 2);
    if (!month || pos >= s.size() || s[pos++] != dateSeparator)
        return false;
    const std::optional<int> day = digitsAt(s, pos, 1, 2);
    if (!day || pos >= s.size() || (s[pos] != 'T' && s[pos] != ' '))
        return false;
    ++pos;
    const std::optional<int> hour = digitsAt(s, pos, 1, 2);
    if (!hour || pos >= s.size() || s[pos++] != ':')
        return false;
    const std::optional<int> minute = digitsAt(s, pos, 2, 2);
    if (!minute)
        return false;
    int second = 0;
    // The text may end right after the minutes. If anything follows, it must be a colon and
    // exactly two digits up to the end.
    if (pos < s.size()) {
        if (s[pos++] != ':')
            return false;
        const std::optional<int> read = digitsAt(s, pos, 2, 2);
        if (!read || pos != s.size())
            return false;
        second = *read;
    }
    // The steps above check only the shape; QDate and QTime refuse values such as 30 February or
    // 25 o'clock. Both outputs are set even then, so they count only when the result is true.
    date = QDate(*year, *month, *day);
    time = QTime(*hour, *minute, second);
    return date.isValid() && time.isValid();
}

// The texts of a history repeat from line to line: each is decoded once and shared after that.
using TextCache = std::array<std::unordered_map<std::string, QString>, 4>;

// Turns the nine fields of a row into a purchase, or gives nothing as soon as one of them cannot
// be read. No field is replaced by a default.
std::optional<Purchase> purchaseOf(const std::array<std::string, kColumns>& f, TextCache& cache)
{
    Purchase p;
    if (!parseDateTime(f[0], p.date, p.time))
        return std::nullopt;
    const std::optional<double> recordNo = numberField(f[1]);
    // The number must be whole and within the catalogue's range, so the cast below loses nothing:
    // "12.5" and "0" both fail the row.
    if (!recordNo || *recordNo != std::floor(*recordNo) || *recordNo < 1 || *recordNo > Catalogue::kMaxRecords)
        return std::nullopt;
    p.recordNo = qint32(*recordNo);
    QString* texts[] = {&p.category, &p.maker, &p.productName, &p.store};
    for (size_t i = 0; i < 4; ++i) {
        const std::string& bytes = f[2 + i];
        // Looked up by the raw bytes, in a map of its own for each text column. A hit skips
        // decoding, and QString's sharing lets all equal texts use one buffer.
        const auto known = cache[i].find(bytes);
        if (known != cache[i].end()) {
            *texts[i] = known->second;
            continue;
        }
        std::optional<QString> text = utf8Text(bytes);
        if (!text)
            return std::nullopt;
        *texts[i] = *text;
        // Moved into the cache only after the purchase has its copy, since the move empties text.
        cache[i].emplace(bytes, std::move(*text));
    }
    const std::optional<double> count = numberField(f[6]);
    const std::optional<double> unitPrice = numberField(f[7]);
    const std::optional<double> amount = numberField(f[8]);
    // A blank number fails the row too. Fractions and negative values are let through.
    if (!count || !unitPrice || !amount)
        return std::nullopt;
    p.count = *count;
    p.unitPrice = *unitPrice;
    p.amount = *amount;
    return p;
}

// The file's lines, each with its line end: a line ends at LF, or at a CR that no LF follows.
std::vector<qsizetype> lineStarts(const QByteArray& bytes, qsizetype from)
{
    std::vector<qsizetype> starts;
    // A guess of 64 bytes to a line that only saves reallocations; the vector grows if the lines
    // are shorter.
    starts.reserve(size_t(bytes.size() / 64 + 2));
    const char* data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = from;
    for (qsizetype i = from; i < n; ++i) {
        const char c = data[i];
        // In CR LF the CR is passed over and the LF ends the line, so the pair counts once.
        // "a\r\nb" gives the starts 0 and 3, then the closing entry 4.
        if (c == '\n' || (c == '\r' && (i + 1 >= n || data[i + 1] != '\n'))) {
            starts.push_back(start);
            start = i + 1;
        }
    }
    if (start < n)
        starts.push_back(start);
    // The closing entry lets the length of every line, the last included, be taken as the next
    // start minus its own. It is not a line: there is one line fewer than entries, and none for an
    // empty file.
    starts.push_back(n);
    return starts;
}

// libcsv reads the rows; this keeps their fields and decides what each row is. A row is taken apart line by line,
// so that a row that turns out broken can be passed over by its first line alone and the lines after it read again.
class HistoryParser {
public:
    // Keeps a reference to the bytes, not a copy, so they must outlive the parser.
    explicit HistoryParser(const QByteArray& bytes) : m_bytes(bytes)
    {
        // Left in place, the mark would become part of the first field, and a date there would no
        // longer parse.
        const qsizetype begin = bytes.startsWith(kByteOrderMark) ? 3 : 0;
        m_starts = lineStarts(bytes, begin);
        m_contents.purchases.reserve(qsizetype(m_starts.size()));
        reset();
    }
    ~HistoryParser() { csv_free(&m_parser); }
    // csv_parser owns a buffer that the destructor frees; a copy would free the same buffer a
    // second time.
    HistoryParser(const HistoryParser&) = delete;
    HistoryParser& operator=(const HistoryParser&) = delete;

    // Hands libcsv one line at a time and, after each, either goes on or returns to the line after
    // a broken row's first. m_pendingSince holds the line where the current row began. The
    // contents are moved out at the end, so one parser serves for one run.
    HistoryContents run()
    {
        const qsizetype lines = qsizetype(m_starts.size()) - 1;
        qsizetype line = 0;
        m_pendingSince = 0;
        while (true) {
            if (line < lines) {
                m_line = line;
                m_rowsEndedInLine = 0;
                const char* data = m_bytes.constData() + m_starts[size_t(line)];
                const size_t length = size_t(m_starts[size_t(line) + 1] - m_starts[size_t(line)]);
                // libcsv calls field and row from within this call, and endRow may set m_brokenRow
                // there. A result below length means it stopped at a quote that strict mode
                // refuses.
                const size_t parsed =
                    csv_parse(&m_parser, data, length, &HistoryParser::field, &HistoryParser::row, this);
                if (parsed < length || m_brokenRow) {
                    line = passOverBrokenRow();
                    continue;
                }
                if (rowInProgress()) {
                    if (line - m_pendingSince + 1 >= kMaxLinesPerRow) {
                        line = passOverBrokenRow();
                        continue;
                    }
                } else {
                    // The row ended with this line, so the next one can begin on the following
                    // line at the earliest.
                    m_pendingSince = line + 1;
                }
                ++line;
                continue;
            }
            // The end of the file ends the last row; an open quote there breaks it.
            m_line = lines - 1;
            m_rowsEndedInLine = 0;
            const int finished = csv_fini(&m_parser, &HistoryParser::field, &HistoryParser::row, this);
            // The last test makes sure there is still a line to pass over. Each pass moves
            // m_pendingSince at least one line on, so the loop comes to an end.
            if ((finished != 0 || csv_error(&m_parser) != CSV_SUCCESS || m_brokenRow) && m_pendingSince < lines) {
                line = passOverBrokenRow();
                continue;
            }
            break;
        }
        return std::move(m_contents);
    }

private:
    void reset()
    {
        // csv_init forgets the buffer it had, so it must be freed first. The flag keeps the very
        // first call from freeing a parser not yet set up.
        if (m_initialised)
            csv_free(&m_parser);
        // Strict mode reports a misplaced quote instead of guessing, and CSV_STRICT_FINI does the
        // same for a quote still open at the end of the file. run depends on both to find broken
        // rows.
        csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI);
        m_initialised = true;
        // Purchases, skipped lines and cached texts are left alone, so what was read before the
        // broken row is kept.
        m_fieldCount = 0;
        m_brokenRow = false;
    }

    // libcsv's state before the first character of a row (its ROW_NOT_BEGUN).
    bool rowInProgress() const { return m_parser.pstate != 0; }

    // The broken row's first line is counted and passed over; reading starts again on the line after it.
    qsizetype passOverBrokenRow()
    {
        ++m_contents.skippedLines;
        // The broken row uses up the header's place: a later row that is no purchase is counted as
        // skipped.
        m_seenRow = true;
        const qsizetype next = m_pendingSince + 1;
        m_pendingSince = next;
        reset();
        return next;
    }

    // Copies the bytes because libcsv uses its buffer again for the next field. Fields past the
    // ninth are counted but not stored, which is enough for endRow to refuse the row by its count.
    static void field(void* bytes, size_t length, void* data)
    {
        auto* self = static_cast<HistoryParser*>(data);
        if (self->m_fieldCount < kColumns)
            self->m_fields[size_t(self->m_fieldCount)].assign(static_cast<const char*>(bytes), length);
        ++self->m_fieldCount;
    }

    static void row(int, void* data)
    {
        auto* self = static_cast<HistoryParser*>(data);
        self->endRow();
    }

    // Settles what a finished row is: a purchase, the header, a broken row over several lines, or
    // a single line to skip. libcsv reports no row for an empty line, so those are not counted.
    void endRow()
    {
        // Only the first row to end in a line can have begun on an earlier one.
        const bool firstOfLine = m_rowsEndedInLine == 0;
        ++m_rowsEndedInLine;
        const int count = m_fieldCount;
        // Cleared before any return so that the next row stores its fields from the first place
        // again.
        m_fieldCount = 0;
        if (m_brokenRow)
            return; // the rest of the line is read again after the broken row's first line

        std::optional<Purchase> purchase;
        if (count == kColumns)
            purchase = purchaseOf(m_fields, m_texts);
        if (purchase) {
            m_contents.purchases.append(std::move(*purchase));
        } else if (!m_seenRow && !(count >= 1 && startsWithDate())) {
            // The header: the first row, whatever it says, unless it is a purchase gone wrong.
        } else if (firstOfLine && m_pendingSince < m_line) {
            // A row over several lines that is no purchase has probably taken in good lines
            // through a stray quote. It is not counted here: the flag makes run count its first
            // line and read the others again.
            m_brokenRow = true;
        } else {
            // The row lies on one line, so there is nothing to read again.
            ++m_contents.skippedLines;
        }
        m_seenRow = true;
    }

    // Looks at the stored first field, which belongs to this row only if the row had one; hence
    // the count is tested before the call.
    bool startsWithDate() const
    {
        QDate date;
        QTime time;
        return parseDateTime(m_fields[0], date, time);
    }

    const QByteArray& m_bytes;
    std::vector<qsizetype> m_starts;
    csv_parser m_parser{};
    bool m_initialised = false;
    std::array<std::string, kColumns> m_fields;
    int m_fieldCount = 0;
    bool m_brokenRow = false;
    bool m_seenRow = false;
    // The line being parsed, as an index into m_starts.
    qsizetype m_line = 0;
    // The line on which the row in progress began; equal to m_line while the row lies on one line.
    qsizetype m_pendingSince = 0;
    int m_rowsEndedInLine = 0;
    HistoryContents m_contents;
    TextCache m_texts;
};

} // namespace

// append writes this into an empty file only. When reading, the first row is recognised by its
// place and not by these words, so an edited header does no harm.
QByteArray historyHeader()
{
    return QByteArray(kByteOrderMark) + "日時,レコード番号,分類,メーカー,品名,店舗,購入数,単価,金額\r\n";
}

QByteArray historyLine(const Purchase& p)
{
    // A fixed form without milliseconds, such as 2024-03-05T09:07:00, which parseDateTime reads
    // back.
    QByteArray line =
        p.date.toString(Qt::ISODate).toLatin1() + 'T' + p.time.toString(QStringLiteral("HH:mm:ss")).toLatin1();
    line += ',' + QByteArray::number(p.recordNo);
    // Texts are quoted even when they need not be, so a comma, quote or line end inside one stays
    // within its field.
    for (const QString* text : {&p.category, &p.maker, &p.productName, &p.store})
        line += ',' + quoted(*text);
    for (const double number : {p.count, p.unitPrice, p.amount})
        line += ',' + numberText(number).toLatin1();
    line += "\r\n";
    return line;
}

HistoryContents parseHistory(const QByteArray& bytes)
{
    HistoryParser parser(bytes);
    return parser.run();
}

PurchaseHistory::PurchaseHistory(const QString& workDir)
    : m_path(QDir(workDir).filePath(QString::fromUtf16(kPurchaseHistoryFileName)))
{
}

namespace {

// What an append writes after the file's old bytes: the header into an empty file, a line end that a last line lacks.
Result<QByteArray> appendedBytes(QFile* file, qint64 oldSize, const Purchase& purchase)
{
    QByteArray bytes;
    if (oldSize == 0) {
        bytes = historyHeader();
    } else {
        // A last line without its line end would run into the new one.
        char last = 0;
        if (!file->seek(oldSize - 1) || file->read(&last, 1) != 1)
            return cannotRead(file->errorString());
        if (last == '\r')
            bytes = "\n";
        else if (last != '\n')
            bytes = "\r\n";
    }
    return bytes + historyLine(purchase);
}

// The line that takes a purchase back: its count and amount negated.
QByteArray cancellingLine(const Purchase& purchase)
{
    Purchase cancelled = purchase;
    cancelled.count = -purchase.count;
    cancelled.amount = -purchase.amount;
    return historyLine(cancelled);
}

} // namespace

Result<PurchaseHistory::AppendMark> PurchaseHistory::append(const Purchase& purchase) const
{
    // A dangling link in the file's place counts as missing: the append makes the file it leads to.
    const bool existed = QFileInfo::exists(m_path);
    QString reason;
    const std::unique_ptr<QFile> file =
        fileaccess::openRegularFile(m_path, QIODevice::ReadOnly | QIODevice::Append | QIODevice::Unbuffered, &reason);
    if (!file)
        return cannotOpen(reason);

    const qint64 oldSize = file->size();
    const Result<QByteArray> bytes = appendedBytes(file.get(), oldSize, purchase);
    if (!bytes)
        return bytes.status();
    const AppendMark mark{oldSize, !existed, fileaccess::identityOf(*file)};

    // On the disk before the write is reported, as the catalogue's record is.
    if (fileaccess::writeAll(*file, *bytes, &reason)) {
        if (fileaccess::syncData(*file))
            return mark;
        reason = fileaccess::systemReason();
    }
    file->close();
    (void)takeBack(mark);
    return cannotWrite(reason);
}

Status PurchaseHistory::takeBack(const AppendMark& mark) const
{
    QString reason;
    if (mark.created)
        return fileaccess::removeMadeFile(m_path, mark.made, &reason) ? Status() : cannotTakeBack(reason);
    const std::unique_ptr<QFile> file = fileaccess::openRegularFile(
        m_path, QIODevice::ReadOnly | QIODevice::Append | QIODevice::Unbuffered | QIODevice::ExistingOnly, &reason);
    if (!file)
        return cannotTakeBack(reason);
    const qint64 size = file->size();
    if (size == mark.oldSize)
        return {};
    if (!fileaccess::truncate(*file, mark.oldSize, &reason)) {
        if (errno != EPERM)
            return cannotTakeBack(reason);
        // An append-only file: what the append left stays, and a line after it cancels each purchase it reads as. A
        // line cut short by a full disk may read as another purchase, or as none.
        if (!file->seek(mark.oldSize))
            return cannotTakeBack(file->errorString());
        const QByteArray added = file->read(size - mark.oldSize);
        QByteArray cancelling;
        if (!added.endsWith('\n'))
            cancelling = added.endsWith('\r') ? "\n" : "\r\n";
        for (const Purchase& purchase : parseHistory(historyHeader() + added + "\r\n").purchases)
            cancelling += cancellingLine(purchase);
        if (!fileaccess::writeAll(*file, cancelling, &reason))
            return cannotTakeBack(reason);
    }
    if (!fileaccess::syncData(*file))
        return cannotTakeBack(fileaccess::systemReason());
    return {};
}

Result<FileUndo> PurchaseHistory::undoOfAppend(const Purchase& purchase) const
{
    FileUndo undo;
    undo.fileName = QFileInfo(m_path).fileName();
    undo.existed = QFileInfo::exists(m_path);
    undo.cancelling = cancellingLine(purchase);
    QByteArray bytes;
    if (undo.existed) {
        QString reason;
        const std::unique_ptr<QFile> file = fileaccess::openRegularFile(m_path, QIODevice::ReadOnly, &reason);
        if (!file)
            return cannotOpen(reason);
        undo.oldLength = file->size();
        const Result<QByteArray> appended = appendedBytes(file.get(), undo.oldLength, purchase);
        if (!appended)
            return appended.status();
        bytes = *appended;
    } else {
        bytes = historyHeader() + historyLine(purchase);
    }
    undo.at = undo.oldLength;
    undo.newLength = undo.oldLength + bytes.size();
    return undo;
}

Result<HistoryContents> PurchaseHistory::read() const
{
    // A missing file is an empty history, not an error. A link whose target is missing does not
    // count as existing, yet goes on to the opening below, so that its failure is reported.
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink())
        return HistoryContents{};
    QString reason;
    const std::unique_ptr<QFile> file = fileaccess::openRegularFile(m_path, QIODevice::ReadOnly, &reason);
    if (!file)
        return cannotRead(reason);
    const QByteArray bytes = file->readAll();
    // readAll returns what it got before an error, so without this test a history read in part
    // would pass for a complete one.
    if (file->error() != QFileDevice::NoError)
        return cannotRead(file->errorString());
    // Rows that could not be read do not fail the call; their number comes back in the contents.
    return parseHistory(bytes);
}
