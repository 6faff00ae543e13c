/*
 * Turns the dialog's typed texts into record numbers and writes them into a service record of the
 * image. convert runs a Converter over each field in turn. The Converter range-checks every value,
 * keeps only the first problem and returns 0 for a failing field, so a pass always finishes.
 * checkServiceValues and writeServiceRecord therefore apply the same checks, and
 * writeServiceRecord writes nothing when one fails. sourceOf classifies a satellite name, and
 * withFlag and setServiceFlag edit the seven-bit flag byte.
 */
#include "service_record.h"

#include "core/allch_format.h"
#include "core/names.h"

#include <algorithm>

namespace kestrovan::services {

namespace {

// Far beyond every field's range, so that a long run of digits still reads
// as too large instead of wrapping.
constexpr std::int64_t kSaturated = 1'000'000'000'000'000LL;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::int64_t saturated(const LeadingNumber &n, Rounding rounding)
{
    // When toWhole yields no value, the sign picks plus or minus kSaturated, which every range
    // check refuses.
    return toWhole(n, 0, rounding).value_or(n.negative ? -kSaturated : kSaturated);
}

} // namespace

TypedNumber TypedNumber::read(std::string_view text)
{
    TypedNumber n;
    n.number = readLeadingNumber(text);
    n.found = n.number.found;
    return n;
}

std::int64_t TypedNumber::floor() const
{
    return saturated(number, Rounding::Floor);
}

std::int64_t TypedNumber::nearest() const
{
    return saturated(number, Rounding::HalfEven);
}

std::string fieldCaption(ServiceField field, bool ip)
{
    switch (field) {
    case ServiceField::Name: return "Service";
    case ServiceField::Satellite: return "Satelitte :";
    case ServiceField::Frequency: return ip ? "IP Adress :" : "Freqfency :";
    case ServiceField::IpAddress: return "IP Adress :";
    case ServiceField::Type: return "type";
    case ServiceField::Tid: return ip ? "PORT" : "TID";
    case ServiceField::Nid: return "NID";
    case ServiceField::Sid: return "SID";
    case ServiceField::Pol: return "Polariz";
    case ServiceField::Pmt: return "pmt_pid";
    case ServiceField::Pcr: return "pcr_pid";
    case ServiceField::VideoTag: return "video_tag";
    case ServiceField::Vpid: return "video_pid";
    case ServiceField::AudioTag: return "audio_tag";
    case ServiceField::Apid: return "audio_pid";
    case ServiceField::Txt: return "TXT.PID";
    case ServiceField::Flags: return "HD Flag";
    }
    return {};
}

Source sourceOf(std::string_view name)
{
    if (name == "DVB-Terrestrial")
        return Source::Terrestrial;
    if (name == "DVB-Cable" || name == "DVB-Cable German")
        return Source::Cable;
    // A name shorter than ten characters comes back whole from substr and cannot equal the prefix.
    if (name.substr(0, 10) == "IP_CHANNEL")
        return Source::Ip;
    // Every name not matched above counts as a satellite, an empty one included.
    return Source::Satellite;
}

namespace {

// The numbers of a ServiceValues as they go into the record.
struct RecordNumbers {
    // Empty when the dialog gave no satellite text, so the record's own byte stays.
    std::optional<std::uint8_t> satellite;
    std::uint32_t frequency = 0;
    std::uint16_t tid = 0, nid = 0, sid = 0, pmt = 0, pcr = 0, videoTag = 0, vpid = 0, audioTag = 0, apid = 0,
                  txt = 0;
};

class Converter {
public:
    explicit Converter(bool ip) : ip_(ip) {}

    // Holds the first field that failed; later failures leave it as it is.
    std::optional<FieldProblem> problem;

    std::uint16_t u16(ServiceField field, const std::string &text)
    {
        // The number is floored and then checked, so "12.7" gives 12 while "70000" and "-1" both
        // refuse the field.
        return static_cast<std::uint16_t>(ranged(field, TypedNumber::read(text).floor(), 0, 65535));
    }
    // A PID the list shows empty when it is 65535 ("none").
    std::uint16_t pid(ServiceField field, const std::string &text)
    {
        // Empty or all-blank text means no PID (65535); any other text takes the usual 0 to 65535
        // check.
        if (std::all_of(text.begin(), text.end(), isBlank))
            return 65535;
        return u16(field, text);
    }
    // Four bytes; the whole negative number the list shows for a value of
    // 2^31 or more stands for that value. A fraction is dropped as in every
    // other field, so a negative one (-0.5 is -1 then) lies outside the field.
    std::uint32_t u32(ServiceField field, const std::string &text)
    {
        const auto typed = TypedNumber::read(text);
        // Only a whole number may be negative: "-1" writes 4294967295, and "-2147483648" writes
        // 2147483648.
        const std::int64_t low = typed.number.isWhole() ? -2147483648LL : 0;
        const auto v = ranged(field, typed.floor(), low, 4294967295LL);
        return static_cast<std::uint32_t>(v < 0 ? v + 4294967296LL : v);
    }
    std::uint8_t byte(ServiceField field, std::int64_t value)
    {
        return static_cast<std::uint8_t>(ranged(field, value, 0, 255));
    }

private:
    std::int64_t ranged(ServiceField field, std::int64_t value, std::int64_t low, std::int64_t high)
    {
        if (value >= low && value <= high)
            return value;
        if (!problem) {
            std::string caption = fieldCaption(field, ip_);
            // The caption loses a trailing " :", and the lower bound shown in the message never
            // goes below 0.
            if (caption.size() > 2 && caption.ends_with(" :"))
                caption.resize(caption.size() - 2);
            problem = FieldProblem{field, "The number in \"" + caption + "\" does not fit the field: enter a number from "
                                              + std::to_string(std::max<std::int64_t>(low, 0)) + " to "
                                              + std::to_string(high) + "."};
        }
        // Returns 0 so the remaining fields still convert; the caller sees the problem and writes
        // nothing.
        return 0;
    }

