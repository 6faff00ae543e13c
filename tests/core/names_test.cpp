/*
 * Checks the single-byte name code both ways and the name fields of a ByteImage. Every byte value
 * decodes to one UTF-16 unit and encodes back unchanged. Characters with no byte become '?', and
 * UTF-8 text is decoded before it is encoded. Fields are read without zero bytes, and written cut
 * or zero-padded to their size.
 */
#include "core/byte_image.h"
#include "core/names.h"

#include <gtest/gtest.h>

using namespace kestrovan;

TEST(Names, EveryByteDecodesToOneCharacterAndBack)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const auto text = decodeName(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(encodeName(text), all);
    EXPECT_EQ(text[0x80], u'\u20AC');
    EXPECT_EQ(text[0x9F], u'\u0178');
    // Each of these five bytes decodes to the code unit of its own value, which keeps the round
    // trip above whole for them too.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text[static_cast<std::size_t>(undefined)], static_cast<char16_t>(undefined));
    EXPECT_EQ(text[0xE9], u'\u00E9');
}

TEST(Names, CharactersWithoutAByteBecomeQuestionMarks)
{
    EXPECT_EQ(encodeName(u"Caf\u00E9 \u20AC \u0416 \U0001F600!"), "Caf\xE9 \x80 ? ?!");
}

TEST(Names, Utf8SourcesDecodeFirst)
{
    const std::string utf8 = "T\xC3\xBCrk\xC3\xBC\xE2\x82\xAC \xD0\x96 \xFF";
    EXPECT_EQ(decodeUtf8(utf8), u"T\u00FCrk\u00FC\u20AC \u0416 \uFFFD");
    EXPECT_EQ(encodeName(decodeUtf8(utf8)), "T\xFCrk\xFC\x80 ? ?");
    EXPECT_EQ(toUtf8(decodeUtf8("\xF0\x9F\x98\x80 ok")), "\xF0\x9F\x98\x80 ok");
    // Truncated sequences do not read past the end.
    EXPECT_EQ(decodeUtf8("\xE2\x82"), u"\uFFFD\uFFFD");
}

TEST(Names, FieldsSkipZeroBytesAndAreCutToTheirSize)
{
    ByteImage image(12);
    image.putBytes(2, std::string("AB\0C", 4));
    EXPECT_EQ(nameFieldBytes(image, 2, 8, 8), "ABC");
    EXPECT_EQ(nameFieldBytes(image, 2, 8, 2), "AB");
    EXPECT_EQ(nameFieldBytes(image, 2, 8, 500), "ABC"); // a length beyond the field

    image.fill(0, 12, 0xEE);
    // putNameField returns the count of bytes it wrote: here the 4 the field holds of the 11-byte
    // name. The 0xEE bytes on either side of the field stay untouched.
    EXPECT_EQ(putNameField(image, 2, 4, "longer name"), 4u);
    EXPECT_EQ(image.view(0, 8), std::string_view("\xEE\xEElong\xEE\xEE"));
    putNameField(image, 2, 4, "ab");
    EXPECT_EQ(image.view(0, 8), std::string_view("\xEE\xEE" "ab\0\0\xEE\xEE", 8));
}
