/*
 * Tests ByteImage. It covers the three number readers, which differ only in whether a value is
 * signed, the little-endian writer and its round trip, the refusal of any access outside the
 * image, and getBetween's marker search.
 */
#include "core/byte_image.h"

#include <gtest/gtest.h>

using namespace kestrovan;

namespace {

ByteImage bytes(std::initializer_list<int> list)
{
    std::vector<std::uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<std::uint8_t>(b));
    return ByteImage(v);
}

} // namespace

TEST(ByteImage, ReadersKeepTheirSignedness)
{
    // One-byte values are unsigned for all three readers. Two-byte values are signed only for
    // readDvbsNumber, so 0xFFCE reads as 65486 or as -50. Four-byte values are signed for all
    // three.
    struct Case {
        ByteImage image;
        int width;
        std::int32_t allCh, ant, dvbs;
    } cases[] = {
        {bytes({0xFF}), 1, 255, 255, 255},
        {bytes({0xFF, 0xFF}), 2, 65535, 65535, -1},
        {bytes({0xCE, 0xFF}), 2, 65486, 65486, -50},
        {bytes({0x00, 0x80}), 2, 32768, 32768, -32768},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF}), 4, -1, -1, -1},
        {bytes({0x00, 0x00, 0x00, 0x80}), 4, INT32_MIN, INT32_MIN, INT32_MIN},
        {bytes({0xB8, 0xDC, 0x53, 0x10}), 4, 273931448, 273931448, 273931448},
        {bytes({0xCE, 0xFF, 0xFF, 0xFF}), 4, -50, -50, -50},
        {bytes({0x00, 0x80, 0x00, 0x00}), 4, 32768, 32768, 32768},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(readAllChNumber(c.image, 0, c.width), c.allCh);
        EXPECT_EQ(readAntNumber(c.image, 0, c.width), c.ant);
        EXPECT_EQ(readDvbsNumber(c.image, 0, c.width), c.dvbs);
    }
}

TEST(ByteImage, WritesLittleEndianAndReadsBackTheSameBytes)
{
    struct Case {
        std::int64_t value;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {-50, {206, 255, 255, 255}},
        {0, {0, 0, 0, 0}},
        {300, {44, 1, 0, 0}},
        {273931448, {0xB8, 0xDC, 0x53, 0x10}},
    };
    // -50 is stored as 0xFFFFFFCE, low byte first, giving 206 255 255 255. Bytes 0 and 5, on
    // either side of the 4-byte write at offset 1, stay zero.
    for (const auto &c : cases) {
        ByteImage image(6);
        image.putNumber(1, c.value, 4);
        EXPECT_EQ(std::vector<std::uint8_t>(image.bytes().begin() + 1, image.bytes().begin() + 5), c.bytes);
        EXPECT_EQ(image.u8(0), 0);
        EXPECT_EQ(image.u8(5), 0);
        // A value read back and stored again gives the same bytes.
        const auto again = readAllChNumber(image, 1, 4);
        ByteImage copy = image;
        copy.putNumber(1, again, 4);
        EXPECT_EQ(copy, image);
    }
    // A one-byte writer stores only the low byte and leaves its neighbour.
    ByteImage image = bytes({0x34, 0x12});
    // Only 0xFF of 0x1FF is stored, and byte 1 keeps 0x12, so the u16 reads 0x12FF.
    image.putNumber(0, 0x1FF, 1);
    EXPECT_EQ(image.u16(0), 0x12FF);
}

TEST(ByteImage, NoAccessOutsideTheImage)
{
    ByteImage image(4);
    EXPECT_NO_THROW(image.u32(0));
    // A 4-byte read at offset 1 would need byte 4 of a 4-byte image. Offsets near SIZE_MAX, where
    // offset plus length would overflow, are refused too.
    EXPECT_THROW(image.u32(1), ImageRangeError);
    EXPECT_THROW(image.u8(4), ImageRangeError);
    EXPECT_THROW(image.put16(3, 1), ImageRangeError);
    EXPECT_THROW(image.view(2, 3), ImageRangeError);
    EXPECT_THROW(image.u8(SIZE_MAX), ImageRangeError);
    EXPECT_THROW(image.fill(SIZE_MAX - 1, 4, 0), ImageRangeError);
    EXPECT_EQ(image, ByteImage(4)); // nothing written by the refused calls
    EXPECT_TRUE(image.fits(4, 0));
    EXPECT_FALSE(image.fits(5, 0));
}

TEST(GetBetween, FindsTheTextBetweenMarkers)
{
    struct Case {
        const char *text, *start, *end, *result;
    } cases[] = {
        {"a=[x]", "[", "]", "x"},
        {"[]]", "[", "]", "NOK"}, // empty between the markers
        {"abc", "[", "]", "NOK"},
        {"a[bc", "[", "]", "NOK"},
        {"] before [x] and [y]", "[", "]", "x"},
        {"pos=\"192\" name", "pos=\"", "\"", "192"},
        {"[Ab]", "[a", "]", "NOK"}, // case counts
    };
    // The first start marker is matched with the first end marker after it, and case counts. "NOK"
    // comes back when either marker is missing or nothing lies between them.
    for (const auto &c : cases)
        EXPECT_EQ(getBetween(c.text, c.start, c.end), c.result) << c.text;
}
