// One service record edited in place: the values of the service properties
// dialog written back into the record, and the ServiceFlags bits.
//
// Numbers arrive as typed text and are read by their leading number. A
// number that does not fit its field refuses the whole write with a message
// that names the field; nothing is written then, never the low bytes of a
// larger number.
#pragma once

#include "core/byte_image.h"
#include "core/typed_number.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovan::services {

// A typed text's number, read as every typed number is
// (core/typed_number.h).
struct TypedNumber {
    bool found = false; // false: the text holds no number (it counts as 0)
    LeadingNumber number;

    static TypedNumber read(std::string_view text);
    // Rounded toward minus infinity: 11778.9 gives 11778, -0.5 gives -1.
    // Far beyond 2^32 it stays far beyond, never wrapping.
    std::int64_t floor() const;
    // Rounded to the nearest whole number, ties to the even one.
    std::int64_t nearest() const;
};

// The fields of the dialog that carry a number or a choice, named by their
// captions in refusals.
enum class ServiceField {
    Name, Satellite, Frequency, IpAddress, Type, Tid, Nid, Sid, Pol, Pmt, Pcr, VideoTag, Vpid, AudioTag, Apid,
    Txt, Flags,
};

// The caption a field shows: "Freqfency :" and "TID" read "IP Adress :" and
// "PORT" for an IP service.
std::string fieldCaption(ServiceField field, bool ipService);

// The source of a service by the name of its satellite, as the high byte of
// its type word.
enum class Source : std::uint8_t { Satellite = 1, Terrestrial = 2, Ip = 4, Cable = 11 };
// "DVB-Terrestrial", "DVB-Cable", "DVB-Cable German" (exactly, case-sensitive),
// a name that begins with "IP_CHANNEL", or any other satellite.
Source sourceOf(std::string_view satelliteName);
inline bool isIpService(std::string_view satelliteName) { return sourceOf(satelliteName) == Source::Ip; }

// What the service properties dialog hands back: the texts of its fields
// and the choices of its lists and boxes.
struct ServiceValues {
    std::u16string name; // cut to the 96-byte field; characters without a byte become '?'
    // The service's Satellite column as it read when the dialog opened: its
    // source makes the high byte of a new type word.
    std::string satelliteName;
    // The satellite number, 0 to 255, of which one byte is written; none:
    // the record keeps its own (the dialog shows it and cannot change it).
    std::optional<std::string> satellite;
    std::string frequency;
    // For an IP service: the address octets, least significant first; they
    // make the frequency value, and `frequency` is not read.
    std::optional<std::array<std::string, 4>> ipOctets;
    int type = -1; // 0 "TV", 1 "Radio"; -1 no choice
    std::string tid;
    std::string nid;
    std::string sid;
    int pol = -1; // 0 "H", 1 "V"; -1 no choice
    std::string pmt;
    std::string pcr;
    std::string videoTag;
    std::string vpid; // empty: 65535, none
    std::string audioTag;
    std::string apid;
    std::string txt; // empty: 65535, none
    int flags = 0; // the ServiceFlags the dialog's boxes compose; bits 0..6 count
};

struct FieldProblem {
    ServiceField field;
    std::string message;
};

// The first field whose number does not fit, or nothing when all do.
std::optional<FieldProblem> checkServiceValues(const ServiceValues &values);

// Writes the values into the ServiceRecord at `recordOffset`: the name with its
// zero fill and length, the low byte of a satellite number, the frequency,
// TID, NID, SID, PMT, PCR, the tags, the PIDs and the ServiceFlags byte. The
// type word is written only when the choice differs from the type the record
// shows ("TV" for low byte 1, "Radio" otherwise): the source of the
// satellite name in the high byte, the choice + 1 in the low byte. The low
// byte of the polarisation is written when a choice was made. Every other
// byte stays. Returns the problem, with nothing written, when a number does
// not fit.
std::optional<FieldProblem> writeServiceRecord(ByteImage &allCh, std::size_t recordOffset, const ServiceValues &values);

// The ServiceFlags byte rebuilt from bits 0..6 of `flags`, with `bit` set or
// cleared; bit 7 and the high byte are dropped.
std::uint8_t withFlag(std::uint16_t flags, int bit, bool on);
// Sets or clears one bit of the record's ServiceFlags byte (+184), rebuilt
// from its bits 0..6; the byte at +185 keeps its value.
void setServiceFlag(ByteImage &allCh, std::size_t recordOffset, int bit, bool on);

} // namespace kestrovan::services
