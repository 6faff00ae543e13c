/*
 * Converts receiver name bytes to UTF-16 text and back, and converts between UTF-16 and UTF-8.
 * Bytes 0x80..0x9F go through a 32-entry table and every other byte stands for the code point of
 * the same value; charToByte undoes byteToChar by searching the same table. The two field helpers
 * read and write fixed-size, zero-padded name fields in a ByteImage.
 */
#include "names.h"

#include "byte_image.h"

#include <algorithm>
#include <array>

namespace kestrovan {

namespace {

// 0x80..0x9F of Windows-1252; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHighC1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80..0x9F go through the table. ASCII and 0xA0..0xFF are their own code points, so 0xE9
// gives U+00E9.
char16_t byteToChar(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kHighC1[b - 0x80] : static_cast<char16_t>(b);
}

// Returns the byte for a character, or -1 when it has none. A character outside 0..0x7F and
// 0xA0..0xFF is looked up by a linear scan of the 32 entries, so a C1 code point that is not a
// table entry gives -1, as does any code point above 0xFF.
int charToByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kHighC1.size(); ++i)
        if (kHighC1[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

std::u16string decodeName(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.push_back(byteToChar(static_cast<unsigned char>(b)));
    return out;
}

std::string encodeName(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A surrogate pair is one character without a byte.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF)
            ++i;
        // c is still the high surrogate here, which charToByte rejects, so a pair yields one '?'.
        // A lone surrogate also yields '?'.
        const int b = charToByte(c);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

// A byte that does not start a complete, well-formed sequence yields U+FFFD and the scan moves on
// by one byte. A 3-byte sequence cut after its second byte therefore gives two U+FFFD, and C0 and
// C1 never start a sequence.
std::u16string decodeUtf8(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    const auto n = utf8.size();
    auto cont = [&](std::size_t k) {
        return k < n && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80;
    };
    while (i < n) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
            // The masks keep the low bits even when a char is negative: C3 A9 gives (3 << 6) |
            // 0x29 = 0xE9.
            cp = ((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
            cp = ((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            len = 3;
            // An overlong three-byte form or an encoded surrogate consumes all three bytes but
            // gives a single U+FFFD.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD;
        } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((b & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6)
               | (utf8[i + 3] & 0x3F);
            len = 4;
            // F4 90 80 80 decodes to 0x110000, above the Unicode range, and gives one U+FFFD for
            // four bytes.
            if (cp < 0x10000 || cp > 0x10FFFF)
                cp = 0xFFFD;
        }
        // A code point above U+FFFF is stored as a pair. U+1F600 less 0x10000 is 0xF600, giving
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// Joins a well-formed surrogate pair into one code point and writes one to four bytes by range. A
// lone surrogate is written as U+FFFD.
std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string nameFieldBytes(const ByteImage &image, std::size_t offset, std::size_t fieldSize,
                           std::size_t length)
{
    // Every zero byte is dropped wherever it lies, not only trailing padding. With fieldSize 64
    // and length 10, only the first 10 bytes are read.
    std::string out(image.view(offset, std::min(fieldSize, length)));
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

// The whole field is cleared first, so a shorter name leaves no bytes of the one before. A 70-byte
// name in a 64-byte field stores 64 bytes and returns 64.
std::size_t putNameField(ByteImage &image, std::size_t offset, std::size_t fieldSize,
                         std::string_view bytes)
{
    const auto n = std::min(fieldSize, bytes.size());
    image.fill(offset, fieldSize, 0);
    image.putBytes(offset, bytes.substr(0, n));
    return n;
}

} // namespace kestrovan
