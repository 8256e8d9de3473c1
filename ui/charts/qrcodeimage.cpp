// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/qrcodeimage.h"

#include <memory>
#include <qrencode.h>

namespace {

// Encodes bytes with libqrencode and paints the result into a one-bit QImage. Both public
// functions go through encode(), so the size check and the drawing agree on what fits. The deleter
// gives the library's memory back through QRcode_free.
struct FreeCode {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using Code = std::unique_ptr<QRcode, FreeCode>;

// The smallest version that holds the bytes; none above the largest allowed.
Code encode(const QByteArray& bytes)
{
    // Version 0 lets the library pick the smallest version; a failed encoding comes back as null.
    Code code(QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                QR_ECLEVEL_M));
    if (code && code->version > kLargestQrVersion)
        code.reset();
    return code;
}

constexpr int kQuietZone = 4;

} // namespace

bool fitsOneQrCode(const QByteArray& bytes)
{
    // Version 25 at M holds 997 bytes: no need to encode what is longer.
    return bytes.size() <= 997 && encode(bytes) != nullptr;
}

QImage qrCodeImage(const QByteArray& bytes, int scale)
{
    const Code code = encode(bytes);
    if (!code)
        return {};
    const int modules = code->width;
    // The quiet zone counts on both sides: 117 modules at scale 4 give (117 + 8) * 4 = 500 pixels.
    const int side = (modules + 2 * kQuietZone) * scale;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Only the lowest bit is the module's colour; the library keeps other flags in the
            // rest of the byte.
            if (!(code->data[y * modules + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    image.setPixel((x + kQuietZone) * scale + dx, (y + kQuietZone) * scale + dy, 1);
        }
    }
    return image;
}
