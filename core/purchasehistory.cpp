// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/purchasehistory.h"

#include "core/catalogue.h"
#include "core/conversions.h"
#include "core/cp932.h"
#include "core/fileaccess.h"
#include "core/productrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <charconv>
#include <cmath>
#include <csv.h>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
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

QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

// A spreadsheet takes a field that begins with one of these as a formula, quoted or not (OWASP's CSV-injection
// rule). A field that begins with the mark itself gets one too, so that a reader always takes exactly one off.
bool needsTextMark(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' || c == u'\'';
}

QByteArray quoted(const QString& text)
{
    QString trimmed = withoutTrailingBlanks(text);
    if (needsTextMark(trimmed))
        trimmed.prepend(u'\'');
    const QByteArray bytes = trimmed.toUtf8();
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

bool isUtf8(const std::string& bytes)
{
    if (isAscii(bytes))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding is done when its result becomes a string, and only then is an error known.
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

// A line a spreadsheet saved in Shift_JIS is read as code page 932; the program's own lines are UTF-8. Files that
// were re-saved and then appended to hold both, so each line is decided alone.
enum class LineEncoding { Utf8, Cp932 };

QString textOf(const std::string& bytes, LineEncoding encoding)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    if (encoding == LineEncoding::Cp932)
        return cp932::decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// A number as a spreadsheet may show it: full-width digits and signs, a yen sign before it (after the sign, or
// before it), 円 after it, group separators.
std::optional<double> shownNumber(const QString& text)
{
    QString s = foldNumberText(text).trimmed();
    if (s.endsWith(u'円'))
        s.chop(1);
    QString sign;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        sign = s.left(1);
        s.remove(0, 1);
    }
    if (s.startsWith(u'\u00A5') || s.startsWith(u'\\')) {
        s.remove(0, 1);
        if (sign.isEmpty() && (s.startsWith(u'-') || s.startsWith(u'+'))) {
            sign = s.left(1);
            s.remove(0, 1);
        }
    }
    if (s.isEmpty() || !(s.front().isDigit() || s.front() == u'.'))
        return std::nullopt;
    return strictNumber(sign + s);
}

// A plain decimal as the program writes it, else the number as a spreadsheet shows it.
std::optional<double> numberField(const std::string& bytes, LineEncoding encoding)
{
    double value = 0;
    const char* first = bytes.data();
    const char* last = first + bytes.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || bytes.empty()) {
        const std::optional<double> read = shownNumber(textOf(bytes, encoding));
        if (!read)
            return std::nullopt;
        value = *read;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Digits only, from minDigits to maxDigits of them; pos moves past them.
std::optional<int> digitsAt(const std::string& s, size_t& pos, int minDigits, int maxDigits)
{
    int value = 0;
    int n = 0;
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
    if (pos < s.size()) {
        if (s[pos++] != ':')
            return false;
        const std::optional<int> read = digitsAt(s, pos, 2, 2);
        if (!read || pos != s.size())
            return false;
        second = *read;
    }
    date = QDate(*year, *month, *day);
    time = QTime(*hour, *minute, second);
    return date.isValid() && time.isValid();
}

// The record's fields hold 10, 30, 50 and 20 bytes, so never more characters than that: a longer text was edited in
// by hand, and a chart's legend or table would spend time growing with its square on it.
constexpr std::array<qsizetype, 4> kTextWidths{10, 30, 50, 20};

QString cutToWidth(QString text, qsizetype width)
{
    if (text.size() <= width)
        return text;
    if (text.at(width - 1).isHighSurrogate())
        --width;
    text.truncate(width);
    return text;
}

// The reader's side of the mark the writer puts before a field a spreadsheet would take as a formula.
QString withoutTextMark(QString text)
{
    if (text.startsWith(u'\''))
        text.remove(0, 1);
    return text;
}

// What a record can hold: counts and prices are 16-bit, an amount is at most their product.
bool isPossiblePurchase(double count, double unitPrice, double amount)
{
    constexpr double kMax = ProductRecord::kInt16FieldMax;
    if (std::abs(count) > kMax || std::abs(unitPrice) > kMax || std::abs(amount) > kMax * kMax)
        return false;
    // An amount is booked as the count's change times a price: never of the other sign.
    return !((count > 0 && amount < 0) || (count < 0 && amount > 0));
}

// The texts of a history repeat from line to line: each is decoded once and shared after that, per encoding.
using TextCache = std::array<std::unordered_map<std::string, QString>, 8>;

std::optional<Purchase> purchaseOf(const std::array<std::string, kColumns>& f, TextCache& cache)
{
    Purchase p;
    if (!parseDateTime(f[0], p.date, p.time))
        return std::nullopt;
    LineEncoding encoding = LineEncoding::Utf8;
    for (const std::string& field : f) {
        if (!isUtf8(field)) {
            encoding = LineEncoding::Cp932;
            break;
        }
    }
    const std::optional<double> recordNo = numberField(f[1], encoding);
    if (!recordNo || *recordNo != std::floor(*recordNo) || *recordNo < 1 || *recordNo > Catalogue::kMaxRecords)
        return std::nullopt;
    p.recordNo = qint32(*recordNo);
    QString* texts[] = {&p.category, &p.maker, &p.productName, &p.store};
    const size_t cacheBase = encoding == LineEncoding::Cp932 ? 4 : 0;
    for (size_t i = 0; i < 4; ++i) {
        const std::string& bytes = f[2 + i];
        auto& known = cache[cacheBase + i];
        const auto found = known.find(bytes);
        if (found != known.end()) {
            *texts[i] = found->second;
            continue;
        }
        *texts[i] = cutToWidth(withoutTextMark(textOf(bytes, encoding)), kTextWidths[i]);
        known.emplace(bytes, *texts[i]);
    }
    const std::optional<double> count = numberField(f[6], encoding);
    const std::optional<double> unitPrice = numberField(f[7], encoding);
    const std::optional<double> amount = numberField(f[8], encoding);
    if (!count || !unitPrice || !amount || !isPossiblePurchase(*count, *unitPrice, *amount))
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
    starts.reserve(size_t(bytes.size() / 64 + 2));
    const char* data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = from;
    for (qsizetype i = from; i < n; ++i) {
        const char c = data[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= n || data[i + 1] != '\n'))) {
            starts.push_back(start);
            start = i + 1;
        }
    }
    if (start < n)
        starts.push_back(start);
    starts.push_back(n);
    return starts;
}

