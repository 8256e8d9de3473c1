// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/text/cp932.h"

#include <QTest>
#include <future>
#include <iconv.h>
#include <vector>

using namespace core;

namespace {

// Takes int, not char: a value such as 0x88 in braces would be a narrowing error where char is
// signed. Each value is cut to one byte on appending.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

// Every byte 0x00-0x1F and 0x7F, which code page 932 shares with ASCII.
QByteArray controlBytes()
{
    // Built byte by byte because the first one is zero, at which a C string would end. The result
    // has 33 bytes with the zero in front, so mid(1) in the encoding rows drops just that byte.
    QByteArray result;
    for (int value = 0; value < 0x20; ++value)
        result.append(char(value));
    result.append(char(0x7F));
    return result;
}

// Keeps the order of controlBytes(), so that the character at each position belongs to the byte at
// the same position.
QString controlText()
{
    QString result;
    for (char16_t value = 0; value < 0x20; ++value)
        result.append(QChar(value));
    result.append(QChar(0x7F));
    return result;
}

} // namespace

// Qt Test runs a slot once for each row that its _data twin adds. Decoding is held against fixed
// rows and against iconv, encoding against fixed rows, and lostCharacters() against what encode()
// really writes, so a change to one direction usually needs rows in the others too.
class tst_cp932 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decode_readsAsWindows_data();
    void decode_readsAsWindows();
    void decode_undefinedBytes_readAsReplacement_data();
    void decode_undefinedBytes_readAsReplacement();
    void decode_everyByteAndPair_agreesWithIconv();
    void encode_writesAsWindows_data();
    void encode_writesAsWindows();
    void encode_unmappedCharacter_writesOneQuestionMark_data();
    void encode_unmappedCharacter_writesOneQuestionMark();
    void encodeThenDecode_givesWindowsForms();
    void encodeFixed_cutsAtCharacterAndFillsSpaces_data();
    void encodeFixed_cutsAtCharacterAndFillsSpaces();
    void convert_onSeveralThreads_agrees();
    void lostCharacters_namesWhatEncodeWritesAsQuestionMarks_data();
    void lostCharacters_namesWhatEncodeWritesAsQuestionMarks();
    void lostCharacters_agreeWithEncode_forEveryCharacter();
};

