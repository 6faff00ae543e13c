// Single-byte text of the receiver files and the INI files.
//
// Names are Windows-1252 with every byte mapped to one character and back:
// the five bytes that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to U+0081 and so on, so a name that is not edited goes back to
// the file byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrovan {

class ByteImage;

// Bytes -> text, one character per byte.
std::u16string decodeName(std::string_view bytes);
// Text -> bytes; a character without a byte becomes '?'.
std::string encodeName(std::u16string_view text);
// UTF-8 (satellites.xml, lamedb) -> text; malformed sequences become U+FFFD,
// which encodeName later turns into '?'.
std::u16string decodeUtf8(std::string_view utf8);
// Text -> UTF-8, for logs and terminals.
std::string toUtf8(std::u16string_view text);

// The bytes of a name field as the loaders read it: the non-zero bytes among
// the first `length` bytes of the field (all of it when length is larger).
std::string nameFieldBytes(const ByteImage &image, std::size_t offset, std::size_t fieldSize,
                           std::size_t length);
// Stores a name in a zero-filled field, cut to the field's size. Returns the
// number of bytes stored.
std::size_t putNameField(ByteImage &image, std::size_t offset, std::size_t fieldSize,
                         std::string_view bytes);

} // namespace kestrovan
