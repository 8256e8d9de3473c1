// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The history reader's fast path for a line as the program writes it: its commas and quotes found 16 bytes at a time,
// its date and numbers read straight from the bytes. Whatever these do not take is read by the full rules, which
// give the same for what they take.
namespace core::plainline {

// A number of a plain line: the value std::from_chars gives the whole field, when it gives a finite one; none
// otherwise, and the line goes the way of every other. Digits alone, the usual case, are read here.
inline std::optional<double> number(std::string_view s)
{
    const size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
    if (s.size() > sign && s.size() - sign <= 9) {
        quint32 value = 0;
        size_t i = sign;
        for (; i < s.size(); ++i) {
            const unsigned digit = unsigned(static_cast<unsigned char>(s[i])) - '0';
            if (digit > 9)
                break;
            value = value * 10 + digit;
        }
        if (i == s.size())
            return sign ? -double(value) : double(value); // "-0" is -0.0, as from_chars reads it
    }
    double value = 0;
    const char* last = s.data() + s.size();
    const auto [end, error] = std::from_chars(s.data(), last, value);
    if (s.empty() || error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The date-time as the program writes it, yyyy-MM-ddTHH:mm:ss, read as the reader's full rules read that form; the
// lines of a day share their date, which is made once. Any other form is left to the full rules.
class DateTimeReader {
public:
    // False when s is not of the written form; else the date and time it says, which may be invalid (2026-02-30).
    bool readWritten(std::string_view s, QDate& date, QTime& time)
    {
        // The day and its T are those of the line before, most of the time: only the time is left to look at.
        const bool sameDay = s.size() == 19 && m_dayKnown && std::memcmp(s.data(), m_day, 11) == 0;
        if (!(sameDay ? isWrittenTime(s) : isWritten(s)))
            return false;
        if (!sameDay) {
            std::memcpy(m_day, s.data(), 11);
            m_dayKnown = true;
            m_date = QDate(number(s, 0, 4), number(s, 5, 2), number(s, 8, 2));
        }
        date = m_date;
        time = QTime(number(s, 11, 2), number(s, 14, 2), number(s, 17, 2));
        return true;
    }

private:
    static bool isWritten(std::string_view s)
    {
        static constexpr char kForm[] = "0000-00-00T00:00:00";
        if (s.size() != sizeof(kForm) - 1)
            return false;
        for (size_t i = 0; i < s.size(); ++i) {
            const bool digit = s[i] >= '0' && s[i] <= '9';
            if (kForm[i] == '0' ? !digit : s[i] != kForm[i])
                return false;
        }
        return true;
    }
    static bool isWrittenTime(std::string_view s)
    {
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        return digit(s[11]) && digit(s[12]) && s[13] == ':' && digit(s[14]) && digit(s[15]) && s[16] == ':' &&
               digit(s[17]) && digit(s[18]);
    }
    static int number(std::string_view s, size_t at, size_t digits)
    {
        int value = 0;
        for (size_t i = at; i < at + digits; ++i)
            value = value * 10 + (s[i] - '0');
        return value;
    }
    char m_day[11] = {};
    bool m_dayKnown = false;
    QDate m_date;
};

// A plain line is split on a bit a byte for its commas and quotes, marked 16 bytes at a time; a longer line than this
// goes to libcsv, which reads it the same.
constexpr size_t kMarkedLine = 1024;

// readable: how many bytes from data on may be read (the buffer's), which lets the last block run past the line.
inline void markCommasAndQuotes(const char* data, size_t end, size_t readable, quint64* commas, quint64* quotes)
{
    const size_t words = (end + 63) / 64;
    std::fill_n(commas, words, 0);
    std::fill_n(quotes, words, 0);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i quote = _mm_set1_epi8('"');
    for (; i < end && i + 16 <= readable; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        quint64 inLine = 0xFFFF;
        if (end - i < 16)
            inLine = (quint64(1) << (end - i)) - 1;
        commas[i / 64] |= (quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)))) & inLine) << (i % 64);
        quotes[i / 64] |= (quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)))) & inLine) << (i % 64);
    }
#else
    Q_UNUSED(readable);
#endif
    for (; i < end; ++i) {
        if (data[i] == ',')
            commas[i / 64] |= quint64(1) << (i % 64);
        else if (data[i] == '"')
            quotes[i / 64] |= quint64(1) << (i % 64);
    }
}

// The first marked byte from `from` on, before end; end when there is none.
inline size_t nextMarked(const quint64* marks, size_t from, size_t end)
{
    if (from >= end)
        return end;
    const size_t words = (end + 63) / 64;
    size_t word = from / 64;
    quint64 bits = marks[word] & (~quint64(0) << (from % 64));
    while (bits == 0) {
        if (++word == words)
            return end;
        bits = marks[word];
    }
    return std::min(end, word * 64 + size_t(std::countr_zero(bits)));
}

// A line's texts hashed 8 bytes at a time: the table compares the bytes anyway, the hash only has to spread them.
inline size_t hashOf(std::string_view bytes)
{
    constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ULL;
    quint64 hash = bytes.size() * kMultiplier;
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = std::rotl((hash ^ word) * kMultiplier, 29);
    }
    if (at < bytes.size()) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + at, bytes.size() - at);
        hash = std::rotl((hash ^ word) * kMultiplier, 29);
    }
    return size_t(hash ^ (hash >> 32));
}

} // namespace core::plainline
