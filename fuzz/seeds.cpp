// Writes seed inputs for the fuzz targets: the binary files from the test
// fixtures, small made-up imported text files, and shapes of satellites.xml
// crafted against its reader.
#include "core/allch_format.h"
#include "tests/fixtures/fixture.h"
#include "tests/satellites/satellites_xml_testing.h"

#include <filesystem>
#include <fstream>

using namespace kestrovan;

namespace {

void write(const std::filesystem::path &path, const char *data, std::size_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(data, static_cast<std::streamsize>(size));
}

void write(const std::filesystem::path &path, const ByteImage &image)
{
    write(path, reinterpret_cast<const char *>(image.data()), image.size());
}

void write(const std::filesystem::path &path, const std::string &text)
{
    write(path, text.data(), text.size());
}

// ASCII text in UTF-16 LE after a byte order mark.
std::string utf16(const std::string &ascii)
{
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path out = argv[1];
    auto set = fixture::small();
    write(out / "dvbs" / "small", fixture::buildDvbs(set));
    write(out / "antenna" / "small", fixture::buildAntenna(set));
    set.oldAntennaLayout = true;
    write(out / "antenna" / "old", fixture::buildAntenna(set));
    set.version = 7;
    // The all_channel.dat target reads the version and the counts, a tile
    // for the fixed tables' records (here the set's first order-list
    // entries), then the stream.
    const auto image = fixture::buildAllChannel(set);
    std::string seed(71, '\0');
    seed[0] = 7;
    seed[1] = 4; // providers
    seed[7] = 2; // bouquets
    seed[9] = 5; // all services
    seed[13] = 4; // TV
    seed[17] = 1; // radio
    seed[21] = 2; // items of bouquet 1
    seed[22] = 1; // items of bouquet 2
    seed.append(reinterpret_cast<const char *>(image.data()) + allch::kAllRefList, 240);
    seed.append(reinterpret_cast<const char *>(image.data()) + allch::kSatelliteStream,
                image.size() - allch::kSatelliteStream);
    write(out / "allch" / "small", seed.data(), seed.size());

    const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n"
                           + fixture::satelliteElements(3, 4) + "</satellites>\n";
    write(out / "satellites_xml" / "small", list);
    write(out / "satellites_xml" / "utf16", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<satellites>\n"
                                                  + fixture::satelliteElements(2, 2) + "</satellites>\n"));
    write(out / "satellites_xml" / "declared",
          std::string("<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"no\"?>\n"
                      "<!DOCTYPE satellites [\n<!ENTITY H \"0\"><!ENTITY name \"Caf\xE9 &#8364;\">\n"
                      "<!ENTITY % more '<!ENTITY V \"1\">'>%more;\n"
                      "<!ATTLIST transponder system CDATA \"1\" modulation CDATA #IMPLIED>\n]>\n"
                      "<satellites xmlns=\"urn:list\" xmlns:k=\"urn:k\">\n<!-- a comment -->\n"
                      "<k:sat name=\"&name; &amp; more\" flags=\"1\" position=\"-50\">"
                      "<transponder frequency=\"11000000\" symbol_rate=\"27500000\" polarization=\"&H;\" "
                      "fec_inner=\"3\"/><![CDATA[<sat/>]]><transponder k:pilot=\"1\" frequency=\"12000000\" "
                      "polarization=\"&V;\"/></k:sat>\n<sat name=\"No position\"/>\n</satellites>\n"));
    // A byte no text in Shift_JIS ends the first part of the file decoded.
    write(out / "satellites_xml" / "undecodable", fixture::satellitesXmlUndecodableAt("Shift_JIS", "", 64 * 1024));
    // An entity of 202,500 '&' and one ';', made through parameter entities.
    write(out / "satellites_xml" / "ampersands",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE satellites [\n" + satellites::test::entityOfAmpersands(202500)
              + "]>\n<satellites><sat name=\"A\" position=\"1\"/></satellites>\n");
    write(out / "kingofsat" / "page", std::string("[SATTYPE]\r\n1=0192\r\n2=Astra 1KR/1L/1M/1N\r\n\r\n[DVB]\r\n"
                                                  "0=4\r\n1=10714,H,22000,56,DVB-S\r\n2=10729,V,22000,23,DVB-S2,8PSK\r\n"
                                                  "3=10744,H,22000,56\r\n4=11954,V,27500,34,DVB-S2,QPSK\r\n"));
    write(out / "lamedb" / "small", std::string("eDVB services /4/\ntransponders\n00c00000:0437:0001\n"
                                                "\ts 11953000:27500000:0:3:192:2:0\n/\n00c00000:0441:0001\n"
                                                "\ts 12051000:27500000:1:3:192:2:0:1:2:0:2\n/\nend\nservices\n"
                                                "0d66:00c00000:0437:0001:1:0\nDas Erste HD\np:ARD,c:0000ff\n"
                                                "0d67:00c00000:0437:0001:1:0\n\np:ZDF\nend\n"));
    return 0;
}
