// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>

// Layout tables measure in twips; at 96 dpi 15 twips make one pixel.
constexpr int twips(int value)
{
    return value / 15;
}
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
