// The code tables of the satellite, transponder and antenna fields. The
// position of a text is the stored code, except where a table says otherwise.
#pragma once

#include <array>
#include <string_view>

namespace kestrovan::codes {

using namespace std::string_view_literals;

inline constexpr std::array kFec = {"Auto"sv, "1/2"sv, "2/3"sv, "3/4"sv, "5/6"sv,
                                    "7/8"sv,  "8/9"sv, "3/5"sv, "4/5"sv, "9/10"sv};
inline constexpr std::array kPolarisation = {"H"sv, "V"sv};
inline constexpr std::array kSystem = {"DVB-S"sv, "DVB-S2"sv};
// Stored as position + 1 (1 QPSK, 2 8PSK).
inline constexpr std::array kModulation = {"QPSK"sv, "8PSK"sv};
inline constexpr std::array kEastWest = {"E"sv, "W"sv};
inline constexpr std::array kPilot = {"0"sv, "1"sv};

inline constexpr std::array kOnOff = {"Off"sv, "On"sv};
inline constexpr std::array kSwitch12V = {"0V"sv, "12V"sv};
// Stored as position + 1.
inline constexpr std::array kLnbType = {
    "Universal"sv, "Unicable"sv,  "10000/10445"sv, "OSC-DP"sv, "DP-Twin 1"sv, "DP-Twin 1"sv,
    "DP-QUAD 1"sv, "DP-QUAD 2"sv, "USER DEF."sv,   "5150"sv,   "9750"sv,      "10000"sv,
    "10600"sv,     "10750"sv,     "11250"sv,       "11300"sv,  "11475"sv};
inline constexpr int kLnbUserDefined = 9; // stored code of "USER DEF."
inline constexpr std::array kDiseqc = {
    "OFF"sv,          "1.0 - LNB 1"sv,  "1.0 - LNB 2"sv,  "1.0 - LNB 3"sv,  "1.0 - LNB 4"sv,
    "Mini - LNB 1"sv, "Mini - LNB 2"sv, "1.1 - LNB 1"sv,  "1.1 - LNB 2"sv,  "1.1 - LNB 3"sv,
    "1.1 - LNB 4"sv,  "1.1 - LNB 5"sv,  "1.1 - LNB 6"sv,  "1.1 - LNB 7"sv,  "1.1 - LNB 8"sv,
    "1.1 - LNB 9"sv,  "1.1 - LNB 10"sv, "1.1 - LNB 11"sv, "1.1 - LNB 12"sv, "1.1 - LNB 13"sv,
    "1.1 - LNB 14"sv, "1.1 - LNB 15"sv, "1.1 - LNB 16"sv, "SW21-DISH1"sv,   "SW21-DISH2"sv,
    "SW42-DISH1"sv,   "SW42-DISH2"sv,   "SW44-DISH1"sv,   "SW44-DISH2"sv,   "SW64-DISH1"sv,
    "SW64-DISH2"sv,   "SW64-DISH3"sv,   "Combination"sv};
// Shown only: the record then holds a switch combination.
inline constexpr int kDiseqcCombination = 32;
inline constexpr std::array kMotor = {"OFF"sv, "DiSEqC 1.2"sv, "USALS"sv};
inline constexpr std::array kCommittedSwitch = {"Switch A"sv, "Switch B"sv, "Switch C"sv,
                                                "Switch D"sv};
inline constexpr std::array kUncommittedSwitch = {
    "Switch 1"sv,  "Switch 2"sv,  "Switch 3"sv,  "Switch 4"sv,  "Switch 5"sv,  "Switch 6"sv,
    "Switch 7"sv,  "Switch 8"sv,  "Switch 9"sv,  "Switch 10"sv, "Switch 11"sv, "Switch 12"sv,
    "Switch 13"sv, "Switch 14"sv, "Switch 15"sv, "Switch 16"sv};
// Adds 16 or 32 to the motor value.
inline constexpr std::array kCombinationOrder = {"Commit/Uncomm"sv, "Uncomm/Commit"sv};

// The text of a code, or an empty view when the code is outside its table.
template <std::size_t N>
constexpr std::string_view text(const std::array<std::string_view, N> &table, long long index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[static_cast<std::size_t>(index)]
                                                               : std::string_view{};
}

} // namespace kestrovan::codes
