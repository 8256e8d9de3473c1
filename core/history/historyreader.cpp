// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/historyreader.h"

#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/history/plainline.h"
#include "core/text/conversions.h"
#include "core/text/cp932.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <csv.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr int kColumns = 9;
// A quoted field may hold line ends, but a quote a person left open would otherwise swallow the rest of the file:
// a row that runs on for longer than this is taken as broken.
constexpr qsizetype kMaxLinesPerRow = 64;

bool isAscii(std::string_view bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool isUtf8(std::string_view bytes)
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

QString textOf(std::string_view bytes, LineEncoding encoding)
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
std::optional<int> digitsAt(std::string_view s, size_t& pos, int minDigits, int maxDigits)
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
bool parseDateTime(std::string_view s, QDate& date, QTime& time)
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
    // The line's encoding: a text already read as UTF-8 is known to be UTF-8, only new ones are looked at. The number
    // fields count too when they are not plain ASCII (a ￥ saved in Shift_JIS).
    std::array<const QString*, 4> known{};
    LineEncoding encoding = LineEncoding::Utf8;
    for (size_t i = 0; i < 4 && encoding == LineEncoding::Utf8; ++i) {
        const auto found = cache[i].find(f[2 + i]);
        if (found != cache[i].end())
            known[i] = &found->second;
        else if (!isUtf8(f[2 + i]))
            encoding = LineEncoding::Cp932;
    }
    for (const size_t i : {size_t(0), size_t(1), size_t(6), size_t(7), size_t(8)}) {
        if (encoding == LineEncoding::Utf8 && !isUtf8(f[i]))
            encoding = LineEncoding::Cp932;
    }
    const std::optional<double> recordNo = numberField(f[1], encoding);
    if (!recordNo || *recordNo != std::floor(*recordNo) || *recordNo < 1 || *recordNo > Catalogue::kMaxRecords)
        return std::nullopt;
    p.recordNo = qint32(*recordNo);
    QString* texts[] = {&p.category, &p.maker, &p.productName, &p.store};
    const size_t cacheBase = encoding == LineEncoding::Cp932 ? 4 : 0;
    for (size_t i = 0; i < 4; ++i) {
        if (encoding == LineEncoding::Utf8 && known[i]) {
            *texts[i] = *known[i];
            continue;
        }
        const std::string& bytes = f[2 + i];
        auto& decoded = cache[cacheBase + i];
        const auto found = decoded.find(bytes);
        if (found != decoded.end()) {
            *texts[i] = found->second;
            continue;
        }
        *texts[i] = cutToWidth(withoutTextMark(textOf(bytes, encoding)), kTextWidths[i]);
        decoded.emplace(bytes, *texts[i]);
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

// The four texts of a plain line, whose other fields are ASCII, as purchaseOf decodes them.
HistoryTexts decodedTexts(const std::array<std::string_view, 4>& raw)
{
    LineEncoding encoding = LineEncoding::Utf8;
    for (const std::string_view field : raw) {
        if (!isUtf8(field)) {
            encoding = LineEncoding::Cp932;
            break;
        }
    }
    HistoryTexts decoded;
    QString* texts[] = {&decoded.category, &decoded.maker, &decoded.productName, &decoded.store};
    for (size_t i = 0; i < 4; ++i)
        *texts[i] = cutToWidth(withoutTextMark(textOf(raw[i], encoding)), kTextWidths[i]);
    return decoded;
}

// libcsv reads the rows; this keeps their fields and decides what each row is. A row is taken apart line by line,
// so that a row that turns out broken can be passed over by its first line alone and the lines after it read again.
// The bytes come a piece at a time: only the lines from the first one of the row in progress on are kept.
class HistoryParser final : public HistoryLine::TextSource {
public:
    HistoryParser(HistoryReader::LineSink sink, HistoryReader::Path path) : m_sink(std::move(sink)), m_path(path)
    {
        reset();
    }
    ~HistoryParser() { csv_free(&m_parser); }
    HistoryParser(const HistoryParser&) = delete;
    HistoryParser& operator=(const HistoryParser&) = delete;

    void feed(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        scan(false);
        process(false);
        dropReadLines();
    }

    qsizetype finish()
    {
        scan(true);
        process(true);
        return m_skipped;
    }

private:
    // A line ends at LF, or at a CR that no LF follows: a CR that ends the bytes so far waits for the next ones.
    void scan(bool atEnd)
    {
        const char* data = m_buffer.constData();
        const qsizetype n = m_buffer.size();
        qsizetype i = m_scanFrom;
        // Each CR or LF in turn: an LF ends a line, a CR ends one when the next byte is no LF.
        const auto lineEnd = [&](qsizetype at) {
            if (data[at] == '\n') {
                m_starts.push_back(at + 1);
                return true;
            }
            if (at + 1 < n) {
                if (data[at + 1] != '\n')
                    m_starts.push_back(at + 1);
                return true;
            }
            if (!atEnd)
                return false; // a CR last waits for the next bytes to say whether an LF follows
            m_starts.push_back(n);
            return true;
        };
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        for (; i + 16 <= n; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            unsigned ends =
                unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
            while (ends != 0) {
                const qsizetype at = i + std::countr_zero(ends);
                ends &= ends - 1;
                if (!lineEnd(at)) {
                    m_scanFrom = at;
                    return;
                }
            }
        }
#endif
        for (; i < n; ++i) {
            if ((data[i] == '\n' || data[i] == '\r') && !lineEnd(i)) {
                m_scanFrom = i;
                return;
            }
        }
        m_scanFrom = i;
        if (atEnd && m_starts.back() < n)
            m_starts.push_back(n);
    }

    qsizetype lineStart(qsizetype line) const
    {
        return m_starts[size_t(line - m_firstLine)];
    }

    void process(bool atEnd)
    {
        const qsizetype lines = m_firstLine + qsizetype(m_starts.size()) - 1;
        while (true) {
            const qsizetype line = m_next;
            if (line < lines) {
                m_line = line;
                m_rowsEndedInLine = 0;
                const char* data = m_buffer.constData() + lineStart(line);
                const size_t length = size_t(lineStart(line + 1) - lineStart(line));
                if (m_path == HistoryReader::Path::Fast && !rowInProgress() && takePlainLine(data, length)) {
                    m_pendingSince = line + 1;
                    m_next = line + 1;
                    continue;
                }
                const size_t parsed =
                    csv_parse(&m_parser, data, length, &HistoryParser::field, &HistoryParser::row, this);
                if (parsed < length || m_brokenRow) {
                    m_next = passOverBrokenRow();
                    continue;
                }
                if (rowInProgress()) {
                    if (line - m_pendingSince + 1 >= kMaxLinesPerRow) {
                        m_next = passOverBrokenRow();
                        continue;
                    }
                } else {
                    m_pendingSince = line + 1;
                }
                m_next = line + 1;
                continue;
            }
            if (!atEnd)
                return;
            // The end of the file ends the last row; an open quote there breaks it.
            m_line = lines - 1;
            m_rowsEndedInLine = 0;
            const int finished = csv_fini(&m_parser, &HistoryParser::field, &HistoryParser::row, this);
            if ((finished != 0 || csv_error(&m_parser) != CSV_SUCCESS || m_brokenRow) && m_pendingSince < lines) {
                m_next = passOverBrokenRow();
                continue;
            }
            return;
        }
    }

    // A line as the program writes it, whose fields are bare or quoted without a quote inside, is split here: libcsv
    // would give the same fields, looking at every byte through its states. Anything else (a quote in a text, a line
    // end in one, blanks libcsv trims) is left to libcsv.
    bool takePlainLine(const char* data, size_t length)
    {
        size_t end = length;
        if (end > 0 && data[end - 1] == '\n')
            --end;
        if (end > 0 && data[end - 1] == '\r')
            --end;
        if (end == 0 || end > plainline::kMarkedLine)
            return false;
        const size_t readable = size_t(m_buffer.constData() + m_buffer.size() - data);
        plainline::markCommasAndQuotes(data, end, readable, m_commas.data(), m_quotes.data());
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        int count = 0;
        size_t at = 0;
        size_t spanFrom = 0;
        size_t spanTo = 0;
        while (true) {
            if (count == 2)
                spanFrom = at;
            const char* field = data + at;
            size_t fieldLength = 0;
            size_t next = 0; // where the field's comma or the line's end is
            if (at < end && data[at] == '"') {
                const size_t closeAt = plainline::nextMarked(m_quotes.data(), at + 1, end);
                if (closeAt == end)
                    return false;
                if (closeAt + 1 < end && data[closeAt + 1] != ',')
                    return false;
                field = data + at + 1;
                fieldLength = closeAt - at - 1;
                next = closeAt + 1;
            } else {
                next = plainline::nextMarked(m_commas.data(), at, end);
                fieldLength = next - at;
                if (plainline::nextMarked(m_quotes.data(), at, next) < next ||
                    (fieldLength > 0 && (blank(field[0]) || blank(field[fieldLength - 1]))))
                    return false;
            }
            if (count < kColumns)
                m_pending[size_t(count)] = std::string_view(field, fieldLength);
            if (count == 5)
                spanTo = next;
            ++count;
            if (next >= end)
                break;
            at = next + 1;
            if (at == end) {
                // A comma last: an empty last field.
                if (count < kColumns)
                    m_pending[size_t(count)] = std::string_view();
                ++count;
                break;
            }
        }
        if (count >= kColumns && m_seenRow && takePurchase(std::string_view(data + spanFrom, spanTo - spanFrom)))
            return true;
        for (int i = 0; i < std::min(count, kColumns); ++i)
            m_fields[size_t(i)].assign(m_pending[size_t(i)]);
        m_fieldCount = count;
        m_rowsEndedInLine = 0;
        endRow();
        return true;
    }

    // A plain line whose date and numbers read without the spreadsheet rules is a purchase when a record can hold it,
    // as purchaseOf would find: its texts wait until the sink asks for them. Anything else goes to purchaseOf.
    bool takePurchase(std::string_view textSpan)
    {
        HistoryLine& line = m_plainLine;
        const bool dated = m_dateTimes.readWritten(m_pending[0], line.date, line.time)
                               ? line.date.isValid() && line.time.isValid()
                               : parseDateTime(m_pending[0], line.date, line.time);
        if (!dated)
            return false;
        const std::optional<double> recordNo = plainline::number(m_pending[1]);
        const std::optional<double> count = plainline::number(m_pending[6]);
        const std::optional<double> unitPrice = plainline::number(m_pending[7]);
        const std::optional<double> amount = plainline::number(m_pending[8]);
        if (!recordNo || !count || !unitPrice || !amount)
            return false;
        if (*recordNo != std::floor(*recordNo) || *recordNo < 1 || *recordNo > Catalogue::kMaxRecords ||
            !isPossiblePurchase(*count, *unitPrice, *amount))
            return false;
        line.recordNo = qint32(*recordNo);
        line.count = *count;
        line.unitPrice = *unitPrice;
        line.amount = *amount;
        line.rawTexts = {m_pending[2], m_pending[3], m_pending[4], m_pending[5]};
        line.rawTextSpan = textSpan;
        line.source = this;
        m_rowsEndedInLine = 1;
        m_seenRow = true;
        m_sink(line);
        return true;
    }

    // The texts repeat from line to line: each distinct four is decoded once. A file of very many distinct ones
    // starts the table afresh rather than growing it.
    const HistoryTexts& textsOf(const HistoryLine& line) override
    {
        // Open addressing in a table twice the size of what it keeps, so that a probe ends soon.
        constexpr size_t kMaxKept = 16384;
        constexpr size_t kSlots = 2 * kMaxKept;
        if (m_plainTexts.empty())
            m_plainTexts.resize(kSlots);
        const size_t hash = plainline::hashOf(line.rawTextSpan);
        size_t at = hash & (kSlots - 1);
        while (const std::unique_ptr<KeptTexts>& kept = m_plainTexts[at]) {
            if (kept->hash == hash && kept->bytes == line.rawTextSpan)
                return kept->texts;
            at = (at + 1) & (kSlots - 1);
        }
        if (m_keptTexts == kMaxKept) {
            for (std::unique_ptr<KeptTexts>& kept : m_plainTexts)
                kept.reset();
            m_keptTexts = 0;
            at = hash & (kSlots - 1);
        }
        ++m_keptTexts;
        m_plainTexts[at] =
            std::make_unique<KeptTexts>(KeptTexts{hash, std::string(line.rawTextSpan), decodedTexts(line.rawTexts)});
        return m_plainTexts[at]->texts;
    }

    // Lines before the row in progress are never read again.
    void dropReadLines()
    {
        const qsizetype lines = m_pendingSince - m_firstLine;
        if (lines <= 0)
            return;
        const qsizetype bytes = m_starts[size_t(lines)];
        m_buffer.remove(0, bytes);
        m_starts.erase(m_starts.begin(), m_starts.begin() + lines);
        for (qsizetype& start : m_starts)
            start -= bytes;
        m_scanFrom -= bytes;
        m_firstLine += lines;
    }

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
    bool rowInProgress() const
    {
        return m_parser.pstate != 0;
    }

    // The broken row's first line is counted and passed over; reading starts again on the line after it.
    qsizetype passOverBrokenRow()
    {
        ++m_skipped;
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
            HistoryLine line;
            line.date = purchase->date;
            line.time = purchase->time;
            line.recordNo = purchase->recordNo;
            line.count = purchase->count;
            line.unitPrice = purchase->unitPrice;
            line.amount = purchase->amount;
            line.decoded = {std::move(purchase->category), std::move(purchase->maker), std::move(purchase->productName),
                            std::move(purchase->store)};
            m_sink(line);
        } else if (!m_seenRow && !(count >= 1 && startsWithDate())) {
            // The header: the first row, whatever it says, unless it is a purchase gone wrong.
        } else if (firstOfLine && m_pendingSince < m_line) {
            m_brokenRow = true;
        } else {
            ++m_skipped;
        }
        m_seenRow = true;
    }

    bool startsWithDate() const
    {
        QDate date;
        QTime time;
        return parseDateTime(m_fields[0], date, time);
    }

    HistoryReader::LineSink m_sink;
    HistoryReader::Path m_path;
    HistoryLine m_plainLine;
    plainline::DateTimeReader m_dateTimes;
    struct KeptTexts {
        size_t hash;
        std::string bytes;
        HistoryTexts texts;
    };
    std::vector<std::unique_ptr<KeptTexts>> m_plainTexts;
    size_t m_keptTexts = 0;
    QByteArray m_buffer;
    std::vector<qsizetype> m_starts{0}; // of the lines in the buffer, and the end of the last whole one
    qsizetype m_firstLine = 0;          // the buffer's first line, counted from the file's first
    qsizetype m_scanFrom = 0;
    qsizetype m_next = 0;
    csv_parser m_parser{};
    bool m_initialised = false;
    std::array<std::string, kColumns> m_fields;
    std::array<std::string_view, kColumns> m_pending; // a plain line's fields, before they are taken
    std::array<quint64, plainline::kMarkedLine / 64> m_commas{};
    std::array<quint64, plainline::kMarkedLine / 64> m_quotes{};
    int m_fieldCount = 0;
    bool m_brokenRow = false;
    bool m_seenRow = false;
    qsizetype m_line = 0;
    qsizetype m_pendingSince = 0;
    int m_rowsEndedInLine = 0;
    qsizetype m_skipped = 0;
    TextCache m_texts;
};

} // namespace

