/*
 * Turns tagged credit text into styled lines and scrolls them up an area. Each parsed line starts
 * as a copy of the one before it, so a style tag holds until another tag of its kind replaces it.
 * tick stacks the lines into rows below a shared offset, which drops one pixel per call.
 */
#include "ui/controls/about_credits.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace {

// Removes every occurrence of the tag; true when there was one.
bool take(QString &line, QLatin1String tag)
{
    if (!line.contains(tag))
        return false;
    line.remove(tag);
    return true;
}

// The first <Fnn> of the line, removed; 0 when there is none.
int takeFontSize(QString &line)
{
    const auto at = line.indexOf(QLatin1String("<F"));
    // Needs exactly two digits and a closing bracket: "<F24>Kestrovan" gives 24 and leaves
    // "Kestrovan", while "<F8>" gives 0 and stays in the text.
    if (at < 0 || at + 4 >= line.size() || !line[at + 2].isDigit() || !line[at + 3].isDigit()
        || line[at + 4] != QLatin1Char('>'))
        return 0;
    const int size = line.mid(at + 2, 2).toInt();
    line.remove(at, 5);
    return size;
}

int roundEven(double v)
{
    // Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

std::vector<CreditLine> parseCredits(const QString &text)
{
    std::vector<CreditLine> out;
    if (!text.contains(QLatin1String("\r\n")))
        return out;
    QStringList raw = text.split(QStringLiteral("\r\n"));
    // Only the trailing empty piece is dropped, so each four-CR LF gap in builtInCredits still
    // yields three blank lines.
    if (raw.last().isEmpty())
        raw.removeLast();
    CreditLine previous;
    for (QString line : raw) {
        CreditLine c = previous;
        if (take(line, QLatin1String("<AL>")))
            c.align = CreditLine::Align::Left;
        else if (take(line, QLatin1String("<AC>")))
            c.align = CreditLine::Align::Centre;
        else if (take(line, QLatin1String("<AR>")))
            c.align = CreditLine::Align::Right;
        const bool boldOn = take(line, QLatin1String("<B>"));
        const bool boldOff = take(line, QLatin1String("</B>"));
        if (boldOn || boldOff)
            c.bold = boldOn;
        const bool italicOn = take(line, QLatin1String("<I>"));
        const bool italicOff = take(line, QLatin1String("</I>"));
        if (italicOn || italicOff)
            c.italic = italicOn;
        // Hold and same-row are not inherited, so a line without the tag gets false.
        c.hold = take(line, QLatin1String("<P>"));
        c.sameRow = take(line, QLatin1String("<PL>"));
        if (const int size = takeFontSize(line))
            c.fontSize = size;
        c.text = line;
        out.push_back(c);
        previous = c;
    }
    return out;
}

QString builtInCredits()
{
    const QString gap = QStringLiteral("\r\n\r\n\r\n\r\n");
    return QStringLiteral("<P><B><F24>Kestrovan") + gap + QStringLiteral("<P><B><F16>Made by : ") + gap
         + QStringLiteral("<P><B>Velmora\u00AE") + gap + QStringLiteral("<P><B>special edition for :") + gap
         + QStringLiteral("<P><B><F24>Brenlow") + gap;
}

CreditsScroller::CreditsScroller(std::vector<CreditLine> lines, QSize area, Measure measure)
    : lines_(std::move(lines)), area_(area), measure_(std::move(measure)), offset_(area.height())
{
}

QColor CreditsScroller::fadeColour(int y, int areaHeight)
{
    const double half = areaHeight / 2.0;
    // In a 117-pixel area, y 58 fades by about 2, giving roughly (153, 198, 253). At y 0 or 117
    // the fade is 255 and every channel clamps to black.
    const double fade = half > 0 ? std::abs((half - y) * 255.0 / half) : 255.0;
    auto channel = [fade](int full) { return std::clamp(roundEven(full - fade), 0, 255); };
    return QColor(channel(155), channel(200), channel(255));
}

CreditsScroller::Frame CreditsScroller::tick()
{
    Frame frame;
    const int w = area_.width();
    const int h = area_.height();
    int row = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const CreditLine &line = lines_[i];
        const TextSize size = measure_(line);
        // The advance comes before placing, so even the first line sits fontSize + 6 pixels below
        // the offset.
        if (!line.sameRow)
            row += line.fontSize + 6;
        Placed placed;
        placed.line = static_cast<int>(i);
        placed.y = offset_ + row;
        switch (line.align) {
        case CreditLine::Align::Left: placed.x = 5; break;
        case CreditLine::Align::Right: placed.x = w - size.width - 5; break;
        case CreditLine::Align::Centre: placed.x = w / 2.0 - size.width / 2.0; break;
        }
        // The offset moves one pixel per tick, so a held line meets its centred y on only one tick
        // per pass.
        if (line.hold && placed.y == roundEven(h / 2.0 - size.height / 2.0))
            frame.nextIntervalMs = kHoldMs;
        placed.colour = fadeColour(placed.y, h);
        if (i + 1 == lines_.size() && placed.y < -(size.height + 10))
            offset_ = h + 10;
        frame.lines.push_back(placed);
    }
    --offset_;
    return frame;
}

} // namespace kestrovan
