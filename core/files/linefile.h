// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/textfile.h"
#include "core/result.h"

#include <QString>
#include <QStringList>

namespace core {

// One text file of the working directory in code page 932 with CR LF. It holds only the path; every operation opens
// and closes the file within itself. Each file kind names its file in its own header (namelistfile.h,
// shoppinglist.h, weekdaynotes.h).
class LineFile {
public:
    LineFile(const QString& workDir, const QString& fileName);
    // The file a whole path names.
    static LineFile atPath(const QString& path);

    // Opens for appending and closes at once: a missing file is created empty, an existing one left untouched.
    Status ensureExists() const;
    // Every line without its end; a line ends at CR LF, CR or LF, and a last line without its end counts too. Zero
    // bytes are left out.
    Result<QStringList> readLines() const;
    // The text and CR LF. A failed append leaves the file at its old length, or removes it when the append created it.
    // appended, when given, learns what was written.
    Status appendLine(const QString& line, textfile::Appended* appended = nullptr) const;
    // Each text and CR LF, in one opening and all or nothing, as appendLine. No lines: the file is not touched.
    Status appendLines(const QStringList& lines, textfile::Appended* appended = nullptr) const;
    // Whether a plain file of exactly that name is present.
    bool fileExists() const;
    // Deletes the file; fails when it is missing or cannot be deleted.
    Status removeFile() const;

    // The whole content, its line ends read as "\n". Zero bytes are left out.
    Result<QString> readText() const;
    // Replaces the whole content: lines separated by CR LF, no end after the last. The new content is written beside
    // the file and takes its place only once complete, so a failure leaves the old file byte for byte.
    Status writeText(const QString& text) const;

    // readLines and readText of at most the first limit bytes, cut back to the last whole character before it.
    Result<textfile::ShownLines> readLinesUpTo(qint64 limit) const;
    Result<textfile::ShownText> readTextUpTo(qint64 limit) const;
    // The same, no further than the screens show (textfile::kShownLimit).
    Result<textfile::ShownLines> readShownLines() const;
    Result<textfile::ShownText> readShownText() const;

    // The names the name lists use.
    Result<QStringList> readNames() const { return readLines(); }
    Status appendName(const QString& name) const { return appendLine(name); }

    const QString& filePath() const { return m_path; }
    QString fileName() const;

private:
    QString m_path;
};

} // namespace core