struct HistoryReader::State {
    State(LineSink sink, Path path) : parser(std::move(sink), path) {}

    // The file's encoding is told by its first bytes, which are kept until there are enough of them.
    void start(bool atEnd)
    {
        constexpr qsizetype kHead = 512;
        if (started || (!atEnd && head.size() < kHead))
            return;
        started = true;
        QByteArrayView bytes = head;
        if (const std::optional<QStringDecoder::Encoding> encoding = utf16Encoding(bytes))
            utf16.emplace(*encoding);
        else if (bytes.startsWith(QByteArrayView(kByteOrderMark)))
            bytes = bytes.sliced(3);
        pass(bytes);
        head.clear();
    }

    void pass(QByteArrayView bytes)
    {
        if (utf16)
            parser.feed(QString(utf16->decode(bytes)).toUtf8());
        else
            parser.feed(bytes);
    }

    HistoryParser parser;
    bool started = false;
    QByteArray head;
    std::optional<QStringDecoder> utf16;
};

HistoryReader::HistoryReader(LineSink sink, Path path) : m_state(std::make_unique<State>(std::move(sink), path)) {}

HistoryReader::HistoryReader(Sink sink, Path path)
    : HistoryReader(LineSink([sink = std::move(sink)](const HistoryLine& line) { sink(line.purchase()); }), path)
{
}

