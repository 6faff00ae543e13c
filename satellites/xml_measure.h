// What reading a satellites.xml would cost QXmlStreamReader, weighed before
// it reads, in one pass over what it reads: each start tag, and what the
// file's DOCTYPE has the reader add to the text.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrovan::satellites {

// A start tag runs on for no more units than this: bytes of a file in
// UTF-8, UTF-16 code units of one in any other encoding. The reader costs
// time with the square of a tag's attributes, and the longest tag of a
// real list is under 200 bytes.
inline constexpr qsizetype kLongestStartTag = 4 * 1024;

enum class XmlExcess {
    None,
    LongTag,         // a start tag runs on past kLongestStartTag characters
    Attributes,      // the start tags hold far more attributes, or namespaces in scope, than the length warrants
    Expansion,       // the entities and attribute lists of the DOCTYPE add more than a quarter of the text
    ParameterEntity, // the DOCTYPE refers to a parameter entity
    NestedEntities,  // its entities refer to one another more than kDeepestEntities deep
};

// Entities refer to one another no deeper than this: the reader follows a
// chain of any depth, and no real list declares an entity at all.
inline constexpr int kDeepestEntities = 64;

struct XmlMeasure {
    XmlExcess excess = XmlExcess::None;
    qint64 line = 0; // where: the tag, reference or declaration, as the reader counts lines
};

// Measures a file as QXmlStreamReader reads it, in one pass in time with
// its length and the length of its DOCTYPE's declarations; comments,
// processing instructions, CDATA, text and quoted values are passed over
// whatever their length. The reader is then to read the bytes themselves
// where it reads them in UTF-8 throughout, or where it refuses the file
// before its first tag (one shorter than 4 bytes, one declaring an
// encoding Qt lacks or holding bytes its encoding does not allow, one of
// two byte order marks). Otherwise `text` is set to what it is to read
// instead: the file decoded as it decodes it, by byte order mark, by a
// first '<' in UTF-16 or UTF-32, or by the encoding the XML declaration
// names, so that the pass and the reader go over the same characters.
XmlMeasure measureXmlFile(const QByteArray &file, std::optional<QString> *text);

} // namespace kestrovan::satellites