void tst_cp932::decode_readsAsWindows_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << QString();
    // A bare literal goes into the row as a QString, which suits a text column. A byte column
    // needs QByteArray spelled out.
    QTest::newRow("ascii") << QByteArray("Abc 12.5") << "Abc 12.5";
    // 5C is the yen sign, as Windows shows it; 7E stays a tilde.
    QTest::newRow("yen sign and tilde") << QByteArray("\\~") << u"\u00A5~"_qs;
    // 93C1 and 9484 are the two kanji, 5C the yen sign, 39 38 the digits.
    QTest::newRow("price with yen sign") << QByteArray::fromHex("93c194845c3938") << u"特売¥98"_qs;
    QTest::newRow("control codes") << controlBytes() << controlText();
    QTest::newRow("control codes beside kanji") << controlBytes() + bytes({0x88, 0x9F}) << controlText() + u"亜"_qs;
    QTest::newRow("yen sign beside kanji") << bytes({0x5C, 0x7E, 0x88, 0x9F}) << u"\u00A5~亜"_qs;
    // The first 5C belongs to the pair 83 5C and the second stands alone. Replacing 5C with a yen
    // sign before the pairs are told apart would destroy the kana.
    QTest::newRow("5C as trail byte stays in its kanji") << bytes({0x83, 0x5C, 0x5C}) << u"ソ\u00A5"_qs;
    // Single bytes, at a fixed distance from U+FF61: B1 is A1 + 10 hex, which gives U+FF71, and DF
    // is A1 + 3E, which gives U+FF9F.
    QTest::newRow("half-width katakana") << bytes({0xA1, 0xB1, 0xDF}) << u"\uFF61\uFF71\uFF9F"_qs;
    QTest::newRow("kanji") << bytes({0x93, 0xFA, 0x97, 0x70, 0x95, 0x69, 0x8E, 0x47, 0x89, 0xDD, 0x97, 0xDE})
                           << u"日用品雑貨類"_qs;
    // From here to 81 CA come the pairs that other Shift_JIS tables read differently, for example
    // 81 60 as U+301C. A converter with the wrong table passes the kanji rows and fails these.
    QTest::newRow("81 60 wave dash") << bytes({0x81, 0x60}) << u"\uFF5E"_qs;
    QTest::newRow("81 61 parallel") << bytes({0x81, 0x61}) << u"\u2225"_qs;
    QTest::newRow("81 7C minus") << bytes({0x81, 0x7C}) << u"\uFF0D"_qs;
    QTest::newRow("81 91 cent") << bytes({0x81, 0x91}) << u"\uFFE0"_qs;
    QTest::newRow("81 92 pound") << bytes({0x81, 0x92}) << u"\uFFE1"_qs;
    QTest::newRow("81 CA not") << bytes({0x81, 0xCA}) << u"\uFFE2"_qs;
    QTest::newRow("NEC special 87 40") << bytes({0x87, 0x40}) << u"\u2460"_qs;
    QTest::newRow("IBM extension FA 40") << bytes({0xFA, 0x40}) << u"\u2170"_qs;
    QTest::newRow("NEC-selected IBM ED 40") << bytes({0xED, 0x40}) << u"\u7E8A"_qs;
    QTest::newRow("user-defined F0 40") << bytes({0xF0, 0x40}) << u"\uE000"_qs;
}

void tst_cp932::decode_readsAsWindows()
{
    // The name and type must be those given to addColumn().
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QCOMPARE(cp932::decode(input), expected);
}

void tst_cp932::decode_undefinedBytes_readAsReplacement_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    // Windows reads 80, A0 and FD-FF as private characters; the C library leaves them undefined.
    QTest::newRow("80") << bytes({0x80}) << u"\uFFFD"_qs;
    QTest::newRow("A0") << bytes({0xA0}) << u"\uFFFD"_qs;
    // One replacement character for each undefined byte; a run is not merged into one.
    QTest::newRow("FD FE FF") << bytes({0xFD, 0xFE, 0xFF}) << u"\uFFFD\uFFFD\uFFFD"_qs;
    QTest::newRow("undefined byte then kanji") << bytes({0x80, 0x88, 0x9F}) << u"\uFFFD亜"_qs;
    // The lead byte still waits for its second half when the input ends, and must come out as a
    // replacement rather than vanish.
    QTest::newRow("lone lead byte at end") << bytes({0x41, 0x81}) << u"A\uFFFD"_qs;
    // 20 cannot be a trail byte, so only 81 is replaced and both spaces survive. Swallowing one
    // would shorten the text after a damaged character.
    QTest::newRow("lead byte before space") << bytes({0x81, 0x20, 0x20}) << u"\uFFFD  "_qs;
    QTest::newRow("lead byte before line end") << bytes({0x88, 0x0D, 0x0A}) << u"\uFFFD\r\n"_qs;
    QTest::newRow("lead byte before 7F") << bytes({0x81, 0x7F}) << u"\uFFFD\u007F"_qs;
    // 40 could be a trail byte, but 85 40 is not assigned. The lead alone is replaced and 40 is
    // read again as "@", so no ASCII is lost.
    QTest::newRow("unassigned pair, ascii trail") << bytes({0x85, 0x40}) << u"\uFFFD@"_qs;
    // Here the trail is not ASCII, so the pair goes as a whole: 85 9F gives one replacement, and
    // 41 is read as "A".
    QTest::newRow("unassigned pair, non-ascii trail") << bytes({0x85, 0x9F, 0x41}) << u"\uFFFDA"_qs;
    // FD is outside the trail range, so the two bytes are judged one at a time and give two
    // replacements.
    QTest::newRow("lead byte before FD") << bytes({0x81, 0xFD}) << u"\uFFFD\uFFFD"_qs;
    // 81 AD is taken together as one unassigned pair. Were AD left over as a katakana byte, the
    // text would gain a character that was never there.
    QTest::newRow("lead byte before kanji lead") << bytes({0x81, 0xAD, 0x88, 0x9F}) << u"\uFFFD亜"_qs;
}

