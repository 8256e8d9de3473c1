// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace core {

// "スマホに送る": the day's shopping list as text for a phone, carried in QR codes. Nothing is written.

// The lines a print would put on paper: the list's lines and, unless the list ends with one already, the budget block
// with the caption's sum. Fails with "データがありません" when there is no list or it has no line.
[[nodiscard]] Result<QStringList> phoneListLines(const QString& workDir);

// The lines as UTF-8, each ending in LF, cut at line ends into pieces that each fit one code; a line too long for one
// code alone is cut between characters. The pieces joined give the whole text back.
[[nodiscard]] QList<QByteArray> splitIntoCodes(const QStringList& lines,
                                               const std::function<bool(const QByteArray&)>& fitsOneCode);

} // namespace core