Purchase HistoryLine::purchase() const
{
    const HistoryTexts& t = texts();
    return {date, time, recordNo, t.category, t.maker, t.productName, t.store, count, unitPrice, amount};
}

HistoryReader::~HistoryReader() = default;

void HistoryReader::feed(QByteArrayView bytes)
{
    if (m_state->started) {
        m_state->pass(bytes);
        return;
    }
    m_state->head.append(bytes);
    m_state->start(false);
}

qsizetype HistoryReader::finish()
{
    m_state->start(true);
    return m_state->parser.finish();
}

// LibreOffice's "Unicode" saves UTF-16 with its byte-order mark. Without the mark, the zero bytes of its ASCII
// characters tell which half comes first: a UTF-8 or code page 932 file has no zero byte.
std::optional<QStringDecoder::Encoding> utf16Encoding(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView("\xFF\xFE")))
        return QStringDecoder::Utf16LE;
    if (bytes.startsWith(QByteArrayView("\xFE\xFF")))
        return QStringDecoder::Utf16BE;
    const qsizetype probe = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 512);
    int evenZeros = 0;
    int oddZeros = 0;
    for (qsizetype i = 0; i < probe; ++i) {
        if (bytes.at(i) == 0)
            ++(i % 2 == 0 ? evenZeros : oddZeros);
    }
    if (evenZeros + oddZeros == 0 || evenZeros + oddZeros < probe / 8)
        return std::nullopt;
    return oddZeros >= evenZeros ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
}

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

HistoryContents parseHistory(const QByteArray& bytes)
{
    return parseHistory(bytes, HistoryReader::Path::Fast);
}

HistoryContents parseHistory(const QByteArray& bytes, HistoryReader::Path path)
{
    HistoryContents contents;
    contents.purchases.reserve(bytes.size() / 64 + 1);
    HistoryReader reader([&contents](Purchase&& p) { contents.purchases.append(std::move(p)); }, path);
    reader.feed(bytes);
    contents.skippedLines = reader.finish();
    settleTakeBacks(contents.purchases);
    return contents;
}

} // namespace core
