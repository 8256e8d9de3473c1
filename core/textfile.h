// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

// Line files in code page 932 with CR LF, the form of every text file the program keeps.
namespace textfile {

// What an append wrote: where in the file, and its lines as readLines reads them back.
struct Appended {
    qint64 start = 0; // the file's size before the append
    qint64 end = 0;   // and after it
    QStringList lines;
};

// At most this much of a note or of the shopping list is read for the screens: a few lines are what they hold, and a
// file far larger would keep the screen from showing for minutes.
inline constexpr qint64 kShownLimit = 1024 * 1024;

// A file read no further than a limit; whole is false when it goes on beyond it.
struct ShownLines {
    QStringList lines;
    bool whole = true;
};
struct ShownText {
    QString text;
    bool whole = true;
};

// Opens for appending and closes at once: a missing file is created empty, an existing one left untouched.
Status ensureExists(const QString& path);
// Every line without its end; a line ends at CR LF, CR or LF, a last line without its end counts too. Zero bytes
// are left out.
Result<QStringList> readLines(const QString& path);
// Appends the text and CR LF. A failed append leaves the file at its old length, or removes it when the append
// created it.
Status appendLine(const QString& path, const QString& line, Appended* appended = nullptr);
// The whole content, its line ends read as "\n". Zero bytes are left out.
Result<QString> readText(const QString& path);
// readLines and readText of at most the first limit bytes, cut back to the last whole character before it.
Result<ShownLines> readLinesUpTo(const QString& path, qint64 limit);
Result<ShownText> readTextUpTo(const QString& path, qint64 limit);
// Says that only the beginning of the file is shown.
QString tooLargeToShowWhole(const QString& path);
// Replaces the whole content: lines separated by CR LF. The new content is written beside the file and takes its
// place only once complete, so a failure leaves the old file byte for byte.
Status writeText(const QString& path, const QString& text);
// Whether a plain file of exactly that name is present.
bool fileExists(const QString& path);
// Deletes the file; fails when it is missing or cannot be deleted.
Status removeFile(const QString& path);

} // namespace textfile
