/*
 * Out-of-line parts of ByteImage and the number readers built on it. Each span access checks its
 * whole range first and throws ImageRangeError through outOfRange before touching a byte.
 */
#include "byte_image.h"

#include <algorithm>

namespace kestrovan {

void ByteImage::outOfRange(std::size_t offset, std::size_t count) const
{
    throw ImageRangeError("image access of " + std::to_string(count) + " bytes at offset " + std::to_string(offset)
                          + " outside an image of " + std::to_string(bytes_.size()) + " bytes");
}

void ByteImage::putNumber(std::size_t offset, std::int64_t value, int count)
{
    // The width is tested before the range. A negative value is stored as its low two's-complement
    // bytes, so -2 with count 2 becomes FE FF.
    if (count != 1 && count != 2 && count != 4)
        throw std::invalid_argument("number width must be 1, 2 or 4 bytes");
    check(offset, static_cast<std::size_t>(count));
    const auto bits = static_cast<std::uint64_t>(value);
    for (int k = 0; k < count; ++k)
        bytes_[offset + k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

std::string_view ByteImage::view(std::size_t offset, std::size_t count) const
{
    check(offset, count);
    // The view points into the image's vector and stays valid only while that vector is not
    // resized or replaced.
    return {reinterpret_cast<const char *>(bytes_.data()) + offset, count};
}

void ByteImage::putBytes(std::size_t offset, std::string_view bytes)
{
    // The whole span is checked first, so a span that does not fit throws with nothing written.
    check(offset, bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

void ByteImage::fill(std::size_t offset, std::size_t count, std::uint8_t value)
{
    check(offset, count);
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, value);
}

namespace {

std::uint32_t readUnsigned(const ByteImage &image, std::size_t offset, int count)
{
    switch (count) {
    case 1: return image.u8(offset);
    case 2: return image.u16(offset);
    case 4: return image.u32(offset);
    default: throw std::invalid_argument("number width must be 1, 2 or 4 bytes");
    }
}

} // namespace

// Only a 2-byte value is sign-extended, so 0xFFFF gives -1. A 1-byte 0xFF stays 255.
std::int32_t readDvbsNumber(const ByteImage &image, std::size_t offset, int count)
{
    const std::uint32_t v = readUnsigned(image, offset, count);
    if (count == 2)
        return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
}

// A 4-byte value of 2^31 or more comes back negative. Narrower values stay non-negative.
std::int32_t readAntNumber(const ByteImage &image, std::size_t offset, int count)
{
    return static_cast<std::int32_t>(readUnsigned(image, offset, count));
}

std::int32_t readAllChNumber(const ByteImage &image, std::size_t offset, int count)
{
    return static_cast<std::int32_t>(readUnsigned(image, offset, count));
}

// Only the first start marker counts: "a[x]b[y]" with "[" and "]" gives "x", and "a[]b" gives NOK.
std::string getBetween(std::string_view text, std::string_view start, std::string_view end)
{
    static const std::string nok = "NOK";
    const auto s = text.find(start);
    if (s == std::string_view::npos)
        return nok;
    const auto from = s + start.size();
    const auto e = text.find(end, from);
    if (e == std::string_view::npos || e == from)
        return nok;
    return std::string(text.substr(from, e - from));
}

} // namespace kestrovan
