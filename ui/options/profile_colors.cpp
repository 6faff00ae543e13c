#include "ui/options/profile_colors.h"

#include <array>

namespace kestrovan {

namespace {

// The desktop's usual scheme, by system colour index.
constexpr std::array<QRgb, 31> kSystemColors = {
    qRgb(200, 200, 200), // scroll bar
    qRgb(0, 0, 0), // desktop
    qRgb(0, 84, 227), // active title bar: a text colour that reads well
    qRgb(191, 205, 219), // inactive title bar
    qRgb(240, 240, 240), // menu
    qRgb(255, 255, 255), // window
    qRgb(100, 100, 100), // window frame
    qRgb(0, 0, 0), // menu text
    qRgb(0, 0, 0), // window text
    qRgb(0, 0, 0), // title bar text
    qRgb(180, 180, 180), // active border
    qRgb(244, 247, 252), // inactive border
    qRgb(171, 171, 171), // application workspace
    qRgb(0, 120, 215), // highlight
    qRgb(255, 255, 255), // highlighted text
    qRgb(240, 240, 240), // button face
    qRgb(160, 160, 160), // button shadow
    qRgb(109, 109, 109), // grey text
    qRgb(0, 0, 0), // button text
    qRgb(0, 0, 0), // inactive title bar text
    qRgb(255, 255, 255), // button highlight
    qRgb(105, 105, 105), // dark shadow
    qRgb(227, 227, 227), // light
    qRgb(0, 0, 0), // tip text
    qRgb(255, 255, 225), // tip background
    qRgb(0, 0, 0), // (unused)
    qRgb(0, 102, 204), // hot-track link
    qRgb(185, 209, 234), // active title bar gradient
    qRgb(215, 228, 242), // inactive title bar gradient
    qRgb(0, 120, 215), // menu highlight
    qRgb(240, 240, 240), // menu bar
};

} // namespace

QColor colorFromStored(std::optional<std::int32_t> value)
{
    if (!value)
        return QColor(Qt::black);
    const auto v = static_cast<std::uint32_t>(*value);
    if (v & 0x80000000u) {
        const std::uint32_t index = v & 0x7FFFFFFFu;
        return index < kSystemColors.size() ? QColor(kSystemColors[index]) : QColor(Qt::black);
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

std::int32_t storedColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

} // namespace kestrovan