void tst_cp932::decode_undefinedBytes_readAsReplacement()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QCOMPARE(cp932::decode(input), expected);
}

void tst_cp932::decode_everyByteAndPair_agreesWithIconv()
{
    // The target comes first, then the source. Naming the byte order keeps iconv from writing a
    // byte order mark, which would count as a second unit below; the little-endian form is what
    // char16_t holds on a little-endian machine.
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    // iconv_open() reports failure as -1, not as a null pointer.
    QVERIFY(cd != reinterpret_cast<iconv_t>(-1));
    // The one character iconv makes of the bytes as a whole, or U+FFFD when it takes them only in part or not at all.
    const auto viaIconv = [cd](QByteArray input) {
        char* in = input.data();
        size_t inLeft = size_t(input.size());
        // Room for four units, so that bytes read as two characters show up as a longer output
        // instead of failing for lack of space.
        char16_t units[4];
        char* out = reinterpret_cast<char*>(units);
        size_t outLeft = sizeof units;
        // Puts the converter back to its initial state, so that input refused in one call has no
        // effect on the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool whole = iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1) && inLeft == 0;
        // The buffer has 8 bytes, so exactly one character leaves 6. Two characters leave 4, and
        // both that and a failed call become U+FFFD.
        return whole && outLeft == sizeof units - sizeof(char16_t) ? QChar(units[0]) : QChar(0xFFFD);
    };
    // Counted instead of compared on the spot: a failing QCOMPARE returns from the slot, which
    // would skip iconv_close() and hide how many differ.
    int mismatches = 0;
    for (int first = 0; first < 256; ++first) {
        if (first == 0x5C) { // the yen sign, where iconv reads a backslash
            mismatches += cp932::decode(QByteArray(1, char(first))) != u"\u00A5"_qs;
            continue;
        }
        // 31 lead bytes from 81 to 9F and 29 from E0 to FC, so 60 × 256 = 15360 pairs are tried.
        // A1 to DF between them are single-byte katakana, and 80, A0 and FD to FF are tried alone
        // as well.
        const bool lead = (first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC);
        if (!lead) {
            const QByteArray input(1, char(first));
            mismatches += cp932::decode(input) != QString(viaIconv(input));
            continue;
        }
        for (int second = 0; second < 256; ++second) {
            const QByteArray input = bytes({first, second});
            const QChar expected = viaIconv(input);
            const QString decoded = cp932::decode(input);
            // Where iconv refuses the pair, only the start is compared, because decode() may give
            // the trail byte back: 85 40 reads as U+FFFD and "@". Where iconv accepts it, the
            // whole text must be that one character.
            mismatches += expected == QChar(0xFFFD) ? !decoded.startsWith(expected) : decoded != QString(expected);
        }
    }
    iconv_close(cd);
    QCOMPARE(mismatches, 0);
}

