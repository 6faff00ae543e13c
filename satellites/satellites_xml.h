// satellites.xml, the satellite list of Enigma receivers: read with expat
// (attributes by name in any order, entities decoded, comments and other
// attributes passed over, the text decoded as the file declares it) into
// satellites and transponders, then taken into the two images either whole
// or as a user typing into the satellite page's fields would.
#pragma once

#include "core/document.h"
#include "import_images.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan::satellites {

// A transponder element's values as satellites.xml gives them, before they
// are mapped to the receiver's codes; a missing or unreadable attribute is 0.
struct XmlTransponder {
    std::int64_t frequency = 0;
    std::int64_t symbolRate = 0;
    std::int64_t polarization = 0;
    std::int64_t fec = 0;
    std::int64_t system = 0;
    std::int64_t modulation = 0;
    std::int64_t pilot = 0;
};

struct XmlSatellite {
    std::string name; // single-byte text, cut to 64 bytes
    std::int32_t position = 0; // tenths of a degree as the file gives it
    std::vector<XmlTransponder> transponders; // the first 255
    std::size_t leftOut = 0; // the transponders after the 255th
};

struct XmlSatellites {
    std::vector<XmlSatellite> satellites; // the first 255
    // The satellites after the 255th, counted, not kept: no import takes
    // more than 255, and each refuses a file of more, saying how many.
    std::size_t notKept = 0;
    std::size_t satelliteCount() const { return satellites.size() + notKept; }
    // Why the file could not be read; nothing of it counts then.
    std::string error;
    // Satellite elements that are no satellite, skipped: those without a
    // position, and all of a file whose root element is not "satellites".
    int withoutPosition = 0;
    int outsideList = 0;
    std::string root; // the root element's name
};

// Reads the first 255 satellite elements of a whole file with the first
// 255 transponders of each, and counts the rest: what a plain
// QXmlStreamReader read of the file gives, elements matched by their name
// without a prefix and attributes by their unprefixed name, in a time and
// room that grow with the file, never with what its DOCTYPE multiplies. Names
// are read as written, without namespaces, so that a namespace's name costs
// nothing however long it is: no prefix is looked up, and a file that
// breaks only the rules of namespaces (a prefix not declared or declared
// empty, the prefixes xml and xmlns bound otherwise, two attributes of one
// name in one namespace, a name of two colons) is read where the plain read
// refuses it.
// Frequencies are taken with their fraction dropped and symbol rates
// rounded, as the transponder fields take a typed one. A file is refused
// whole where it is no well-formed XML 1.0 (in expat's words, with the line
// and column), where its encoding cannot be read (xml_source.h), and where
// it passes a bound no list comes near: elements nested more than 64 deep,
// tags and attribute lists that name more than 1000 elements together (a
// list names three), a DOCTYPE of more than 1000 entities or of one that
// expands past the 4096 characters the Qt reader allows a reference,
// entities that add more than a fifth of the text again past 1 MiB, a
// DOCTYPE of more than 50,000 attributes or of 1000 of a type other than
// CDATA, attributes declared that the parser goes over (at each tag of
// their element, again at each attribute of the tag declared of another
// type whose value it normalizes, and at each default or ID declared after
// them) more than 8 million times, or once for each byte of a larger file,
// defaults of the DOCTYPE that add more than a million attributes to the
// tags or give the satellites and transponders more than 32 MiB of values,
// or a parser holding more than 20 MiB of memory, or more than twice the
// text it was given and 1 MiB where that is more (the text counted in the
// UTF-8 it holds it in, whatever the file's encoding; a comment or value
// of any length takes it that text twice at most, the names of hundreds of
// thousands of attributes more).
// Attribute names are compared no further than the names the reader looks
// for.
XmlSatellites readSatellitesXml(const QByteArray &file);

// The one message an import of the file ends with: each satellite whose
// transponders after the 255th were left out, with how many, and the
// elements that were skipped as no satellite. Empty when nothing was left
// out.
std::string importNotes(const XmlSatellites &xml);

// The direct import's mappings: polarisation 2 (circular left) is stored as
// horizontal and 3 (right) as vertical, anything above as horizontal; a
// pilot above 0 as on; modulation 0 (auto) as QPSK; every other value as
// the file gives it.
ImportTransponder mapTransponder(const XmlTransponder &t);
std::vector<ImportSatellite> directImport(const XmlSatellites &xml);

// "Import from satellites.xml": both images replaced by the file's
// satellites. Refused whole, changing nothing, when the file holds no
// satellite or more than 255.
EditResult importSatellitesXml(SatelliteImages images, const XmlSatellites &xml);

// The import through the edit fields: each satellite is added as "Add Sat"
// adds what the page's fields hold, each transponder as "Add TP", after the
// satellites already loaded (nothing happens while none is). Values are
// mapped as the direct import maps them; a transponder with a FEC, system or
// modulation no option list holds is skipped and counted. The import is
// refused whole, changing nothing, when the file holds no satellite, when
// its satellites and those loaded would be more than 255, or when the
// editors refuse a record of it.
struct FieldImportReport {
    int satellites = 0;
    int transponders = 0;
    int skipped = 0;
};
EditResult importThroughFields(SatelliteImages images, const XmlSatellites &xml, FieldImportReport *report);

} // namespace kestrovan::satellites
