// The credits of the about box: the mark-up that gives each line its look,
// and the scroller that places the lines on every tick. No widgets: the box
// measures the texts and draws what a tick gives.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace kestrovan {

struct CreditLine {
    enum class Align { Left = 0, Right = 1, Centre = 2 };
    QString text; // without its tags
    bool bold = true;
    bool italic = true;
    int fontSize = 12; // points, drawn as that many pixels of row height
    Align align = Align::Centre;
    bool hold = false; // <P>: stops a second when it reaches the middle
    bool sameRow = false; // <PL>: drawn on the previous line's row

    bool operator==(const CreditLine &) const = default;
};

// Cuts the text into lines at CR LF (text after the last CR LF is a line
// when it is not empty; a text without CR LF has no lines) and reads each
// line's tags: <AL>, <AC>, <AR> (the first of them present, in that order,
// decides and only it is removed), <B> and </B>, <I> and </I>, <P>, <PL>,
// and <Fnn> for the size in points. A line without a tag of a kind takes
// the previous line's value; the first line starts centred, bold, italic,
// at 12 points.
std::vector<CreditLine> parseCredits(const QString &text);

// The program's own credits.
QString builtInCredits();

class CreditsScroller {
public:
    static constexpr int kTickMs = 30;
    static constexpr int kHoldMs = 1000;

    struct TextSize {
        int width = 0;
        int height = 0;
    };
    // The size of a line's text in its font, in pixels.
    using Measure = std::function<TextSize(const CreditLine &)>;

    struct Placed {
        int line = 0; // index into lines()
        double x = 0;
        int y = 0; // the top of the text
        QColor colour;
    };
    struct Frame {
        std::vector<Placed> lines;
        int nextIntervalMs = kTickMs;
    };

    // The lines scroll through an area of this size; they start just below it.
    CreditsScroller(std::vector<CreditLine> lines, QSize area, Measure measure);

    const std::vector<CreditLine> &lines() const { return lines_; }
    // Where the first line's row starts, before its row advance.
    int offset() const { return offset_; }
    // Places every line for this frame, then moves the text up one pixel.
    // A held line at the middle makes the next tick come after a second;
    // once the last line has left the top, the text comes in again from
    // below.
    Frame tick();

    // Light blue at the middle, fading to black at the edges.
    static QColor fadeColour(int y, int areaHeight);

private:
    std::vector<CreditLine> lines_;
    QSize area_;
    Measure measure_;
    int offset_;
};

} // namespace kestrovan
