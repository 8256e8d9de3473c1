// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>

// The program's colours, by what they look like; each screen says what it uses them for.
namespace palette {

inline const QColor kWhite{0xFF, 0xFF, 0xFF};
inline const QColor kBlack{0x00, 0x00, 0x00};
inline const QColor kRed{0xFF, 0x00, 0x00};
inline const QColor kGreen{0x00, 0xFF, 0x00};
inline const QColor kDarkGreen{0x00, 0xC0, 0x00};
inline const QColor kLightGreen{0xC0, 0xFF, 0xC0};
inline const QColor kPink{0xFF, 0xC0, 0xC0};
inline const QColor kSalmon{0xFF, 0x80, 0x80};
inline const QColor kLightYellow{0xFF, 0xFF, 0xC0};
inline const QColor kPeach{0xFF, 0xE0, 0xC0};
inline const QColor kLightCyan{0xC0, 0xFF, 0xFF};
inline const QColor kCyan{0x80, 0xFF, 0xFF};
inline const QColor kNavy{0x00, 0x00, 0x40};
inline const QColor kDarkGrey{0x40, 0x40, 0x40};

} // namespace palette
