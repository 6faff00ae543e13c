// A small set for the service edits: services of every source, one with
// codes outside the dialog's lists, and references to one service in two
// bouquets (twice in the first), the all-TV order and the all-services list.
#pragma once

#include "core/settings_set.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

namespace kestrovan::test {

namespace fx = kestrovan::fixture;

// Service numbers in stream order.
enum EditService { kDas = 0, kOdd = 1, kRadio = 2, kCable = 3, kIp = 4 };

inline fx::Set editSet()
{
    fx::Set set;
    set.noiseSeed = 4242;
    set.providers = {"", "ARD"};
    fx::Service das;
    das.name = "Das Erste HD";
    das.provider = 1;
    das.sid = 10301;
    das.tid = 1101;
    das.nid = 1;
    das.flags = 0x0141; // HD and valid, and a byte at +185
    fx::Service odd = das;
    odd.name = "Odd";
    odd.type = 3; // neither TV nor radio
    odd.source = 5;
    odd.pol = 2;
    odd.videoTag = 28;
    odd.audioTag = 99;
    odd.flags = 0x82; // bit 7 and lock
    odd.satellite = 300; // no satellite has this number
    fx::Service radio = das;
    radio.name = "Bayern 3";
    radio.type = 2;
    radio.flags = 1;
    radio.txt = 577;
    fx::Transponder t1;
    t1.frequency = 11836000;
    t1.tid = 1101;
    t1.services = {das, odd};
    fx::Transponder t2;
    t2.frequency = 12603000;
    t2.pol = 1;
    t2.services = {radio};
    fx::Satellite astra;
    astra.name = "Astra 19.2E";
    astra.transponders = {t1, t2};

    fx::Service kabel = das;
    kabel.name = "Kabel Eins";
    kabel.source = 11;
    kabel.flags = 1;
    fx::Transponder c1;
    c1.frequency = 346000;
    c1.services = {kabel};
    fx::Satellite cable;
    cable.name = "DVB-Cable German";
    cable.position = 0;
    cable.transponders = {c1};

    fx::Service stream = das;
    stream.name = "Stream";
    stream.source = 4;
    stream.frequency = 0x8403020A; // 10.2.3.132
    stream.flags = 1;
    fx::Transponder i1;
    i1.services = {stream};
    fx::Satellite ip;
    ip.name = "IP_CHANNEL";
    ip.position = 0;
    ip.transponders = {i1};

    set.satellites = {astra, cable, ip};
    // Stream order: Das, Odd, Bayern 3, Kabel Eins, Stream.
    set.tvOrder = {3, 0, 1, 4};
    set.radioOrder = {2};
    set.bouquets = {{"Favourites", {4, 0, 3, 0}}, {"Radio", {2}}, {"More", {0}}};
    return set;
}

// The edit set's all_channel.dat in which Das Erste HD's key shares its low
// 24 bits with Bayern 3's, which stands later and so names the shared key
// at load. Every place that holds the key (the stream and the references)
// carries the new one.
inline ByteImage sharedKeyAllChannel(const fx::Set &set)
{
    const auto infos = fx::services(set);
    const std::uint32_t from = infos[kDas].flag;
    const std::uint32_t to = (infos[kRadio].flag & 0xFFFFFFu) | 0x20000000u;
    auto image = fx::buildAllChannel(set);
    for (std::size_t at = 0; at + 4 <= image.size(); ++at)
        if (image.u32(at) == from)
            image.put32(at, to);
    return image;
}

inline SettingsSet loadEditSet(const fx::Set &set)
{
    auto r = loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
    EXPECT_FALSE(r.refusal);
    return std::move(*r.set);
}

} // namespace kestrovan::test
