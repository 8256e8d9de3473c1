// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

// The largest code an old phone still reads off a screen.
inline constexpr int kLargestQrVersion = 25;

// Whether the bytes fit one code of error correction M no larger than kLargestQrVersion.
[[nodiscard]] bool fitsOneQrCode(const QByteArray& bytes);
// The bytes as one code in 8-bit mode, error correction M: black modules on white with the four-module quiet zone,
// each module scale pixels wide. A null image when the bytes do not fit.
[[nodiscard]] QImage qrCodeImage(const QByteArray& bytes, int scale);