void tst_cp932::encode_writesAsWindows_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << "Abc 12.5" << QByteArray("Abc 12.5");
    // A zero character is left out: a zero byte would end a field on reading and take the rest with it.
    QTest::newRow("control codes") << controlText() << controlBytes().mid(1);
    QTest::newRow("control codes beside kanji")
        << controlText() + u"亜"_qs << controlBytes().mid(1) + bytes({0x88, 0x9F});
    // The length is passed because fromUtf16() would otherwise stop at the first zero. Both zeros
    // go, the inner one and the last: four characters give two bytes.
    QTest::newRow("zero characters") << QString::fromUtf16(u"a\0b\0", 4) << QByteArray("ab");
    QTest::newRow("zero character beside kanji") << QString::fromUtf16(u"牛\0乳", 3) << bytes({0x8B, 0x8D, 0x93, 0xFB});
    // The backslash is written as 5C, the same byte as the yen sign further down. Since 5C reads
    // as a yen sign, a backslash does not survive writing and reading.
    QTest::newRow("backslash and tilde beside kanji") << u"\\~亜"_qs << bytes({0x5C, 0x7E, 0x88, 0x9F});
    QTest::newRow("half-width katakana") << u"ｱｲｳ"_qs << bytes({0xB1, 0xB2, 0xB3});
    QTest::newRow("kanji") << u"牛乳"_qs << bytes({0x8B, 0x8D, 0x93, 0xFB});
    // What Linux input methods type for these, and what Windows input methods type.
    QTest::newRow("wave dash U+301C") << u"\u301C"_qs << bytes({0x81, 0x60});
    // Both code points of such a couple give the same bytes, but decode() returns only the
    // full-width one, so the other changes its form on the way.
    QTest::newRow("full-width tilde U+FF5E") << u"\uFF5E"_qs << bytes({0x81, 0x60});
    QTest::newRow("double bar U+2016") << u"\u2016"_qs << bytes({0x81, 0x61});
    QTest::newRow("parallel U+2225") << u"\u2225"_qs << bytes({0x81, 0x61});
    QTest::newRow("minus U+2212") << u"\u2212"_qs << bytes({0x81, 0x7C});
    QTest::newRow("full-width minus U+FF0D") << u"\uFF0D"_qs << bytes({0x81, 0x7C});
    QTest::newRow("cent U+00A2") << u"\u00A2"_qs << bytes({0x81, 0x91});
    QTest::newRow("pound U+00A3") << u"\u00A3"_qs << bytes({0x81, 0x92});
    QTest::newRow("not U+00AC") << u"\u00AC"_qs << bytes({0x81, 0xCA});
    QTest::newRow("yen U+00A5") << u"\u00A5"_qs << bytes({0x5C});
    QTest::newRow("yen and backslash beside kanji") << u"特売¥98\\"_qs << QByteArray::fromHex("93c194845c39385c");
    // The full-width yen sign has a pair of its own and must not fall together with 5C.
    QTest::newRow("full-width yen U+FFE5") << u"\uFFE5"_qs << bytes({0x81, 0x8F});
}

void tst_cp932::encode_writesAsWindows()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(cp932::encode(input), expected);
}

void tst_cp932::encode_unmappedCharacter_writesOneQuestionMark_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("expected");

    // An accented letter is not replaced by its plain look-alike: the result is "caf?", not
    // "cafe".
    QTest::newRow("e acute") << u"caf\u00E9"_qs << QByteArray("caf?");
    QTest::newRow("U+0080") << u"\u0080"_qs << QByteArray("?");
    // A byte that decode() could not read therefore comes back as a question mark: 80 reads as
    // U+FFFD and is written as 3F.
    QTest::newRow("replacement character") << u"\uFFFD"_qs << QByteArray("?");
    QTest::newRow("between kanji") << u"牛\u00E9乳"_qs << bytes({0x8B, 0x8D, '?', 0x93, 0xFB});
    // The emoji is two UTF-16 units, so a loop over units would write two question marks here.
    QTest::newRow("emoji is one character") << u"a\U0001F600b"_qs << QByteArray("a?b");
    QTest::newRow("two emoji") << u"\U0001F600\U0001F34E"_qs << QByteArray("??");
    QTest::newRow("lone high surrogate") << u"a"_qs + QChar(0xD83D) + u"b"_qs << QByteArray("a?b");
    QTest::newRow("lone low surrogate") << u"a"_qs + QChar(0xDE00) + u"b"_qs << QByteArray("a?b");
    QTest::newRow("high surrogate at end") << u"牛"_qs + QChar(0xD83D) << bytes({0x8B, 0x8D, '?'});
}

