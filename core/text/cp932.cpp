// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/text/cp932.h"

#include <QSet>
#include <algorithm>
#include <atomic>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace core {

namespace {

// QString's units in memory order, so iconv works on a QString's own storage.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* utf16 = "UTF-16LE";
#else
constexpr const char* utf16 = "UTF-16BE";
#endif

const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

// Opening a converter costs far more than converting a field; the encoder is kept for the whole run, one per thread.
struct Encoder {
    iconv_t cd = iconv_open("CP932", utf16);

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder()
    {
        if (cd != noConverter)
            iconv_close(cd);
    }
};

iconv_t encoder()
{
    thread_local Encoder instance;
    return instance.cd;
}

bool isLeadByte(uchar byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

constexpr char16_t replacement = u'\uFFFD';

// On a Japanese Windows system the byte 5C is the yen sign: its ¥ key types it and its fonts draw it as ¥. It reads
// as ¥; both ¥ and "\" write it, so the files stay what Windows writes.
constexpr uchar kYenByte = 0x5C;
constexpr char16_t kYen = u'\u00A5';

int leadIndex(uchar lead)
{
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}

// What iconv's CP932 gives for every single byte and every double-byte pair, asked once per process. Calling iconv
// per field costs several times more than reading the record, and every field of every record passes through here;
// a table filled from the same converter gives the same characters. The pairs of a lead byte are asked for the first
// time one of them is read: a start reads a page of names, which uses a few of the sixty rows.
class DecodeTable {
public:
    static constexpr int leadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

    DecodeTable()
    {
        std::fill(std::begin(m_single), std::end(m_single), replacement);
        const iconv_t cd = iconv_open(utf16, "CP932");
        if (cd == noConverter) {
            // Without the C library's converter only ASCII can be read.
            for (int byte = 0; byte < 0x80; ++byte)
                m_single[byte] = char16_t(byte);
            return;
        }
        std::vector<uchar> singles;
        for (int byte = 0; byte < 256; ++byte) {
            if (!isLeadByte(uchar(byte)))
                singles.push_back(uchar(byte));
        }
        convertRow(cd, singles, 1, m_single);
        m_single[kYenByte] = kYen;
        iconv_close(cd);
    }

    char16_t single(uchar byte) const { return m_single[byte]; }

    // The characters of a lead byte, by trail byte.
    const char16_t* pairs(uchar lead) const
    {
        const int index = leadIndex(lead);
        // Read for every double-byte character: the filled row costs one load.
        if (!m_filled[index].load(std::memory_order_acquire)) {
            const std::lock_guard lock(m_filling);
            if (!m_filled[index].load(std::memory_order_relaxed)) {
                fillPairs(lead, m_pairs[index]);
                m_filled[index].store(true, std::memory_order_release);
            }
        }
        return m_pairs[index];
    }

private:
    static void fillPairs(uchar lead, char16_t* row)
    {
        std::fill(row, row + 256, replacement);
        const iconv_t cd = iconv_open(utf16, "CP932");
        if (cd == noConverter)
            return;
        std::vector<uchar> input;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F)
                input.insert(input.end(), {lead, uchar(trail)});
        }
        convertRow(cd, input, 2, row);
        iconv_close(cd);
    }

    // Converts a run of characters of `width` bytes each in as few iconv calls as possible and files each result
    // under its last byte; a character iconv refuses keeps the replacement.
    static void convertRow(iconv_t cd, std::vector<uchar> input, size_t width, char16_t* target)
    {
        std::vector<char16_t> units(input.size());
        char* in = reinterpret_cast<char*>(input.data());
        size_t inLeft = input.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        while (inLeft >= width) {
            char* out = reinterpret_cast<char*>(units.data());
            size_t outLeft = units.size() * sizeof(char16_t);
            char* const start = in;
            const bool refused = iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1);
            // Every character of code page 932 is one UTF-16 unit, so the converted ones pair up with the output.
            const auto converted = size_t(in - start) / width;
            Q_ASSERT(size_t(out - reinterpret_cast<char*>(units.data())) == converted * sizeof(char16_t));
            for (size_t i = 0; i < converted; ++i)
                target[uchar(start[i * width + width - 1])] = units[i];
            if (refused) {
                const size_t skip = std::min(width, inLeft);
                in += skip;
                inLeft -= skip;
            }
        }
    }

    char16_t m_single[256];
    mutable std::atomic<bool> m_filled[leadCount] = {};
    mutable std::mutex m_filling;
    mutable char16_t m_pairs[leadCount][256];
};

