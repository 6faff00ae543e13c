// What reading a satellites.xml would cost QXmlStreamReader, weighed before
// it reads: the text it reads, decoded from the file's bytes as it decodes
// them, and one pass over that text that measures each start tag and what
// the file's DOCTYPE has the reader add to the text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace kestrovan::satellites {

// The text QXmlStreamReader reads from these bytes: decoded by their byte
// order mark, else as UTF-16 or UTF-32 where the first '<' shows either,
// else as UTF-8; from the end of an XML declaration on, by the encoding it
// declares. Nothing for a file the reader refuses before its first tag:
// one of fewer than 4 bytes, one that declares an encoding Qt lacks, one
// holding bytes its encoding does not allow, or one of two byte order
// marks.
std::optional<QString> xmlReaderText(const QByteArray &file);

// A start tag runs on for no more characters than this (UTF-16 code units):
// the reader costs time with the square of a tag's attributes, and the
// longest tag of a real list is under 200.
inline constexpr qsizetype kLongestStartTag = 4 * 1024;

enum class XmlExcess {
    None,
    LongTag,         // a start tag runs on past kLongestStartTag characters
    Attributes,      // the start tags hold far more attributes, or namespaces in scope, than the length warrants
    Expansion,       // the entities and attribute lists of the DOCTYPE add more than a quarter of the text
    ParameterEntity, // the DOCTYPE refers to a parameter entity
};

struct XmlMeasure {
    XmlExcess excess = XmlExcess::None;
    qint64 line = 0; // where: the tag, reference or declaration, as the reader counts lines
};

// One pass over the text, in time with its length and the length of the
// DOCTYPE's declarations. Comments, processing instructions, CDATA, text
// and quoted values are passed over whatever their length.
XmlMeasure measureXml(QStringView text);

} // namespace kestrovan::satellites