void tst_cp932::encode_unmappedCharacter_writesOneQuestionMark()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(cp932::encode(input), expected);
}

void tst_cp932::encodeThenDecode_givesWindowsForms()
{
    // Six characters are written as 81 60, 81 7C, 81 61, 81 91, 81 92 and 81 CA, and read back in
    // their full-width forms.
    QCOMPARE(cp932::decode(cp932::encode(u"〜−‖¢£¬"_qs)), u"～－∥￠￡￢"_qs);
    QCOMPARE(cp932::decode(cp932::encode(u"日用品 雑貨 ｱｲｳ ①ⅰ"_qs)), u"日用品 雑貨 ｱｲｳ ①ⅰ"_qs);
}

void tst_cp932::encodeFixed_cutsAtCharacterAndFillsSpaces_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("expected");

    // The width counts bytes, not characters: six kanji need 12 bytes, so 10 hold the first five.
    QTest::newRow("cut after five kanji")
        << u"日用品雑貨類"_qs << 10 << bytes({0x93, 0xFA, 0x97, 0x70, 0x95, 0x69, 0x8E, 0x47, 0x89, 0xDD});
    QTest::newRow("filled with spaces") << u"牛乳"_qs << 50 << bytes({0x8B, 0x8D, 0x93, 0xFB}) + QByteArray(46, ' ');
    // "A" takes one byte and the kanji would need bytes 2 and 3. Half a kanji would read back as
    // garbage, so it is dropped whole and a space fills its place.
    QTest::newRow("split kanji dropped") << u"A日"_qs << 2 << QByteArray("A ");
    QTest::newRow("split kanji after kanji") << u"日本"_qs << 3 << bytes({0x93, 0xFA, 0x20});
    QTest::newRow("exact fit") << u"日本"_qs << 4 << bytes({0x93, 0xFA, 0x96, 0x7B});
    QTest::newRow("half-width katakana are single bytes") << u"ｱｲｳ"_qs << 2 << bytes({0xB1, 0xB2});
    QTest::newRow("ascii cut") << "abc" << 2 << QByteArray("ab");
    QTest::newRow("empty text") << QString() << 3 << QByteArray("   ");
    // The emoji is two units long in the text but one byte in the output. The kanji would then end
    // at byte 3, so a space takes byte 2.
    QTest::newRow("question mark counts one byte") << u"\U0001F600日"_qs << 2 << QByteArray("? ");
    QTest::newRow("width zero") << u"牛乳"_qs << 0 << QByteArray();
    // Handled like width zero: nothing is written.
    QTest::newRow("negative width") << "abc" << -1 << QByteArray();
}

void tst_cp932::encodeFixed_cutsAtCharacterAndFillsSpaces()
{
    QFETCH(QString, input);
    QFETCH(int, width);
    QFETCH(QByteArray, expected);
    QCOMPARE(cp932::encodeFixed(input, width), expected);
}

void tst_cp932::convert_onSeveralThreads_agrees()
{
    const QString text = u"日用品雑貨類 〜 牛乳\u00E9"_qs;
    // Worked out once before the threads start; each of them must get these same results in every
    // round.
    const QByteArray encoded = cp932::encode(text);
    const QString decoded = cp932::decode(encoded);
    std::vector<std::future<bool>> runs;
    for (int thread = 0; thread < 4; ++thread) {
        // The captures by reference hold because the futures of std::async wait for their threads
        // when destroyed, and the vector, declared last, is destroyed before the texts. The
        // explicit launch policy matters: without it the runs could be put off and done one after
        // another on this thread.
        runs.push_back(std::async(std::launch::async, [&] {
            for (int i = 0; i < 2000; ++i) {
                if (cp932::encode(text) != encoded || cp932::decode(encoded) != decoded)
                    return false;
            }
            return true;
        }));
    }
    // The threads only return a bool, so the checks themselves run on the test's own thread.
    for (auto& run : runs)
        QVERIFY(run.get());
}

