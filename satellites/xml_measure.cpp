#include "xml_measure.h"

#include <QHash>
#include <QStringConverter>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrovan::satellites {

namespace {

// The reader compares each attribute of a start tag with every earlier one,
// and looks the prefix of the tag's name and of each prefixed attribute up
// among the namespace declarations in scope, one after another. Over the
// whole text it may make 4 such comparisons for each character, and 2^20
// more: a single tag of 4 KB, however it is filled, stays within that, and
// a real list makes under 0.2 a character. A text of tags of 50 attributes
// each, as short as attributes can be, comes to 4 a character and reads
// in about twice the time of a real list of its length.
constexpr qint64 kPairsPerCharacter = 4;
constexpr qint64 kFreePairs = qint64(1) << 20;

// What the DOCTYPE has the reader read beyond the text itself, counted in
// characters of text: the text of each entity reference, the default
// attributes it adds to a tag and, at every start tag, one step over each
// attribute it declares, four steps taking about as long as a character.
// This may come to a quarter of the text's length and 64 K more, so that
// the tags of a text that costs the reader most for its length, such as
// one of tags of no attribute, come to about twice a real list's time. A
// reference to any entity but the five of XML itself counts for 32
// characters besides its text: the reader takes as long over it as over
// 30 characters of a list, even where the DOCTYPE declares no entity and
// the reference is reported unresolved.
constexpr qint64 kFreeAddition = 64 * 1024;
constexpr qint64 kDeclaredAttributesPerCharacter = 4;
constexpr qint64 kReferenceCost = 32;

constexpr qint64 kUnbounded = qint64(1) << 62;

void add(qint64 &sum, qint64 more)
{
    sum = more >= kUnbounded - sum ? kUnbounded : sum + more;
}

qint64 times(qint64 a, qint64 b)
{
    return a != 0 && b >= kUnbounded / a ? kUnbounded : a * b;
}

struct Cost {
    qint64 added = 0;   // characters read beyond the text's own
    qint64 pairs = 0;   // attribute pairs compared, and namespace declarations passed in lookups
    qint64 lookups = 0; // prefixes looked up, each among the declarations in scope

    void operator+=(const Cost &other)
    {
        add(added, other.added);
        add(pairs, other.pairs);
        add(lookups, other.lookups);
    }
};

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// What ends a name in a tag: white space, a quote, '=', '/', '>' or '<'.
bool endsName(char16_t c)
{
    return c <= u'>' && (c == u' ' || c == u'"' || c == u'\'' || c == u'=' || c == u'/' || c == u'>' || c == u'<'
                         || c == u'\t' || c == u'\r' || c == u'\n');
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80;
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

// An entity's literal value with its character references replaced, as the
// DOCTYPE declares it: what a reference to it puts in the text.
QString withCharacterReferences(QStringView literal)
{
    QString out;
    out.reserve(literal.size());
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == u'&' && i + 1 < literal.size() && literal[i + 1] == u'#') {
            qsizetype end = i + 2;
            while (end < literal.size() && end - i < 12 && literal[end] != u';')
                ++end;
            if (end < literal.size() && literal[end] == u';') {
                auto digits = literal.sliced(i + 2, end - i - 2);
                const bool hex = digits.startsWith(u'x');
                bool ok = false;
                const uint code = (hex ? digits.sliced(1) : digits).toUInt(&ok, hex ? 16 : 10);
                if (ok && code > 0 && code <= 0x10FFFF) {
                    out += QChar::fromUcs4(code);
                    i = end;
                    continue;
                }
            }
        }
        out += literal[i];
    }
    return out;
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
        Cost total;
        walk(text_, true, total);
        if (excess_ == XmlExcess::None)
            return {};
        return {excess_, lineAt(text_, at_)};
    }

