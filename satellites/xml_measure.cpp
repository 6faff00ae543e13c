#include "xml_measure.h"

#include <QStringConverter>
#include <QStringList>

#include <algorithm>

namespace kestrovan::satellites {

namespace {

// The reader compares each attribute of a start tag with every earlier one.
// Over the whole text it may compare 4 pairs for each character, and 2^20
// more: a single tag of 4 KB, however it is filled, stays within that, and
// a real list compares under 0.2 pairs a character. A text of tags of 50
// attributes each, as short as attributes can be, comes to 4 a character
// and reads in about twice the time of a real list of its length.
constexpr qint64 kPairsPerCharacter = 4;
constexpr qint64 kFreePairs = qint64(1) << 20;

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool startsAt(QStringView text, qsizetype i, QStringView what)
{
    return text.sliced(i).startsWith(what);
}

// Just after the first `end` from `from` on; the text's end where none is.
qsizetype after(QStringView text, qsizetype from, QStringView end)
{
    const qsizetype at = text.indexOf(end, std::min(from, text.size()));
    return at < 0 ? text.size() : at + end.size();
}

void skipSpace(QStringView text, qsizetype &i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
}

// The line the reader counts at `pos`: a CR LF, a lone CR and a lone LF
// each end one.
qint64 lineAt(QStringView text, qsizetype pos)
{
    qint64 line = 1;
    for (qsizetype i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

struct Declaration {
    qsizetype end = 0; // just after its "?>"
    QStringList encodings; // each it declares, in order
};

// The XML declaration that opens the text, read as the reader reads it: its
// pseudo-attributes in quotes, a "?>" in a quoted value ending nothing.
std::optional<Declaration> xmlDeclaration(QStringView text)
{
    if (!text.startsWith(u"<?xml") || text.size() < 6 || !isSpace(text[5]))
        return std::nullopt;
    Declaration d;
    qsizetype i = 5;
    for (;;) {
        skipSpace(text, i);
        const qsizetype name = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != u'=' && text[i] != u'?' && !isQuote(text[i]))
            ++i;
        const auto key = text.sliced(name, i - name);
        skipSpace(text, i);
        if (key.isEmpty() || i >= text.size() || text[i] != u'=')
            break;
        ++i;
        skipSpace(text, i);
        if (i >= text.size() || !isQuote(text[i]))
            break;
        const qsizetype close = text.indexOf(text[i], i + 1);
        if (close < 0)
            break;
        if (key == u"encoding")
            d.encodings.append(text.sliced(i + 1, close - i - 1).toString());
        i = close + 1;
    }
    // Where it ends, quoted values passed over.
    QChar quote;
    for (i = 5; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull())
            quote = c == quote ? QChar() : quote;
        else if (isQuote(c))
            quote = c;
        else if (c == u'?' && i + 1 < text.size() && text[i + 1] == u'>')
            break;
    }
    d.end = std::min(i + 2, text.size());
    return d;
}

bool isEncodingName(QStringView name)
{
    const auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (name.isEmpty() || !letter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) {
        return letter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
    });
}

class Measure {
public:
    explicit Measure(QStringView text) : text_(text) {}

