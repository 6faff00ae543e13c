// What a plain QXmlStreamReader read of a whole satellites.xml gives: the
// satellites, transponders, values and names, the skipped elements and the
// root, or a refusal. The yardstick the reader's results are held to.
#pragma once

#include "satellites/satellites_xml.h"

#include <QByteArray>

#include <string>

namespace kestrovan::satellites::test {

XmlSatellites readWithQt(const QByteArray &file);

// What differs between two readings of a file, one line each; empty when
// they give the same (two refusals give the same, whatever their words).
std::string differences(const XmlSatellites &read, const XmlSatellites &yardstick);

} // namespace kestrovan::satellites::test
