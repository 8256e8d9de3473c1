// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/productsearch.h"

#include "core/files/catalogue.h"
#include "core/files/productrecord.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unicode/unorm2.h>

namespace core {

namespace {

// Between the folded fields of a record: a noncharacter, which nobody types and folding leaves alone.
constexpr char16_t kFieldSeparator = u'\uFFFF';

// ICU's NFKC_Casefold in one pass; ICU without its data (never seen) still gets case alike.
QString nfkcCasefolded(const QString& text)
{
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
    QString folded(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = unorm2_normalize(normalizer, source, int32_t(text.size()), reinterpret_cast<UChar*>(folded.data()),
                                      int32_t(folded.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // A few compatibility characters grow (㌀ is four katakana): size the result as ICU says.
        folded.resize(length);
        status = U_ZERO_ERROR;
        length = unorm2_normalize(normalizer, source, int32_t(text.size()), reinterpret_cast<UChar*>(folded.data()),
                                  int32_t(folded.size()), &status);
    }
    if (U_FAILURE(status))
        return text.toCaseFolded();
    folded.truncate(length);
    return folded;
}

std::atomic<qint64> s_recordsFolded{0};

// Below this many records one thread folds faster than several start.
constexpr qsizetype kRecordsWorthAThread = 4096;

// The times of a file change in steps of a clock tick on most file systems, of 2 s on a FAT stick: a write in the
// same step as the read that was folded could leave them as they were. A file changed this recently is read again.
constexpr qint64 kTimeStepNs = 2'000'000'000;

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

QString foldForSearch(const QString& text)
{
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

ProductSearch::ProductSearch() = default;

ProductSearch::~ProductSearch()
{
    if (m_folding.valid())
        m_folding.wait();
}

qint64 ProductSearch::recordsFoldedInProcess()
{
    return s_recordsFolded.load();
}

void ProductSearch::refold(Folded& folded, const QByteArray& bytes)
{
    const qsizetype count = bytes.size() / ProductRecord::kSize;
    const qsizetype kept = std::min<qsizetype>(folded.bytes.size(), bytes.size()) / ProductRecord::kSize;
    folded.fields.resize(size_t(count));
    const auto foldRange = [&folded, &bytes, kept](qsizetype from, qsizetype to) {
        qint64 foldedNow = 0;
        for (qsizetype i = from; i < to; ++i) {
            const char* record = bytes.constData() + i * ProductRecord::kSize;
            if (i < kept &&
                std::memcmp(record, folded.bytes.constData() + i * ProductRecord::kSize, ProductRecord::kSize) == 0)
                continue;
            ++foldedNow;
            const auto foldedField = [record](ProductRecord::Field field) {
                return foldForSearch(ProductRecord::unfilled(ProductRecord::textFromBytes(record, field)));
            };
            const QString name = foldedField(ProductRecord::ProductName);
            QString& fields = folded.fields[size_t(i)];
            if (name.trimmed().isEmpty()) {
                fields.clear();
                continue;
            }
            const QString maker = foldedField(ProductRecord::Maker);
            const QString category = foldedField(ProductRecord::Category);
            fields = name + kFieldSeparator + maker + kFieldSeparator + category;
        }
        s_recordsFolded += foldedNow;
    };
    // A full catalogue takes some 25 ms on one core: its parts are folded side by side, each into its own records.
    const qsizetype parts = count < kRecordsWorthAThread ? 1 : std::clamp<qsizetype>(QThread::idealThreadCount(), 1, 4);
    const qsizetype step = (count + parts - 1) / parts;
    std::vector<std::future<void>> others;
    qsizetype hereFrom = count; // the parts no thread could be had for are folded here
    for (qsizetype from = step; from < count; from += step) {
        try {
            others.push_back(std::async(std::launch::async, foldRange, from, std::min(count, from + step)));
        } catch (const std::system_error&) {
            hereFrom = from;
            break;
        }
    }
    foldRange(0, std::min(step, count));
    foldRange(hereFrom, count);
    for (std::future<void>& other : others)
        other.get();
    folded.bytes = bytes;
}

std::optional<ProductSearch::FileState> ProductSearch::stateOf(const Catalogue& catalogue)
{
    struct stat info {};
    if (::stat(QFile::encodeName(catalogue.filePath()).constData(), &info) != 0)
        return std::nullopt;
    return FileState{.device = quint64(info.st_dev),
                     .inode = quint64(info.st_ino),
                     .size = qint64(info.st_size),
                     .modified = nanoseconds(info.st_mtim),
                     .changed = nanoseconds(info.st_ctim)};
}

ProductSearch::Read ProductSearch::readWithState(const Catalogue& catalogue)
{
    timespec began{};
    ::clock_gettime(CLOCK_REALTIME, &began);
    const std::optional<FileState> before = stateOf(catalogue);
    Read read{.bytes = catalogue.readAllRecords(), .state = std::nullopt};
    const std::optional<FileState> after = stateOf(catalogue);
    // Only a file that stood still during the read, and whose times a later write is sure to move, is trusted.
    if (read.bytes && before && before == after && before->modified < nanoseconds(began) - kTimeStepNs &&
        before->changed < nanoseconds(began) - kTimeStepNs)
        read.state = before;
    return read;
}

bool ProductSearch::foldedIsCurrent(const Catalogue& catalogue) const
{
    return m_foldState && stateOf(catalogue) == m_foldState;
}

void ProductSearch::collectFold()
{
    if (m_folding.valid())
        m_folded = m_folding.get();
}

void ProductSearch::prepare(const Catalogue& catalogue)
{
    if (m_folding.valid() || foldedIsCurrent(catalogue))
        return;
    Read read = readWithState(catalogue);
    if (!read.bytes)
        return;
    m_foldState = read.state;
    // The fold works on its own copy; a search takes it back before it looks.
    auto fold = [folded = std::move(m_folded), bytes = *read.bytes]() mutable {
        refold(folded, bytes);
        return std::move(folded);
    };
    try {
        m_folding = std::async(std::launch::async, std::move(fold));
    } catch (const std::system_error&) {
        // No thread to be had: the first search folds, as it would without this.
        m_foldState.reset();
    }
}

Result<std::vector<qint32>> ProductSearch::find(const Catalogue& catalogue, const QString& text)
{
    collectFold();
    if (!foldedIsCurrent(catalogue)) {
        Read read = readWithState(catalogue);
        m_foldState = read.state;
        if (!read.bytes)
            return read.bytes.status();
        refold(m_folded, *read.bytes);
    }

    std::vector<qint32> matches;
    const QString needle = foldForSearch(text);
    if (needle.isEmpty() || needle.contains(kFieldSeparator))
        return matches;
    for (size_t i = 0; i < m_folded.fields.size(); ++i) {
        if (m_folded.fields[i].contains(needle))
            matches.push_back(qint32(i + 1));
    }
    return matches;
}

std::optional<qsizetype> stepMatch(const std::vector<qint32>& matches, qint32 from, bool fromIncluded, bool backward)
{
    if (matches.empty())
        return std::nullopt;
    const auto at = fromIncluded != backward ? std::lower_bound(matches.begin(), matches.end(), from)
                                             : std::upper_bound(matches.begin(), matches.end(), from);
    if (!backward)
        return at == matches.end() ? 0 : at - matches.begin();
    return at == matches.begin() ? qsizetype(matches.size()) - 1 : (at - matches.begin()) - 1;
}

qint32 pageFirstFor(qint32 recordNo)
{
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

} // namespace core
