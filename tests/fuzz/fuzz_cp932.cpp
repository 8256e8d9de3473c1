// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 932 both ways. The input is read twice: as bytes a file might hold (the first byte also picks a field
// width), and as UTF-16 units a box might hold, lone surrogates and zero characters included.
#include "core/text/cp932.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstring>
#include <vector>

using namespace core;

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool isLeadByte(uchar byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The offsets at which the characters of well-formed code page 932 bytes begin, and the end.
std::vector<qsizetype> characterBoundaries(const QByteArray& bytes)
{
    std::vector<qsizetype> boundaries{0};
    qsizetype i = 0;
    while (i < bytes.size()) {
        i += isLeadByte(uchar(bytes[i])) ? 2 : 1;
        boundaries.push_back(i);
    }
    return boundaries;
}

// Characters, a surrogate pair counting as one.
qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// The text's characters, a surrogate pair as one, a lone surrogate alone.
QStringList characters(const QString& text)
{
    QStringList result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        result.append(text.mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    return result;
}

// The characters a write would lose: each one of the text, once, in order; without them nothing is lost.
void checkLost(const QString& text)
{
    const QStringList lostOnes = cp932::lostCharacters(text);
    FUZZ_CHECK(cp932::canEncode(text) == lostOnes.isEmpty());
    // The encoder leaves zero characters out first, so halves of a pair around one meet as one character.
    QString withoutZeros = text;
    withoutZeros.remove(QChar(u'\0'));
    const QStringList all = characters(withoutZeros);
    QString kept;
    qsizetype next = 0; // the first occurrences of the lost ones come in their order
    QStringList seen;
    for (const QString& character : all) {
        if (!lostOnes.contains(character)) {
            kept += character;
            continue;
        }
        if (!seen.contains(character)) {
            FUZZ_CHECK(next < lostOnes.size() && lostOnes[next] == character);
            ++next;
            seen.append(character);
        }
    }
    FUZZ_CHECK(next == lostOnes.size()); // every lost one occurs in the text, and only once in the list
    FUZZ_CHECK(!lostOnes.contains(QString(QChar(u'\0'))));
    FUZZ_CHECK(cp932::canEncode(kept));

    // Lost is what encode writes as "?": each character alone, and the "?"s of the whole text.
    qsizetype questionMarks = 0;
    for (const QString& character : all) {
        if (character == QStringLiteral("?") || lostOnes.contains(character))
            ++questionMarks;
        if (character.at(0).isNull())
            continue;
        const bool writtenAsQuestionMark = cp932::encode(character) == "?" && character != QStringLiteral("?");
        FUZZ_CHECK(writtenAsQuestionMark == lostOnes.contains(character));
    }
    FUZZ_CHECK(cp932::encode(text).count('?') == questionMarks);
}

// What encode gives is whole characters that read back without a replacement and without a zero character.
void checkEncoded(const QByteArray& encoded)
{
    FUZZ_CHECK(!encoded.contains('\0'));
    const std::vector<qsizetype> boundaries = characterBoundaries(encoded);
    FUZZ_CHECK(boundaries.back() == encoded.size());
    FUZZ_CHECK(!cp932::decode(encoded).contains(QChar(kReplacement)));
}

// Exactly `width` bytes: the longest run of whole characters of encode(text) that fits, then spaces.
void checkFixed(const QString& text, int width)
{
    const QByteArray fixed = cp932::encodeFixed(text, width);
    if (width <= 0) {
        FUZZ_CHECK(fixed.isEmpty());
        return;
    }
    FUZZ_CHECK(fixed.size() == width);
    const QByteArray encoded = cp932::encode(text);
    qsizetype cut = 0;
    for (qsizetype boundary : characterBoundaries(encoded)) {
        if (boundary <= width)
            cut = boundary;
    }
    // Only a double-byte character that would be split is left out.
    FUZZ_CHECK(cut >= qMin<qsizetype>(encoded.size(), width) - 1);
    FUZZ_CHECK(fixed == encoded.left(cut) + QByteArray(width - cut, ' '));
    FUZZ_CHECK(characterBoundaries(fixed).back() == width); // no lone lead byte at the end
    FUZZ_CHECK(!cp932::decode(fixed).contains(QChar(kReplacement)));
}

void checkBytes(const QByteArray& bytes, int width)
{
    const QString text = cp932::decode(bytes);
    // At most one character per byte, and nothing invented for an empty input.
    FUZZ_CHECK(text.size() <= bytes.size());
    FUZZ_CHECK(bytes.isEmpty() == text.isEmpty());

    const QByteArray encoded = cp932::encode(text);
    checkEncoded(encoded);
    QString withoutZeros = text;
    withoutZeros.remove(QChar(u'\0'));
    if (!text.contains(QChar(kReplacement))) {
        // Valid bytes: the text they spell survives a write and a read, all but its zero characters.
        FUZZ_CHECK(cp932::decode(encoded) == withoutZeros);
        FUZZ_CHECK(encoded.size() <= bytes.size());
        FUZZ_CHECK(cp932::canEncode(text));
    }
    checkLost(text);
    // Whatever was read, once written it reads and writes back the same.
    const QString once = cp932::decode(encoded);
    FUZZ_CHECK(cp932::encode(once) == encoded);

    checkFixed(text, width);
    for (int fieldWidth : {10, 20, 30, 50})
        checkFixed(text, fieldWidth);
}

void checkText(const QString& text)
{
    const QByteArray encoded = cp932::encode(text);
    checkEncoded(encoded);
    QString withoutZeros = text;
    withoutZeros.remove(QChar(u'\0'));
    // One character of code page 932 (or one "?") for every character of the text but the zero ones.
    const QString back = cp932::decode(encoded);
    FUZZ_CHECK(back.size() == characterCount(withoutZeros));
    // ASCII is the same both ways, up to the first other character, but for "\\", which is 5C and reads as ¥.
    for (qsizetype i = 0; i < withoutZeros.size() && withoutZeros[i].unicode() < 0x80; ++i)
        FUZZ_CHECK(back[i] == (withoutZeros[i] == u'\\' ? QChar(u'\u00A5') : withoutZeros[i]));
    FUZZ_CHECK(cp932::encode(back) == encoded);
    checkLost(text);
    for (int fieldWidth : {1, 2, 10, 20, 30, 50})
        checkFixed(text, fieldWidth);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        checkBytes(QByteArray(), 0);
        checkText(QString());
        return 0;
    }
    const int width = int(data[0] % 64) - 1; // -1 .. 62
    checkBytes(fuzzsupport::bytesOf(data + 1, size - 1), width);
    // Copied unit by unit: the input need not be aligned for char16_t.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * sizeof(char16_t));
    checkText(units);
    return 0;
}