    XmlMeasure run()
    {
        qsizetype i = 0;
        if (const auto declaration = xmlDeclaration(text_))
            i = declaration->end;
        const char16_t *p = text_.utf16();
        while (i < text_.size()) {
            if (p[i] != u'<') {
                ++i;
            } else if (startsAt(text_, i, u"<!--")) {
                i = after(text_, i + 4, u"-->");
            } else if (startsAt(text_, i, u"<![CDATA[")) {
                i = after(text_, i + 9, u"]]>");
            } else if (startsAt(text_, i, u"<?")) {
                i = after(text_, i + 2, u"?>");
            } else if (startsAt(text_, i, u"<!DOCTYPE")) {
                i = doctypeEnd(i);
            } else if (startsAt(text_, i, u"</") || startsAt(text_, i, u"<!")) {
                i = after(text_, i + 2, u">");
            } else if (const auto excess = startTag(i); excess != XmlExcess::None) {
                return {excess, lineAt(text_, i)};
            }
        }
        return {};
    }

private:
    // The start tag at `i`, `i` moved past it unless it is refused: where
    // it runs on past kLongestStartTag, measured as it goes so that a tag
    // of any length costs this pass no more than that, or where its
    // attributes bring those of the text past what its length warrants.
    XmlExcess startTag(qsizetype &i)
    {
        const char16_t *p = text_.utf16();
        const qsizetype end = std::min(text_.size(), i + kLongestStartTag);
        qint64 attributes = 0;
        qsizetype j = i + 1;
        while (j < text_.size()) {
            if (j >= end)
                return XmlExcess::LongTag;
            const char16_t c = p[j];
            if (c == u'"' || c == u'\'') {
                ++attributes;
                // The value, to its closing quote.
                for (++j; j < end && p[j] != c;)
                    ++j;
                j += j < end ? 1 : 0;
                continue;
            }
            if (c == u'>' || c == u'<')
                break; // a '<' here the reader refuses, and it starts nothing for it
            ++j;
        }
        pairs_ += attributes * (attributes - 1) / 2;
        if (pairs_ > kPairsPerCharacter * text_.size() + kFreePairs)
            return XmlExcess::Attributes;
        i = j < text_.size() && p[j] == u'>' ? j + 1 : j;
        return XmlExcess::None;
    }

    // Just after the DOCTYPE at `i`: its quoted literals, and its internal
    // subset with the comments, processing instructions and quoted
    // literals in it, passed over.
    qsizetype doctypeEnd(qsizetype i) const
    {
        const QStringView s = text_;
        bool inSubset = false;
        for (qsizetype j = i + 9; j < s.size();) {
            const QChar c = s[j];
            if (isQuote(c)) {
                j = after(s, j + 1, QStringView(&c, 1));
            } else if (inSubset && startsAt(s, j, u"<!--")) {
                j = after(s, j + 4, u"-->");
            } else if (inSubset && startsAt(s, j, u"<?")) {
                j = after(s, j + 2, u"?>");
            } else if (c == u'[' || c == u']') {
                inSubset = c == u'[';
                ++j;
            } else if (c == u'>' && !inSubset) {
                return j + 1;
            } else {
                ++j;
            }
        }
        return s.size();
    }

    QStringView text_;
    qint64 pairs_ = 0; // attribute pairs the reader compares in the tags so far
};

} // namespace

std::optional<QString> xmlReaderText(const QByteArray &file)
{
    if (file.size() < 4)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::encodingForData(file, u'<').value_or(QStringConverter::Utf8));
    QString text = decoder.decode(file);
    const auto declaration = xmlDeclaration(text);
    if (declaration && !declaration->encodings.isEmpty()) {
        // The reader decodes the whole file again by each encoding declared
        // and goes on where the declaration ended; it refuses a name that
        // is none, or one Qt lacks.
        for (const auto &name : declaration->encodings) {
            if (!isEncodingName(name))
                return std::nullopt;
            decoder = QStringDecoder(name.toLatin1().constData());
            if (!decoder.isValid())
                return std::nullopt;
        }
        const QString again = decoder.decode(file);
        text.truncate(declaration->end);
        text += QStringView(again).sliced(std::min(declaration->end, again.size()));
    }
    // Bytes the encoding does not allow the reader refuses after the
    // declaration, and a second byte order mark at once, which a decoding
    // of the text again would take for the first.
    if (decoder.hasError() || text.startsWith(QChar::ByteOrderMark))
        return std::nullopt;
    return text;
}

XmlMeasure measureXml(QStringView text)
{
    return Measure(text).run();
}

} // namespace kestrovan::satellites