// libcsv reads the rows; this keeps their fields and decides what each row is. A row is taken apart line by line,
// so that a row that turns out broken can be passed over by its first line alone and the lines after it read again.
class HistoryParser {
public:
    explicit HistoryParser(const QByteArray& bytes) : m_bytes(bytes)
    {
        const qsizetype begin = bytes.startsWith(kByteOrderMark) ? 3 : 0;
        m_starts = lineStarts(bytes, begin);
        m_contents.purchases.reserve(qsizetype(m_starts.size()));
        reset();
    }
    ~HistoryParser() { csv_free(&m_parser); }
    HistoryParser(const HistoryParser&) = delete;
    HistoryParser& operator=(const HistoryParser&) = delete;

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
                    m_pendingSince = line + 1;
                }
                ++line;
                continue;
            }
            // The end of the file ends the last row; an open quote there breaks it.
            m_line = lines - 1;
            m_rowsEndedInLine = 0;
            const int finished = csv_fini(&m_parser, &HistoryParser::field, &HistoryParser::row, this);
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
        if (m_initialised)
            csv_free(&m_parser);
        csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI);
        m_initialised = true;
        m_fieldCount = 0;
        m_brokenRow = false;
    }

    // libcsv's state before the first character of a row (its ROW_NOT_BEGUN).
    bool rowInProgress() const { return m_parser.pstate != 0; }

    // The broken row's first line is counted and passed over; reading starts again on the line after it.
    qsizetype passOverBrokenRow()
    {
        ++m_contents.skippedLines;
        m_seenRow = true;
        const qsizetype next = m_pendingSince + 1;
        m_pendingSince = next;
        reset();
        return next;
    }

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

    void endRow()
    {
        const bool firstOfLine = m_rowsEndedInLine == 0;
        ++m_rowsEndedInLine;
        const int count = m_fieldCount;
        m_fieldCount = 0;
        if (m_brokenRow)
            return; // the rest of the line is read again after the broken row's first line

        std::optional<Purchase> purchase;
        // Columns past the ninth are a spreadsheet's (a note typed beside the table): whatever they hold, they are not
        // the purchase's.
        if (count >= kColumns)
            purchase = purchaseOf(m_fields, m_texts);
        if (purchase) {
            m_contents.purchases.append(std::move(*purchase));
        } else if (!m_seenRow && !(count >= 1 && startsWithDate())) {
            // The header: the first row, whatever it says, unless it is a purchase gone wrong.
        } else if (firstOfLine && m_pendingSince < m_line) {
            m_brokenRow = true;
        } else {
            ++m_contents.skippedLines;
        }
        m_seenRow = true;
    }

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
    qsizetype m_line = 0;
    qsizetype m_pendingSince = 0;
    int m_rowsEndedInLine = 0;
    HistoryContents m_contents;
    TextCache m_texts;
};