void tst_cp932::lostCharacters_namesWhatEncodeWritesAsQuestionMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lost");
    // Side by side these halves are U+1F600. The rows below keep them apart or bring them
    // together.
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    QTest::newRow("empty") << QString() << QStringList();
    // A question mark in the text is written as itself, so losses cannot be found by searching the
    // output for "?".
    QTest::newRow("ASCII with ?") << "a?b\r\n" << QStringList();
    QTest::newRow("Japanese, half-width kana, NEC and IBM extensions") << u"牛乳　ｶﾞﾑ①髙～"_qs << QStringList();
    QTest::newRow("emoji, a surrogate pair, once") << u"卵\U0001F95A と \U0001F95A"_qs << QStringList{u"\U0001F95A"_qs};
    // The second é adds nothing: each character is named once, at the place of its first use.
    QTest::newRow("accents in order of first use") << u"café crème é"_qs << QStringList{u"é"_qs, u"è"_qs};
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QStringList{QString(QChar(0xD800))};
    // A lone half is a character of its own: never taken for the pair it could belong to, nor joined to another.
    QTest::newRow("lone half after its pair") << u"\U0001F600"_qs + high << QStringList{u"\U0001F600"_qs, high};
    QTest::newRow("two lone halves apart") << high + "x" + low << QStringList{high, low};
    QTest::newRow("zero character is not counted") << QString(QChar(0)) + "a" << QStringList();
    // A zero character is left out before anything is written, so the halves around it are written as one pair.
    QTest::newRow("halves around a zero character") << high + QChar(0) + low << QStringList{high + low};
    // Stored as Windows stores ～ － ∥ ￠ ￡ ￢ ￥: kept, though they read back in those forms.
    QTest::newRow("wave dash of a sale's hours") << u"10時〜12時 タイムセール"_qs << QStringList();
    QTest::newRow("minus, double bar, cent, pound, not, yen") << u"−‖¢£¬¥"_qs << QStringList();
    QTest::newRow("yen sign and backslash, both 5C") << u"¥98 \\98"_qs << QStringList();
    QTest::newRow("kept beside lost") << u"〜é−"_qs << QStringList{u"é"_qs};
    QTest::newRow("undefined byte read from a file") << u"a\uFFFDb"_qs << QStringList{u"\uFFFD"_qs};
}

void tst_cp932::lostCharacters_namesWhatEncodeWritesAsQuestionMarks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lost);
    QCOMPARE(cp932::lostCharacters(text), lost);
    // canEncode() must be true exactly when the list is empty.
    QCOMPARE(cp932::canEncode(text), lost.isEmpty());
}

void tst_cp932::lostCharacters_agreeWithEncode_forEveryCharacter()
{
    QStringList disagreeing;
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        // Every character of the first plane, and the first of each plane above it.
        if (code > 0xFFFF && (code & 0xFFFF) != 0)
            continue;
        // The first plane gives 65535 characters and the 16 planes above it one each. A character
        // above U+FFFF needs two units, which a single QChar cannot hold.
        const QString character =
            code <= 0xFFFF ? QString(QChar(char16_t(code))) : QString::fromUcs4(&code, 1); // lone surrogates too
        // "?" is itself written as "?", and counts as kept; for other characters that output means
        // a loss.
        const bool written = cp932::encode(character) != "?" || character == "?";
        if (cp932::lostCharacters(character) != (written ? QStringList() : QStringList{character}))
            disagreeing << QString::number(uint(code), 16);
    }
    // The disagreeing codes are gathered in hex, so one failure does not end the search.
    QCOMPARE(disagreeing, QStringList());
}

// Conversion needs no display, so a QCoreApplication is enough. The .moc file is included because
// the class with Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(tst_cp932)
#include "tst_cp932.moc"
