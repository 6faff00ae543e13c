// What the satellites.xml tests and benchmarks share: the yardstick the
// reader's results are held to, and made-up text.
#pragma once

#include "satellites/satellites_xml.h"

#include <QByteArray>

#include <string>

namespace kestrovan::satellites::test {

// What a plain QXmlStreamReader read of a whole satellites.xml gives: the
// satellites, transponders, values and names (the first 255 satellites
// kept, the rest counted), the skipped elements and the root, or a refusal.
XmlSatellites readWithQt(const QByteArray &file);

// What differs between two readings of a file, one line each; empty when
// they give the same (two refusals give the same, whatever their words).
std::string differences(const XmlSatellites &read, const XmlSatellites &yardstick);

// A text n times over.
std::string repeated(int n, const std::string &text);
// `before`, a number and `after`, for each number from 0 to n - 1.
std::string numbered(int n, const std::string &before, const std::string &after);
// The satellite elements of the largest list (fixture::satelliteElements of
// 254 satellites of 255 transponders), each polarisation a reference to the
// entity H (0) or V (1).
std::string largestElementsWithReferences();
// Declarations of the namespaces q0 to q(n - 1), each bound to a name of its
// own.
std::string namespaces(int n);
// Declarations of the entity "x" of that many '&' and one ';', made up
// through parameter entities: the first holds thirty "&#38;", which read as
// '&' where it is referred to, each further one refers fifteen times to the
// one before, and a last one declares "x" of references to them (600 bytes
// for 200,000 '&').
std::string entityOfAmpersands(int ampersands);
// An attribute list for the transponders of the 18 attributes lists give
// them, every one of a type other than CDATA, or the first nine as
// enumerations and the rest CDATA; a few with defaults. And one of the
// satellites' three.
std::string transponderAttributeList(bool everyOneTyped);

} // namespace kestrovan::satellites::test