// LibreOffice's "Unicode" saves UTF-16 with its byte-order mark. Without the mark, the zero bytes of its ASCII
// characters tell which half comes first: a UTF-8 or code page 932 file has no zero byte.
std::optional<QStringDecoder::Encoding> utf16Encoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder::Utf16BE;
    const qsizetype probe = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 512);
    int evenZeros = 0;
    int oddZeros = 0;
    for (qsizetype i = 0; i < probe; ++i) {
        if (bytes.at(i) == 0)
            ++(i % 2 == 0 ? evenZeros : oddZeros);
    }
    if (evenZeros + oddZeros < probe / 8)
        return std::nullopt;
    return oddZeros >= evenZeros ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
}

// What a file already there is written in, so that an appended line matches it: a spreadsheet may have saved it
// again in Shift_JIS, UTF-16 or with LF line ends.
enum class FileEncoding { Utf8, Cp932, Utf16LE, Utf16BE };

struct FileForm {
    FileEncoding encoding = FileEncoding::Utf8;
    QString lineEnd = QStringLiteral("\r\n"); // the first line's
    bool endsInLineEnd = true;
    bool endsInCr = false;
    bool halfUnit = false;
};

// Decided from the file's beginning and its last character: the append never reads the whole history.
std::optional<FileForm> formOf(QFile& file, qint64 size)
{
    constexpr qint64 kHead = 64 * 1024;
    if (!file.seek(0))
        return std::nullopt;
    const QByteArray head = file.read(std::min(size, kHead));
    if (head.isEmpty())
        return std::nullopt;
    FileForm form;
    QString headText;
    if (const std::optional<QStringDecoder::Encoding> utf16 = utf16Encoding(head)) {
        form.encoding = *utf16 == QStringDecoder::Utf16LE ? FileEncoding::Utf16LE : FileEncoding::Utf16BE;
        headText = QStringDecoder(*utf16).decode(head);
    } else {
        // Stateful: a character the head cuts in two is no error.
        QStringDecoder utf8(QStringDecoder::Utf8);
        headText = utf8.decode(head);
        if (utf8.hasError()) {
            form.encoding = FileEncoding::Cp932;
            headText = cp932::decode(head);
        }
    }
    const qsizetype lf = headText.indexOf(u'\n');
    if (lf > 0 && headText.at(lf - 1) != u'\r')
        form.lineEnd = QStringLiteral("\n");
    else if (lf < 0 && headText.contains(u'\r'))
        form.lineEnd = QStringLiteral("\r");

    const bool wide = form.encoding == FileEncoding::Utf16LE || form.encoding == FileEncoding::Utf16BE;
    if (wide && size % 2 != 0) {
        // A half character at the end: made whole, so that the new line starts on a character of its own.
        form.halfUnit = true;
        form.endsInLineEnd = false;
        return form;
    }
    const qint64 unit = wide ? 2 : 1;
    if (size < unit || !file.seek(size - unit))
        return std::nullopt;
    const QByteArray tail = file.read(unit);
    if (tail.size() != unit)
        return std::nullopt;
    char16_t last = char16_t(static_cast<unsigned char>(tail.back()));
    if (form.encoding == FileEncoding::Utf16LE)
        last = char16_t(static_cast<unsigned char>(tail[0]) | static_cast<unsigned char>(tail[1]) << 8);
    else if (form.encoding == FileEncoding::Utf16BE)
        last = char16_t(static_cast<unsigned char>(tail[1]) | static_cast<unsigned char>(tail[0]) << 8);
    form.endsInCr = last == u'\r';
    form.endsInLineEnd = last == u'\n' || (form.endsInCr && form.lineEnd == u"\r");
    return form;
}

QByteArray encoded(const QString& text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Cp932:
        return cp932::encode(text);
    case FileEncoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case FileEncoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case FileEncoding::Utf8:
        break;
    }
    return text.toUtf8();
}

} // namespace

QByteArray historyHeader()
{
    return QByteArray(kByteOrderMark) + "日時,レコード番号,分類,メーカー,品名,店舗,購入数,単価,金額\r\n";
}

QByteArray historyLine(const Purchase& p)
{
    QByteArray line =
        p.date.toString(Qt::ISODate).toLatin1() + 'T' + p.time.toString(QStringLiteral("HH:mm:ss")).toLatin1();
    line += ',' + QByteArray::number(p.recordNo);
    for (const QString* text : {&p.category, &p.maker, &p.productName, &p.store})
        line += ',' + quoted(*text);
    for (const double number : {p.count, p.unitPrice, p.amount})
        line += ',' + numberText(number).toLatin1();
    line += "\r\n";
    return line;
}

