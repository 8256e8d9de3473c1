// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/rules/weekdaynotes.h"

#include "core/text/cp932.h"

#include <QFileInfo>
#include <array>

namespace core {

namespace {

// Keeps one note file for each weekday and moves its text between disk, the day's display and the
// seven-field editor. Every per-day array here, this one included, is indexed by weekday minus
// kMonday, so their order must stay the same. The editor's round trip is loading, asking about
// characters that cannot be stored, then saving, where an empty optional marks a note left
// unchanged. Creating and loading go on past a day that fails, while saving stops at the first
// failure.
constexpr std::array<const char16_t*, 7> kNoteFileNames{u"getu.rtf", u"kaa.rtf", u"sui.rtf", u"moku.rtf",
                                                        u"kin.rtf",  u"do.rtf",  u"niti.rtf"};

} // namespace

QString weekdayNoteFileName(int weekday)
{
    Q_ASSERT(weekday >= kMonday && weekday <= kSunday);
    // Where assertions are compiled out, the bound still keeps the index within the array: a day
    // past kSunday gets Sunday's file.
    return QString::fromUtf16(kNoteFileNames.at(size_t(qBound(kMonday, weekday, kSunday) - kMonday)));
}

WeekdayNoteFile weekdayNoteFile(const QString& workDir, int weekday)
{
    return {workDir, weekdayNoteFileName(weekday)};
}

// Compares whole names exactly, so surrounding blanks or another spelling give no weekday.
std::optional<int> weekdayOfName(const QString& name)
{
    for (int day = kMonday; day <= kSunday; ++day) {
        if (name == weekdayName(day))
            return day;
    }
    return std::nullopt;
}

QString todaysNotesHeading(const QString& weekdayName)
{
    return QStringLiteral("本日　　") + weekdayName + QStringLiteral("  のお買得情報です");
}

Status ensureWeekdayNotesExist(const QString& workDir)
{
    Status first;
    for (int day = kMonday; day <= kSunday; ++day) {
        const Status status = weekdayNoteFile(workDir, day).ensureExists();
        // A default Status is a success, so this condition holds just for the first failure; later
        // days are still tried, but their errors are dropped.
        if (!status && first)
            first = status;
    }
    return first;
}

Result<TodaysNote> readTodaysNote(const QString& workDir, const QString& weekdayName)
{
    const std::optional<int> weekday = weekdayOfName(weekdayName);
    // An unknown weekday name gives an empty note, not a failure, and so does a missing file
    // below. A file that exists but cannot be read does fail.
    if (!weekday)
        return TodaysNote();
    const LineFile note = weekdayNoteFile(workDir, *weekday);
    if (!note.fileExists())
        return TodaysNote();
    const Result<textfile::ShownLines> read = note.readShownLines();
    if (!read)
        return read.status();
    TodaysNote shown;
    shown.lines = read->lines;
    // The lines that were read are still shown; the message goes with them and the result stays a
    // success.
    if (!read->whole)
        shown.tooLargeMessage = textfile::tooLargeToShowWhole(note.filePath());
    return shown;
}

EditorNotes loadEditorNotes(const QString& workDir)
{
    EditorNotes loaded;
    // Problems are gathered by day and joined after the loop, so one bad file leaves the other
    // days loaded and each kind gives a single message.
    QStringList unreadable;
    QStringList tooLarge;
    for (int day = kMonday; day <= kSunday; ++day) {
        const LineFile note = weekdayNoteFile(workDir, day);
        EditorNote& shown = loaded.notes.at(size_t(day - kMonday));
        // A note removed from outside reads as no note; the save brings the file back.
        if (!QFileInfo::exists(note.filePath()))
            continue;
        const Result<textfile::ShownText> read = note.readShownText();
        if (!read) {
            // The day keeps its default empty text and the loop moves on.
            unreadable << weekdayName(day) + QStringLiteral("：") + read.message();
            continue;
        }
        shown.text = read->text;
        // Only its beginning is shown, so it cannot be edited: unchanged, it is never written back.
        if (!read->whole) {
            shown.readOnly = true;
            tooLarge << weekdayName(day) + QStringLiteral("：") + textfile::tooLargeToShowWhole(note.filePath());
        }
    }
    if (!unreadable.isEmpty())
        loaded.unreadableMessage = QStringLiteral("次のお買得情報を読み込めませんでした。空欄で表示します。\n\n") +
                                   unreadable.join(QLatin1Char('\n')) +
                                   QStringLiteral("\n\n空欄のままOKを押しても、このファイルは書き換えません。");
    if (!tooLarge.isEmpty())
        loaded.tooLargeMessage = tooLarge.join(QLatin1Char('\n')) +
                                 QStringLiteral("\n\nこの欄は読み取り専用です。ファイルはそのまま残ります。");
    return loaded;
}

// An empty result means there is nothing to ask. Days without a value are skipped, since their
// text is not about to be encoded. Each affected day gets one line with its lost characters run
// together after its name.
QString lostCharactersQuestion(const std::array<std::optional<QString>, 7>& texts)
{
    QStringList notes;
    for (int day = kMonday; day <= kSunday; ++day) {
        const std::optional<QString>& text = texts.at(size_t(day - kMonday));
        if (!text)
            continue;
        const QStringList lost = cp932::lostCharacters(*text);
        if (!lost.isEmpty())
            notes << weekdayName(day) + QStringLiteral("：") + lost.join(QString());
    }
    if (notes.isEmpty())
        return QString();
    return QStringLiteral("次のお買得情報には、保存できない文字があります。\n\n") + notes.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nこれらの文字は「?」などに置き換えて保存されます。このまま保存しますか？\n"
                          "（キャンセルを押すと入力画面に戻ります。）");
}

Status saveEditorNotes(const QString& workDir, const std::array<std::optional<QString>, 7>& changed,
                       const std::array<QString, 7>& texts, std::array<bool, 7>& saved)
{
    // Cleared first, so that after a failure the flags tell which days this call wrote. If
    // Wednesday fails, Monday and Tuesday may be true and Wednesday to Sunday are false.
    saved.fill(false);
    for (int day = kMonday; day <= kSunday; ++day) {
        const size_t at = size_t(day - kMonday);
        const LineFile note = weekdayNoteFile(workDir, day);
        // A note left as it was loaded is not written again: a file that cannot be read, or holds bytes that do not
        // decode, stays byte for byte what it was. Only a file gone missing is brought back.
        if (!changed.at(at) && QFileInfo::exists(note.filePath()))
            continue;
        // A changed text wins, even an empty one, which empties the note. The fallback to texts is
        // reached just when the note is unchanged and its file is missing.
        const Status written = note.writeText(changed.at(at).value_or(texts.at(at)));
        // Returning here leaves the days already written as they are; nothing is rolled back, and
        // the later days are not tried.
        if (!written)
            return Status::failure(
                written.message() +
                QStringLiteral("\n\n%1のお買得情報（%2）を保存できませんでした。"
                               "残りを保存せずに一覧に戻りますか？\n"
                               "（キャンセルを押すと入力画面に戻ります。入力した内容はそのまま残ります。）")
                    .arg(weekdayName(day), note.fileName()));
        saved.at(at) = true;
    }
    return {};
}

} // namespace core
