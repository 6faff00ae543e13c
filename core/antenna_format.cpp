/*
 * Reads antenna_list.dat images. It detects the older 8-byte-header layout and rebuilds it in the
 * current one, parses the current layout into Settings, and maps a Record to the positions the
 * satellite page selects. parse reads the current offsets only, so an older image goes through
 * upgradeLayout first.
 */
#include "antenna_format.h"

#include "code_tables.h"

#include <algorithm>

namespace kestrovan::antenna {

bool isOldLayout(const ByteImage &image)
{
    return image.fits(4, 2) && image.u16(4) != 0;
}

bool upgradeLayout(ByteImage &image)
{
    if (!isOldLayout(image))
        return false;
    // Old offsets 0..3 stay, 4..7 (count and the word after it) move to
    // 28..31, the records from 8 move to 36; the rest of the header is zero
    // but for the flag bytes.
    const auto &old = image.bytes();
    std::vector<std::uint8_t> up(kUpgradedSize, 0);
    std::copy_n(old.begin(), 4, up.begin());
    std::copy_n(old.begin() + 4, std::min<std::size_t>(4, old.size() - 4), up.begin() + 28);
    // At most 32768 bytes (1024 records) are copied. A shorter source leaves the rest as zeros.
    if (old.size() > kOldHeaderSize)
        std::copy_n(old.begin() + kOldHeaderSize,
                    std::min(old.size() - kOldHeaderSize, kUpgradedSize - kHeaderSize),
                    up.begin() + kHeaderSize);
    // These bytes are set after the copies, so byte 30 ends as 1 whatever the old byte 6 held.
    up[16] = up[20] = up[24] = up[30] = 1;
    image = ByteImage(std::move(up));
    return true;
}

Record readRecord(const ByteImage &image, std::size_t b)
{
    if (!image.fits(b, kRecordSize))
        throw ImageRangeError("antenna record outside the image");
    Record r;
    r.netIndex = image.u16(b + rec::netIndex);
    r.nitSearch = image.u16(b + rec::nitSearch);
    r.tsel = image.u8(b + rec::tsel);
    r.lnbType = image.u16(b + rec::lnbType);
    r.lnbFreq = readAntNumber(image, b + rec::lnbFreq, 4);
    r.power = image.u8(b + rec::power);
    r.tone22k = image.u8(b + rec::tone22k);
    r.switch12v = image.u8(b + rec::switch12v);
    r.diseqc = image.u8(b + rec::diseqc);
    r.motor = image.u16(b + rec::motor);
    r.motorPos = image.u16(b + rec::motorPos);
    r.paramA = readAntNumber(image, b + rec::paramA, 4);
    r.paramB = image.u8(b + rec::paramB);
    r.paramC = image.u8(b + rec::paramC);
    return r;
}

Settings parse(const ByteImage &image)
{
    Settings s;
    if (!image.fits(0, kHeaderSize)) {
        s.problem = "the file is shorter than its 36-byte header";
        return s;
    }
    s.longitude = image.u16(0);
    s.latitude = image.u16(2);
    s.storedCount = image.u16(kCountOffset);
    std::size_t n = s.storedCount;
    // A count of 300 reads 256 records. If the file then ends early, the record message replaces
    // this one.
    if (n > kMaxRecords) {
        n = kMaxRecords;
        s.problem = "the header announces " + std::to_string(s.storedCount)
                  + " antenna records; only the first 256 are read";
    }
    s.records.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = kHeaderSize + kRecordSize * i;
        if (!image.fits(b, kRecordSize)) {
            s.problem = "antenna record " + std::to_string(i + 1) + " runs past the end of the file";
            break;
        }
        s.records.push_back(readRecord(image, b));
    }
    return s;
}

namespace {

// Only the table size N matters: a code in 0..N-1 is its own position, and anything else gives -1.
template <std::size_t N>
int pick(const std::array<std::string_view, N> &, long long code)
{
    return code >= 0 && code < static_cast<long long>(N) ? static_cast<int>(code) : -1;
}

} // namespace

Display display(const Record &r)
{
    Display d;
    d.nitSearch = pick(codes::kOnOff, r.nitSearch);
    d.lnbType = pick(codes::kLnbType, static_cast<long long>(r.lnbType) - 1);
    d.power = pick(codes::kOnOff, r.power);
    d.tone22k = pick(codes::kOnOff, r.tone22k);
    d.switch12v = pick(codes::kSwitch12V, r.switch12v);
    if (r.motor < 3) {
        d.motor = pick(codes::kMotor, r.motor);
        // "Combination" is shown only, never stored as such.
        d.diseqc = r.diseqc < codes::kDiseqcCombination ? r.diseqc : -1;
        d.switchesEnabled = false;
        return d;
    }
    // Motor 32 and above sets order 1 and subtracts 32, so 33 gives order 1 and motor 1. Values
    // 16..18 set order 0 and subtract 16. Other values keep order -1.
    d.switchesEnabled = true;
    d.diseqc = codes::kDiseqcCombination;
    int m = r.motor;
    if (r.motor >= 32) {
        d.order = 1;
        m = r.motor - 32;
    } else if (r.motor >= 16 && r.motor < 19) {
        d.order = 0;
        m = r.motor - 16;
    }
    d.motor = pick(codes::kMotor, m);
    // The high nibble is the committed switch and the low nibble the uncommitted one: 35 splits
    // into 2 and 3.
    d.committed = pick(codes::kCommittedSwitch, r.diseqc / 16);
    d.uncommitted = pick(codes::kUncommittedSwitch, r.diseqc % 16);
    return d;
}

} // namespace kestrovan::antenna