namespace {

// A take-back is a line with the count and amount of an earlier line negated, the same record, date-time and price:
// the two cancel, and neither is a purchase, a day of purchases or a price paid. A negative count without its pair
// stays as it is.
void settleTakeBacks(QList<Purchase>& purchases)
{
    struct Key {
        qint32 recordNo;
        QDateTime at;
        double unitPrice;
        double count;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept { return qHashMulti(0, k.recordNo, k.at, k.unitPrice, k.count); }
    };
    std::unordered_map<Key, std::vector<qsizetype>, KeyHash> open;
    for (qsizetype i = 0; i < purchases.size(); ++i) {
        const Purchase& p = purchases.at(i);
        if (p.count < 0)
            open[{p.recordNo, QDateTime(p.date, p.time), p.unitPrice, -p.count}].push_back(i);
    }
    if (open.empty())
        return;
    std::vector<bool> cancelled(size_t(purchases.size()), false);
    for (qsizetype i = 0; i < purchases.size(); ++i) {
        const Purchase& p = purchases.at(i);
        if (p.count <= 0)
            continue;
        const auto found = open.find({p.recordNo, QDateTime(p.date, p.time), p.unitPrice, p.count});
        if (found == open.end() || found->second.empty())
            continue;
        cancelled[size_t(i)] = true;
        cancelled[size_t(found->second.back())] = true;
        found->second.pop_back();
    }
    qsizetype kept = 0;
    for (qsizetype i = 0; i < purchases.size(); ++i) {
        if (!cancelled[size_t(i)])
            purchases[kept++] = std::move(purchases[i]);
    }
    purchases.resize(kept);
}

} // namespace

HistoryContents parseHistory(const QByteArray& bytes)
{
    HistoryContents contents;
    if (const std::optional<QStringDecoder::Encoding> utf16 = utf16Encoding(bytes)) {
        QStringDecoder decoder(*utf16, QStringDecoder::Flag::Stateless);
        const QByteArray utf8 = QString(decoder.decode(bytes)).toUtf8();
        HistoryParser parser(utf8);
        contents = parser.run();
    } else {
        HistoryParser parser(bytes);
        contents = parser.run();
    }
    settleTakeBacks(contents.purchases);
    return contents;
}

PurchaseHistory::PurchaseHistory(const QString& workDir)
    : m_path(QDir(workDir).filePath(QString::fromUtf16(kPurchaseHistoryFileName)))
{
}

Result<PurchaseHistory::AppendMark> PurchaseHistory::append(const Purchase& purchase) const
{
    const bool existed = QFileInfo::exists(m_path);
    QString reason;
    const std::unique_ptr<QFile> file =
        fileaccess::openRegularFile(m_path, QIODevice::ReadWrite | QIODevice::Unbuffered, &reason);
    if (!file)
        return cannotOpen(reason);

    const qint64 oldSize = file->size();
    QByteArray bytes;
    if (oldSize == 0) {
        bytes = historyHeader() + historyLine(purchase);
    } else {
        const std::optional<FileForm> form = formOf(*file, oldSize);
        if (!form)
            return cannotRead(file->errorString());
        // A last line without its line end would run into the new one.
        QString text = form->endsInLineEnd ? QString() : form->lineEnd;
        if (form->endsInCr && form->lineEnd == u"\r\n")
            text = QStringLiteral("\n");
        QByteArray line = historyLine(purchase);
        line.chop(2);
        text += QString::fromUtf8(line) + form->lineEnd;
        bytes = encoded(text, form->encoding);
        if (form->halfUnit)
            bytes.prepend('\0');
    }

    // On the disk before the write is reported, as the catalogue's record is.
    if (!file->seek(oldSize) || file->write(bytes) != bytes.size())
        reason = file->errorString();
    else if (!fileaccess::syncData(*file))
        reason = fileaccess::systemReason();
    else
        return AppendMark{oldSize, !existed};

    file->resize(oldSize);
    (void)fileaccess::syncData(*file);
    file->close();
    if (!existed)
        QFile::remove(m_path);
    return cannotWrite(reason);
}

Status PurchaseHistory::takeBack(const AppendMark& mark) const
{
    if (mark.created) {
        QFile created(m_path);
        return created.remove() ? Status() : cannotTakeBack(created.errorString());
    }
    QString reason;
    const std::unique_ptr<QFile> file =
        fileaccess::openRegularFile(m_path, QIODevice::ReadWrite | QIODevice::Unbuffered, &reason);
    if (!file)
        return cannotTakeBack(reason);
    if (!file->resize(mark.oldSize))
        return cannotTakeBack(file->errorString());
    if (!fileaccess::syncData(*file))
        return cannotTakeBack(fileaccess::systemReason());
    return {};
}

Result<HistoryContents> PurchaseHistory::read() const
{
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink())
        return HistoryContents{};
    QString reason;
    const std::unique_ptr<QFile> file = fileaccess::openRegularFile(m_path, QIODevice::ReadOnly, &reason);
    if (!file)
        return cannotRead(reason);
    const QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError)
        return cannotRead(file->errorString());
    return parseHistory(bytes);
}
