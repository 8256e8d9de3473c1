#include "cp932.h"

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <vector>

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

int leadIndex(uchar lead)
{
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}

// What iconv's CP932 gives for every single byte and every double-byte pair, asked once per process. Calling iconv
// per field costs several times more than reading the record, and every field of every record passes through here;
// a table filled from the same converter gives the same characters.
struct DecodeTable {
    static constexpr int leadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
    char16_t single[256];
    char16_t pairs[leadCount][256];

    DecodeTable()
    {
        std::fill(std::begin(single), std::end(single), replacement);
        for (auto& row : pairs)
            std::fill(std::begin(row), std::end(row), replacement);
        const iconv_t cd = iconv_open(utf16, "CP932");
        if (cd == noConverter) {
            // Without the C library's converter only ASCII can be read.
            for (int byte = 0; byte < 0x80; ++byte)
                single[byte] = char16_t(byte);
            return;
        }
        std::vector<uchar> singles;
        for (int byte = 0; byte < 256; ++byte) {
            if (!isLeadByte(uchar(byte)))
                singles.push_back(uchar(byte));
        }
        convertRow(cd, singles, 1, single);
        std::vector<uchar> trails;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F)
                trails.push_back(uchar(trail));
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(uchar(lead)))
                continue;
            std::vector<uchar> row;
            for (uchar trail : trails)
                row.insert(row.end(), {uchar(lead), trail});
            convertRow(cd, row, 2, pairs[leadIndex(uchar(lead))]);
        }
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
};

const DecodeTable& decodeTable()
{
    static const DecodeTable table;
    return table;
}

} // namespace

namespace cp932 {

QString decode(const QByteArray& bytes)
{
    // ASCII is the same in code page 932, 0x5C and 0x7E included.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);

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
            *out++ = table.single[byte];
            ++i;
            continue;
        }
        const char16_t pair = i + 1 < size ? table.pairs[leadIndex(byte)][in[i + 1]] : replacement;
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
    // A zero byte ends a field on reading, so a zero character would take the rest of the text with it.
    if (text.contains(QChar(u'\0'))) {
        QString withoutZeros = text;
        withoutZeros.remove(QChar(u'\0'));
        return encode(withoutZeros);
    }
    if (isAscii(text))
        return text.toLatin1();

    const iconv_t cd = encoder();
    // At most two bytes per UTF-16 unit.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = size_t(text.size()) * sizeof(char16_t);
    char* out = bytes.data();
    size_t outLeft = size_t(bytes.size());

    if (cd != noConverter)
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (cd != noConverter && iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        // One "?" per character, as Windows writes it: a surrogate pair is one character.
        char16_t unit;
        std::memcpy(&unit, in, sizeof unit);
        size_t skip = sizeof(char16_t);
        if (QChar::isHighSurrogate(unit) && inLeft >= 2 * sizeof(char16_t)) {
            char16_t next;
            std::memcpy(&next, in + sizeof(char16_t), sizeof next);
            if (QChar::isLowSurrogate(next))
                skip = 2 * sizeof(char16_t);
        }
        *out++ = cd == noConverter && unit < 0x80 ? char(unit) : '?';
        --outLeft;
        in += skip;
        inLeft -= skip;
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}

bool canEncode(const QString& text)
{
    if (isAscii(text))
        return true;
    QString withoutZeros = text;
    withoutZeros.remove(QChar(u'\0'));
    return decode(encode(withoutZeros)) == withoutZeros;
}

QStringList lostCharacters(const QString& text)
{
    if (canEncode(text))
        return {};
    // Code page 932 converts character by character, so each one can be tried alone. A surrogate pair is one
    // character; a lone surrogate is one of its own, never to be joined to another.
    QStringList lost;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length;
        if (character.at(0).isNull() || lost.contains(character))
            continue;
        if (decode(encode(character)) != character)
            lost << character;
    }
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