    bool ip_;
};

std::optional<FieldProblem> convert(const ServiceValues &v, RecordNumbers &out)
{
    Converter c(isIpService(v.satelliteName));
    // nearest rounds ties to even, so "12.5" gives 12 and "13.5" gives 14; the result must then
    // lie in 0 to 255.
    if (v.satellite)
        out.satellite = c.byte(ServiceField::Satellite, TypedNumber::read(*v.satellite).nearest());
    if (v.ipOctets) {
        std::uint32_t address = 0;
        // Octets are taken from index 3 down and shifted in, so index 0 lands in the low byte.
        // "192", "168", "0", "10" rebuild 0x0A00A8C0, the value shownValues split, and an octet
        // outside 0 to 255 refuses IpAddress.
        for (int i = 3; i >= 0; --i)
            address = address << 8
                    | c.byte(ServiceField::IpAddress, TypedNumber::read((*v.ipOctets)[static_cast<std::size_t>(i)]).floor());
        out.frequency = address;
    } else {
        out.frequency = c.u32(ServiceField::Frequency, v.frequency);
    }
    out.tid = c.u16(ServiceField::Tid, v.tid);
    out.nid = c.u16(ServiceField::Nid, v.nid);
    out.sid = c.u16(ServiceField::Sid, v.sid);
    out.pmt = c.u16(ServiceField::Pmt, v.pmt);
    out.pcr = c.u16(ServiceField::Pcr, v.pcr);
    out.videoTag = c.u16(ServiceField::VideoTag, v.videoTag);
    // Only the video and teletext PIDs take blank text as 65535; a blank audio PID reads as 0.
    out.vpid = c.pid(ServiceField::Vpid, v.vpid);
    out.audioTag = c.u16(ServiceField::AudioTag, v.audioTag);
    out.apid = c.u16(ServiceField::Apid, v.apid);
    out.txt = c.pid(ServiceField::Txt, v.txt);
    // Every field converts even after a problem, but only the first problem is reported.
    return c.problem;
}

} // namespace

std::optional<FieldProblem> checkServiceValues(const ServiceValues &values)
{
    // Conversion runs into a discarded buffer, so the check and the write apply the same rules.
    RecordNumbers unused;
    return convert(values, unused);
}

std::optional<FieldProblem> writeServiceRecord(ByteImage &allCh, std::size_t l, const ServiceValues &values)
{
    namespace rec = allch::rec;
    RecordNumbers n;
    if (auto problem = convert(values, n))
        return problem;
    // Values are checked before the range, so a bad value refuses even where the record offset
    // would throw.
    if (!allCh.fits(l, allch::kServiceRecordSize))
        throw ImageRangeError("service record outside the image");

    const auto length = putNameField(allCh, l + rec::name, allch::kServiceNameSize, encodeName(values.name));
    // putNameField's returned length becomes the name length word.
    allCh.put16(l + rec::nameLength, static_cast<std::uint16_t>(length));
    // A negative flags value writes 0; otherwise only bits 0 to 6 are written.
    allCh.put8(l + rec::flags, static_cast<std::uint8_t>(values.flags < 0 ? 0 : values.flags & 0x7F));
    if (n.satellite)
        allCh.put8(l + rec::satellite, *n.satellite);
    allCh.put32(l + rec::frequency, n.frequency);
    // The record shows TV only when the low byte is 1. For example, choosing Radio (1) on a TV
    // record from "DVB-Cable" writes 11<<8|2 = 0x0B02, while choosing TV again writes nothing.
    const int shownType = (allCh.u8(l + rec::typeWord) == 1) ? 0 : 1;
    if ((values.type == 0 || values.type == 1) && values.type != shownType)
        allCh.put16(l + rec::typeWord, static_cast<std::uint16_t>(
                                           static_cast<int>(sourceOf(values.satelliteName)) << 8 | (values.type + 1)));
    allCh.put16(l + rec::tid, n.tid);
    allCh.put16(l + rec::nid, n.nid);
    allCh.put16(l + rec::sid, n.sid);
    // A polarisation of -1 leaves the record's byte untouched.
    if (values.pol == 0 || values.pol == 1)
        allCh.put8(l + rec::pol, static_cast<std::uint8_t>(values.pol));
    allCh.put16(l + rec::pmt, n.pmt);
    allCh.put16(l + rec::pcr, n.pcr);
    allCh.put16(l + rec::vpid, n.vpid);
    allCh.put16(l + rec::apid, n.apid);
    allCh.put16(l + rec::txt, n.txt);
    allCh.put16(l + rec::videoTag, n.videoTag);
    allCh.put16(l + rec::audioTag, n.audioTag);
    return std::nullopt;
}

std::uint8_t withFlag(std::uint16_t flags, int bit, bool on)
{
    // For example, flags 0x0185 with bit 0x02 set gives 0x07, and with bit 0x04 cleared gives
    // 0x01. A bit of 0x80 or above is masked away.
    const int seven = flags & 0x7F;
    return static_cast<std::uint8_t>((on ? seven | bit : seven & ~bit) & 0x7F);
}

void setServiceFlag(ByteImage &allCh, std::size_t recordOffset, int bit, bool on)
{
    const auto at = recordOffset + allch::rec::flags;
    allCh.put8(at, withFlag(allCh.u8(at), bit, on));
}

} // namespace kestrovan::services
