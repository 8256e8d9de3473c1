// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace core {

// What the line files (linefile.h) give back besides their texts.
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

// Says that only the beginning of the file is shown.
QString tooLargeToShowWhole(const QString& path);

} // namespace textfile

} // namespace core
