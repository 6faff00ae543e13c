// A receiver settings file held whole in memory, with checked little-endian
// access at 0-based file offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

// Thrown when code asks for bytes outside an image. Parsers test that a
// record fits before they read it, so this marks a bug, never bad input.
class ImageRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class ByteImage {
public:
    ByteImage() = default;
    explicit ByteImage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit ByteImage(std::size_t size) : bytes_(size, 0) {}
    ByteImage(const std::uint8_t *data, std::size_t size) : bytes_(data, data + size) {}

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }
    std::vector<std::uint8_t> &bytes() { return bytes_; }
    const std::uint8_t *data() const { return bytes_.data(); }

    // True when [offset, offset + count) lies inside the image.
    bool fits(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    // The readers and writers are defined here, so that the walks over
    // thousands of records do not pay a call for every field.
    std::uint8_t u8(std::size_t offset) const
    {
        check(offset, 1);
        return bytes_[offset];
    }
    std::uint16_t u16(std::size_t offset) const
    {
        check(offset, 2);
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const
    {
        check(offset, 4);
        return static_cast<std::uint32_t>(bytes_[offset]) | (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8)
             | (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16)
             | (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
    }
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

    void put8(std::size_t offset, std::uint8_t value)
    {
        check(offset, 1);
        bytes_[offset] = value;
    }
    void put16(std::size_t offset, std::uint16_t value)
    {
        check(offset, 2);
        bytes_[offset] = static_cast<std::uint8_t>(value);
        bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void put32(std::size_t offset, std::uint32_t value)
    {
        check(offset, 4);
        for (int k = 0; k < 4; ++k)
            bytes_[offset + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
    }
    // Stores the low `count` bytes of value (1, 2 or 4), least significant first.
    void putNumber(std::size_t offset, std::int64_t value, int count);

    // Raw spans, checked.
    std::string_view view(std::size_t offset, std::size_t count) const;
    void putBytes(std::size_t offset, std::string_view bytes);
    void fill(std::size_t offset, std::size_t count, std::uint8_t value);

    bool operator==(const ByteImage &other) const = default;

private:
    void check(std::size_t offset, std::size_t count) const
    {
        if (!fits(offset, count)) [[unlikely]]
            outOfRange(offset, count);
    }
    [[noreturn]] void outOfRange(std::size_t offset, std::size_t count) const;
    std::vector<std::uint8_t> bytes_;
};

// The three number readers of the formats. They differ only in signedness:
// DVBS.dat reads 2- and 4-byte values signed; antenna_list.dat and
// all_channel.dat read 1 and 2 bytes unsigned and 4 bytes signed.
// count is 1, 2 or 4.
std::int32_t readDvbsNumber(const ByteImage &image, std::size_t offset, int count);
std::int32_t readAntNumber(const ByteImage &image, std::size_t offset, int count);
std::int32_t readAllChNumber(const ByteImage &image, std::size_t offset, int count);

// The text between the first `start` marker and the next `end` marker after
// it, or "NOK" when a marker is missing or the text between is empty.
std::string getBetween(std::string_view text, std::string_view start, std::string_view end);

} // namespace kestrovan