const DecodeTable& decodeTable()
{
    static const DecodeTable table;
    return table;
}

// The one encoder. Every character code page 932 cannot hold is written as one "?", as Windows writes it, and is
// added to `lost` (when given) the first time it occurs, so a question about lost characters names exactly these.
QByteArray encodeReporting(const QString& text, QStringList* lost)
{
    // A zero byte ends a field on reading, so a zero character would take the rest of the text with it.
    if (text.contains(QChar(u'\0'))) {
        QString withoutZeros = text;
        withoutZeros.remove(QChar(u'\0'));
        return encodeReporting(withoutZeros, lost);
    }
    if (isAscii(text))
        return text.toLatin1();

    const iconv_t cd = encoder();
    // At most two bytes per UTF-16 unit.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* const begin = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    char* in = begin;
    size_t inLeft = size_t(text.size()) * sizeof(char16_t);
    char* out = bytes.data();
    size_t outLeft = size_t(bytes.size());
    QSet<QString> seen;

    if (cd != noConverter)
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (cd != noConverter && iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        // A surrogate pair is one character; a lone surrogate is one of its own.
        const qsizetype at = (in - begin) / qsizetype(sizeof(char16_t));
        const qsizetype length =
            text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        const bool kept = cd == noConverter && text.at(at).unicode() < 0x80;
        *out++ = kept ? text.at(at).toLatin1() : '?';
        --outLeft;
        if (lost && !kept) {
            const QString character = text.mid(at, length);
            if (!seen.contains(character)) {
                seen.insert(character);
                lost->append(character);
            }
        }
        in += length * qsizetype(sizeof(char16_t));
        inLeft -= size_t(length) * sizeof(char16_t);
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}

} // namespace

namespace cp932 {

QString decode(const QByteArray& bytes)
{
    // ASCII is the same in code page 932 but for the yen sign; 0x7E stays a tilde.
    if (isAscii(bytes)) {
        QString text = QString::fromLatin1(bytes);
        text.replace(QLatin1Char(char(kYenByte)), QChar(kYen));
        return text;
    }

    const DecodeTable& table = decodeTable();
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    // Every byte gives at most one UTF-16 unit.
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype i = 0;
    while (i < size) {
        const uchar byte = in[i];
        if (!isLeadByte(byte)) {
            *out++ = table.single(byte);
            ++i;
            continue;
        }
        const char16_t pair = i + 1 < size ? table.pairs(byte)[in[i + 1]] : replacement;
        if (pair != replacement) {
            *out++ = pair;
            i += 2;
            continue;
        }
        // A lead byte with a non-ASCII trail byte is one character that code page 932 leaves undefined. With an ASCII
        // byte (or nothing) after it the lead byte stands alone and the next byte is read again, so a broken
        // character never swallows a space, a digit or a line end.
        *out++ = replacement;
        i += i + 1 < size && in[i + 1] >= 0x80 && in[i + 1] <= 0xFC ? 2 : 1;
    }
    text.resize(out - reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QByteArray encode(const QString& text)
{
    return encodeReporting(text, nullptr);
}

bool canEncode(const QString& text)
{
    return isAscii(text) || lostCharacters(text).isEmpty();
}

QStringList lostCharacters(const QString& text)
{
    QStringList lost;
    if (!isAscii(text))
        (void)encodeReporting(text, &lost);
    return lost;
}

QByteArray encodeFixed(const QString& text, int width)
{
    if (width <= 0)
        return QByteArray();
    QByteArray bytes = encode(text);
    if (bytes.size() > width) {
        qsizetype cut = 0;
        while (cut < bytes.size()) {
            const qsizetype length = isLeadByte(uchar(bytes[cut])) ? 2 : 1;
            if (cut + length > width)
                break;
            cut += length;
        }
        bytes.truncate(cut);
    }
    bytes.append(width - bytes.size(), ' ');
    return bytes;
}

} // namespace cp932

} // namespace core
