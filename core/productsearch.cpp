// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/productsearch.h"

#include "core/catalogue.h"
#include "core/productrecord.h"

#include <algorithm>
#include <cstring>
#include <unicode/unorm2.h>

namespace {

// Between the folded fields of a record: a noncharacter, which nobody types and folding leaves alone.
constexpr char16_t kFieldSeparator = u'\uFFFF';

// ICU's NFKC_Casefold in one pass; ICU without its data (never seen) still gets case alike.
QString nfkcCasefolded(const QString& text)
{
    // Looked up once, on the first call, and kept for the life of the program. A null pointer
    // records that ICU had no instance to give.
    static const UNormalizer2* const normalizer = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* instance = unorm2_getNFKCCasefoldInstance(&status);
        return U_SUCCESS(status) ? instance : nullptr;
    }();
    if (text.isEmpty())
        return QString();
    if (!normalizer)
        return text.toCaseFolded();

    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    // The 8 spare characters let most short growth fit in the first pass.
    QString folded(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = unorm2_normalize(normalizer, source, int32_t(text.size()), reinterpret_cast<UChar*>(folded.data()),
                                      int32_t(folded.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // A few compatibility characters grow (㌀ is four katakana): size the result as ICU says.
        folded.resize(length);
        // ICU functions return at once when handed a failed status, so it has to be cleared before
        // the second call.
        status = U_ZERO_ERROR;
        length = unorm2_normalize(normalizer, source, int32_t(text.size()), reinterpret_cast<UChar*>(folded.data()),
                                  int32_t(folded.size()), &status);
    }
    if (U_FAILURE(status))
        return text.toCaseFolded();
    folded.truncate(length);
    return folded;
}

// A field without the spaces that fill it up to its width.
QString unfilled(QString text)
{
    // Takes off U+0020 only; other blanks at the end stay in the text.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

} // namespace

QString foldForSearch(const QString& text)
{
    // Normalising comes first because it turns half-width katakana and the full-width backslash
    // into the forms the loop below expects. After it, ぁ (3041) becomes ァ (30A1).
    QString folded = nfkcCasefolded(text);
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        // Hiragana lie a fixed distance below their katakana (ぁ..ゖ, ゝゞ).
        if ((u >= u'\u3041' && u <= u'\u3096') || u == u'\u309D' || u == u'\u309E')
            c = QChar(char16_t(u + 0x60));
        // The byte 5C is the yen sign to the people who bring these files.
        else if (u == u'\\')
            c = QChar(u'\u00A5');
    }
    return folded;
}

void ProductSearch::refold(const QByteArray& bytes)
{
    const qsizetype count = bytes.size() / ProductRecord::kSize;
    // Counts the records present in both the old and the new bytes. With 1400 bytes before and
    // 1540 now, 10 can be compared and the 11th is folded in any case.
    const qsizetype kept = std::min<qsizetype>(m_bytes.size(), bytes.size()) / ProductRecord::kSize;
    m_folded.resize(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char* record = bytes.constData() + i * ProductRecord::kSize;
        // An unchanged record keeps its folded text. This holds because m_folded[i] belongs to the
        // record at i in m_bytes, which is why m_bytes is replaced only after the loop.
        if (i < kept && std::memcmp(record, m_bytes.constData() + i * ProductRecord::kSize, ProductRecord::kSize) == 0)
            continue;
        const QString name = foldForSearch(unfilled(ProductRecord::textFromBytes(record, ProductRecord::ProductName)));
        QString& folded = m_folded[size_t(i)];
        if (name.trimmed().isEmpty()) {
            // The entry is emptied, not removed, so that index i goes on standing for record
            // number i + 1.
            folded.clear();
            continue;
        }
        const QString maker = foldForSearch(unfilled(ProductRecord::textFromBytes(record, ProductRecord::Maker)));
        const QString category = foldForSearch(unfilled(ProductRecord::textFromBytes(record, ProductRecord::Category)));
        // The separators stop a search text from matching across the end of one field and the
        // start of the next.
        folded = name + kFieldSeparator + maker + kFieldSeparator + category;
    }
    m_bytes = bytes;
}

Result<std::vector<qint32>> ProductSearch::find(const Catalogue& catalogue, const QString& text)
{
    const Result<QByteArray> bytes = catalogue.readAllRecords();
    if (!bytes)
        return bytes.status();
    // Done before the search text is looked at, so even a search that matches nothing brings the
    // folded texts up to date.
    refold(*bytes);

    std::vector<qint32> matches;
    const QString needle = foldForSearch(text);
    // Tested after folding, since folding drops invisible characters and may leave nothing. An
    // empty needle would be found in every entry, and one with the separator could match across
    // fields.
    if (needle.isEmpty() || needle.contains(kFieldSeparator))
        return matches;
    for (size_t i = 0; i < m_folded.size(); ++i) {
        if (m_folded[i].contains(needle))
            matches.push_back(qint32(i + 1));
    }
    return matches;
}

std::optional<qsizetype> stepMatch(const std::vector<qint32>& matches, qint32 from, bool fromIncluded, bool backward)
{
    if (matches.empty())
        return std::nullopt;
    // With matches 3, 7, 12 and from 7: forward gives 7 when included (lower_bound, index 1) and
    // 12 when not (upper_bound, index 2). Backward steps one back from the bound, so the two swap:
    // included takes upper_bound, 2 - 1, which is 7; not included takes lower_bound, 1 - 1, which
    // is 3.
    const auto at = fromIncluded != backward ? std::lower_bound(matches.begin(), matches.end(), from)
                                             : std::upper_bound(matches.begin(), matches.end(), from);
    if (!backward)
        return at == matches.end() ? 0 : at - matches.begin();
    // With no match before the bound, the last one is taken; the forward branch likewise falls
    // back to index 0.
    return at == matches.begin() ? qsizetype(matches.size()) - 1 : (at - matches.begin()) - 1;
}

qint32 pageFirstFor(qint32 recordNo)
{
    // The integer division drops the place within the page: 20 gives 1 + 10 * 1 = 11, and 21 gives
    // 21.
    return 1 + 10 * ((recordNo - 1) / 10);
}

QString matchCountText(qsizetype count)
{
    return QStringLiteral("%1件").arg(count);
}

QString matchPositionText(qsizetype count, qsizetype index)
{
    return QStringLiteral("%1件中%2件目").arg(count).arg(index + 1);
}