private:
    struct Entity {
        QString replacement;
        bool external = false;
        enum { Unweighed, Weighing, Weighed } state = Unweighed;
        Cost cost; // of one reference, its own text included
    };
    // The attributes a DOCTYPE declares for one element, those with a
    // default value added to each of its tags that lacks them.
    struct Defaults {
        qint64 count = 0;
        std::vector<QString> values;
        std::optional<Cost> cost;
    };

    bool refuse(XmlExcess excess, qsizetype at)
    {
        excess_ = excess;
        at_ = at;
        return false;
    }

    // Whether the top text's cost so far is still within its bounds.
    bool withinBounds(const Cost &total, qsizetype at)
    {
        const qint64 length = text_.size();
        if (total.pairs > kPairsPerCharacter * length + kFreePairs)
            return refuse(XmlExcess::Attributes, at);
        if (total.added > length / 4 + kFreeAddition)
            return refuse(XmlExcess::Expansion, at);
        return true;
    }

    // Markup and text, in the top text or in an entity's replacement, whose
    // cost goes into `cost`.
    bool walk(QStringView s, bool top, Cost &cost)
    {
        qsizetype i = 0;
        if (top) {
            if (const auto declaration = xmlDeclaration(s))
                i = declaration->end;
        }
        const char16_t *p = s.utf16();
        while (i < s.size()) {
            const char16_t c = p[i];
            if (c == u'&') {
                if (!reference(s, i, top, cost))
                    return false;
            } else if (c != u'<') {
                ++i;
            } else if (startsAt(s, i, u"<!--")) {
                i = after(s, i + 4, u"-->");
            } else if (startsAt(s, i, u"<![CDATA[")) {
                i = after(s, i + 9, u"]]>");
            } else if (startsAt(s, i, u"<?")) {
                i = after(s, i + 2, u"?>");
            } else if (top && startsAt(s, i, u"<!DOCTYPE")) {
                if (!doctype(s, i))
                    return false;
            } else if (startsAt(s, i, u"</")) {
                i = after(s, i + 2, u">");
                if (!scopes_.empty()) {
                    inScope_ -= scopes_.back();
                    scopes_.pop_back();
                }
            } else if (startsAt(s, i, u"<!")) {
                i = after(s, i + 2, u">");
            } else if (!startTag(s, i, top, cost)) {
                return false;
            }
        }
        return true;
    }

    // The start tag at `i`, its length measured as it goes so that a tag
    // of any length costs this pass no more than 4 KB.
    bool startTag(QStringView s, qsizetype &i, bool top, Cost &cost)
    {
        const qsizetype start = i;
        if (top)
            where_ = start;
        const char16_t *p = s.utf16();
        const qsizetype end = std::min(s.size(), start + kLongestStartTag);
        qsizetype nameEnd = -1;
        qint64 attributes = 0;
        qint64 declarations = 0; // of namespaces
        qint64 lookups = 1;      // of prefixes: the tag's own, and one for each prefixed attribute
        // The last name in the tag: where it starts and ends, and whether it
        // holds a colon.
        qsizetype word = start + 1;
        qsizetype wordEnd = word;
        bool colon = false;
        qsizetype j = start + 1;
        while (j < s.size()) {
            if (j >= end)
                return refuse(XmlExcess::LongTag, where_);
            const char16_t c = p[j];
            if (c == u'"' || c == u'\'') {
                if (nameEnd < 0)
                    nameEnd = j;
                ++attributes;
                const auto name = s.sliced(word, wordEnd - word);
                if ((colon || name.size() == 5) && name.startsWith(u"xmlns") && (name.size() == 5 || name[5] == u':'))
                    ++declarations;
                else if (colon)
                    ++lookups;
                // The value, to its closing quote, with the references in it.
                for (++j; j < end && p[j] != c;) {
                    if (p[j] != u'&')
                        ++j;
                    else if (!reference(s, j, false, cost))
                        return false;
                }
                j += j < end ? 1 : 0;
                continue;
            }
            if (c == u'>' || c == u'<') {
                break; // a '<' here the reader refuses, and it starts nothing for it
            }
            if (isSpace(c) || c == u'/') {
                if (nameEnd < 0)
                    nameEnd = j;
                ++j;
            } else if (c == u'=') {
                ++j;
            } else {
                // A name, to its end.
                word = j;
                colon = false;
                for (; j < end && !endsName(p[j]); ++j)
                    colon = colon || p[j] == u':';
                wordEnd = j;
            }
        }
        if (nameEnd < 0)
            nameEnd = j;
        if (!defaults_.isEmpty()) {
            const auto it = defaults_.find(s.sliced(start + 1, nameEnd - start - 1).toString());
            if (it != defaults_.end()) {
                if (!weigh(*it))
                    return false;
                // Any of them may declare a namespace.
                attributes += it->count;
                declarations += it->count;
                cost += *it->cost;
            }
        }
        add(cost.added, (declaredAttributes_ + kDeclaredAttributesPerCharacter - 1) / kDeclaredAttributesPerCharacter);
        add(cost.pairs, times(attributes, attributes - 1) / 2);
        add(cost.pairs, times(lookups, inScope_ + declarations));
        add(cost.lookups, lookups);
        const bool closed = j < s.size() && p[j] == u'>';
        if (!closed || p[j - 1] != u'/') {
            scopes_.push_back(declarations);
            inScope_ += declarations;
        }
        i = closed ? j + 1 : j;
        return !top || withinBounds(cost, start);
    }

    // The reference at the '&' at `i`, and `i` moved past it.
    bool reference(QStringView s, qsizetype &i, bool top, Cost &cost)
    {
        const qsizetype start = i++;
        if (i < s.size() && s[i] == u'#')
            return true; // a character: one character of text
        qsizetype end = i;
        while (end < s.size() && s[end] != u';' && !isSpace(s[end]) && s[end] != u'<' && s[end] != u'&'
               && !isQuote(s[end]) && s[end] != u'>')
            ++end;
        if (end >= s.size() || s[end] != u';')
            return true; // no reference: the reader refuses the '&'
        const auto name = s.sliced(i, end - i);
        i = end + 1;
        if (name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot" || name == u"apos")
            return true;
        if (top)
            where_ = start;
        Cost one;
        one.added = kReferenceCost;
        if (const auto it = entities_.isEmpty() ? entities_.end() : entities_.find(name.toString());
            it != entities_.end() && !it->external) {
            const auto replacement = weigh(*it);
            if (!replacement)
                return false;
            one += *replacement;
            // Its tags look their prefixes up among the declarations in
            // scope here too.
            add(one.pairs, times(replacement->lookups, inScope_));
        }
        cost += one;
        return !top || withinBounds(cost, start);
    }

    // What one reference to the entity costs where no namespace is
    // declared; nothing for one that refers to itself, where the reader
    // stops with an error.
    std::optional<Cost> weigh(Entity &entity)
    {
        if (entity.state == Entity::Weighed)
            return entity.cost;
        if (entity.state == Entity::Weighing)
            return Cost{};
        entity.state = Entity::Weighing;
        Cost cost;
        cost.added = entity.replacement.size();
        auto scopes = std::exchange(scopes_, {});
        const qint64 inScope = std::exchange(inScope_, 0);
        const bool weighed = walk(entity.replacement, false, cost);
        scopes_ = std::move(scopes);
        inScope_ = inScope;
        if (!weighed)
            return std::nullopt;
        entity.cost = cost;
        entity.state = Entity::Weighed;
        return cost;
    }

    bool weigh(Defaults &defaults)
    {
        if (defaults.cost)
            return true;
        Cost cost;
        for (const auto &value : defaults.values) {
            add(cost.added, value.size());
            for (qsizetype k = 0; k < value.size();) {
                if (value[k] != u'&') {
                    ++k;
                } else if (!reference(value, k, false, cost)) {
                    return false;
                }
            }
        }
        defaults.cost = cost;
        return true;
    }

    // The DOCTYPE at `i`, with its internal subset, and `i` moved past it.
    bool doctype(QStringView s, qsizetype &i)
    {
        qsizetype j = i + 9;
        while (j < s.size()) {
            const QChar c = s[j];
            if (isQuote(c)) {
                j = after(s, j + 1, QStringView(&c, 1));
            } else if (c == u'[') {
                if (!subset(s, j))
                    return false;
            } else if (c == u'>') {
                i = j + 1;
                return true;
            } else {
                ++j;
            }
        }
        i = j;
        return true;
    }

    bool parameterReference(QStringView s, qsizetype j)
    {
        return s[j] == u'%' && j + 1 < s.size() && isNameStart(s[j + 1]);
    }

    // The internal subset from its '[' at `j`; `j` moved past its ']'.
    bool subset(QStringView s, qsizetype &j)
    {
        ++j;
        while (j < s.size()) {
            const QChar c = s[j];
            if (c == u']') {
                ++j;
                return true;
            }
            if (parameterReference(s, j))
                return refuse(XmlExcess::ParameterEntity, j);
            if (isQuote(c)) {
                j = after(s, j + 1, QStringView(&c, 1));
            } else if (c != u'<') {
                ++j;
            } else if (startsAt(s, j, u"<!--")) {
                j = after(s, j + 4, u"-->");
            } else if (startsAt(s, j, u"<?")) {
                j = after(s, j + 2, u"?>");
            } else if (startsAt(s, j, u"<!ENTITY")) {
                if (!entityDeclaration(s, j))
                    return false;
            } else if (startsAt(s, j, u"<!ATTLIST")) {
                if (!attributeList(s, j))
                    return false;
            } else {
                j += 2;
                if (!declarationEnd(s, j))
                    return false;
            }
        }
        return true;
    }

    // The rest of a declaration from `j`, quoted literals passed over; `j`
    // moved past its '>'.
    bool declarationEnd(QStringView s, qsizetype &j)
    {
        while (j < s.size()) {
            const QChar c = s[j];
            if (c == u'>') {
                ++j;
                return true;
            }
            if (parameterReference(s, j))
                return refuse(XmlExcess::ParameterEntity, j);
            j = isQuote(c) ? after(s, j + 1, QStringView(&c, 1)) : j + 1;
        }
        return true;
    }

    // <!ENTITY name "value"> and the like at `j`: the first declaration of
    // a name is the one the reader keeps.
    bool entityDeclaration(QStringView s, qsizetype &j)
    {
        j += 8;
        skipSpace(s, j);
        bool parameter = false;
        if (j < s.size() && s[j] == u'%') {
            if (parameterReference(s, j))
                return refuse(XmlExcess::ParameterEntity, j);
            parameter = true;
            ++j;
            skipSpace(s, j);
        }
        const qsizetype name = j;
        while (j < s.size() && !isSpace(s[j]) && !isQuote(s[j]) && s[j] != u'>' && s[j] != u'%')
            ++j;
        const QString key = s.sliced(name, j - name).toString();
        skipSpace(s, j);
        Entity entity;
        if (j < s.size() && isQuote(s[j])) {
            const QChar quote = s[j];
            const qsizetype close = after(s, j + 1, QStringView(&quote, 1));
            entity.replacement = withCharacterReferences(s.sliced(j + 1, std::max<qsizetype>(close - j - 2, 0)));
            j = close;
        } else {
            entity.external = true;
        }
        if (!declarationEnd(s, j))
            return false;
        if (!parameter && !entities_.contains(key))
            entities_.insert(key, std::move(entity));
        return true;
    }

    // <!ATTLIST element ...> at `j`: each attribute it declares, and the
    // default values among them.
    bool attributeList(QStringView s, qsizetype &j)
    {
        j += 9;
        skipSpace(s, j);
        const qsizetype name = j;
        while (j < s.size() && !isSpace(s[j]) && s[j] != u'>')
            ++j;
        auto &defaults = defaults_[s.sliced(name, j - name).toString()];
        while (j < s.size()) {
            const QChar c = s[j];
            if (c == u'>') {
                ++j;
                return true;
            }
            if (parameterReference(s, j))
                return refuse(XmlExcess::ParameterEntity, j);
            if (isQuote(c)) {
                const qsizetype close = after(s, j + 1, QStringView(&c, 1));
                defaults.values.push_back(s.sliced(j + 1, std::max<qsizetype>(close - j - 2, 0)).toString());
                ++defaults.count;
                ++declaredAttributes_;
                j = close;
            } else if (startsAt(s, j, u"#REQUIRED") || startsAt(s, j, u"#IMPLIED")) {
                ++declaredAttributes_;
                ++j;
            } else {
                ++j;
            }
        }
        return true;
    }

    QStringView text_;
    QHash<QString, Entity> entities_;
    QHash<QString, Defaults> defaults_;
    qint64 declaredAttributes_ = 0;
    std::vector<qint64> scopes_; // the namespaces each open element declares
    qint64 inScope_ = 0;         // their sum
    qsizetype where_ = 0; // the tag or reference of the top text being weighed
    XmlExcess excess_ = XmlExcess::None;
    qsizetype at_ = 0;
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
