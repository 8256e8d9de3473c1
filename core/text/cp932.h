// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace core {

// Code page 932 (Shift_JIS as Windows has it), both ways, through the C library's iconv "CP932".
// This is the one place where text meets the bytes of a file.
namespace cp932 {

// A character code page 932 cannot hold is written as "?". U+0000 is left out: no file keeps a zero character.
[[nodiscard]] QByteArray encode(const QString& text);

// Never fails: a byte sequence code page 932 does not define reads as U+FFFD. The byte 5C reads as the yen sign ¥
// (U+00A5), as a Japanese Windows system shows it; encode writes both ¥ and "\" as 5C.
[[nodiscard]] QString decode(const QByteArray& bytes);

// Whether encode keeps every character of the text, writing none of them as "?".
[[nodiscard]] bool canEncode(const QString& text);

// The characters encode writes as "?" (an emoji, é), each once, in the order they first occur; encode itself says
// which. A character stored in another form is kept: 〜 is stored as Windows stores ～ and reads back as that.
// Empty when canEncode holds. U+0000, which encode leaves out on purpose, is not counted.
[[nodiscard]] QStringList lostCharacters(const QString& text);

// Exactly `width` bytes: the encoded text cut at a character boundary and filled up with spaces (0x20). A double-byte
// character that would be split by the cut is dropped whole and its place filled with a space, so the field never
// ends in a lone lead byte.
[[nodiscard]] QByteArray encodeFixed(const QString& text, int width);

} // namespace cp932

} // namespace core
