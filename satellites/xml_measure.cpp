#include "xml_measure.h"

#include <QHash>
#include <QStringConverter>
#include <QStringList>

#include <algorithm>
#include <string_view>
#include <type_traits>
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

// The text the pass goes over: the bytes of a file the reader reads as
// UTF-8 throughout, or the UTF-16 code units of the text it decodes.
template <typename Unit>
using Units = std::basic_string_view<Unit>;

template <typename Unit>
char32_t code(Unit c)
{
    return static_cast<std::make_unsigned_t<Unit>>(c);
}

template <typename Unit>
bool isSpace(Unit c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <typename Unit>
bool isQuote(Unit c)
{
    return c == '"' || c == '\'';
}

// What ends a name in a tag: white space, a quote, '=', '/', '>' or '<'.
template <typename Unit>
bool endsName(Unit c)
{
    return code(c) <= '>'
        && (c == ' ' || c == '"' || c == '\'' || c == '=' || c == '/' || c == '>' || c == '<' || c == '\t' || c == '\r'
            || c == '\n');
}

template <typename Unit>
bool isNameStart(Unit c)
{
    const char32_t u = code(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

template <typename Unit>
bool startsAt(Units<Unit> text, qsizetype i, std::string_view ascii)
{
    if (std::size_t(i) > text.size() || text.size() - std::size_t(i) < ascii.size())
        return false;
    for (std::size_t k = 0; k < ascii.size(); ++k) {
        if (text[std::size_t(i) + k] != Unit(ascii[k]))
            return false;
    }
    return true;
}

// Just after the first `end` from `from` on; the text's end where none is.
template <typename Unit>
qsizetype after(Units<Unit> text, qsizetype from, std::string_view ascii)
{
    Unit needle[16];
    std::copy(ascii.begin(), ascii.end(), needle);
    const auto at = text.find(Units<Unit>(needle, ascii.size()), std::size_t(std::min<qsizetype>(from, text.size())));
    return at == Units<Unit>::npos ? qsizetype(text.size()) : qsizetype(at + ascii.size());
}

// Just after the next `quote` from `from` on; the text's end where none is.
template <typename Unit>
qsizetype afterQuote(Units<Unit> text, qsizetype from, Unit quote)
{
    const auto at = text.find(quote, std::size_t(std::min<qsizetype>(from, text.size())));
    return at == Units<Unit>::npos ? qsizetype(text.size()) : qsizetype(at + 1);
}

template <typename Unit>
void skipSpace(Units<Unit> text, qsizetype &i)
{
    while (i < qsizetype(text.size()) && isSpace(text[i]))
        ++i;
}

QString toQString(Units<char> text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString toQString(Units<char16_t> text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

template <typename Unit>
Units<Unit> slice(Units<Unit> text, qsizetype from, qsizetype to)
{
    return text.substr(std::size_t(from), std::size_t(std::max<qsizetype>(to - from, 0)));
}

// The line the reader counts at `pos`: a CR LF, a lone CR and a lone LF
// each end one.
template <typename Unit>
qint64 lineAt(Units<Unit> text, qsizetype pos)
{
    qint64 line = 1;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < pos && i < size; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n')))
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
template <typename Unit>
std::optional<Declaration> xmlDeclaration(Units<Unit> text)
{
    const qsizetype size = text.size();
    if (!startsAt(text, 0, "<?xml") || size < 6 || !isSpace(text[5]))
        return std::nullopt;
    Declaration d;
    qsizetype i = 5;
    for (;;) {
        skipSpace(text, i);
        const qsizetype name = i;
        while (i < size && !isSpace(text[i]) && text[i] != '=' && text[i] != '?' && !isQuote(text[i]))
            ++i;
        const auto key = slice(text, name, i);
        skipSpace(text, i);
        if (key.empty() || i >= size || text[i] != '=')
            break;
        ++i;
        skipSpace(text, i);
        if (i >= size || !isQuote(text[i]))
            break;
        const qsizetype close = afterQuote(text, i + 1, text[i]) - 1;
        if (close >= size || text[close] != text[i])
            break;
        if (key.size() == 8 && startsAt(key, 0, "encoding"))
            d.encodings.append(toQString(slice(text, i + 1, close)));
        i = close + 1;
    }
    // Where it ends, quoted values passed over.
    Unit quote = 0;
    for (i = 5; i < size; ++i) {
        const Unit c = text[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (isQuote(c))
            quote = c;
        else if (c == '?' && i + 1 < size && text[i + 1] == '>')
            break;
    }
    d.end = std::min(i + 2, size);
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
    // The cost of reading the whole text; the reader costs the least for
    // each of its units.
    template <typename Unit>
    XmlMeasure run(Units<Unit> text)
    {
        length_ = text.size();
        Cost total;
        walk(text, true, total);
        if (excess_ == XmlExcess::None)
            return {};
        return {excess_, lineAt(text, at_)};
    }

    static Units<char16_t> units(const QString &text)
    {
        return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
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
        if (total.pairs > kPairsPerCharacter * length_ + kFreePairs)
            return refuse(XmlExcess::Attributes, at);
        if (total.added > length_ / 4 + kFreeAddition)
            return refuse(XmlExcess::Expansion, at);
        return true;
    }

    // Markup and text, in the top text or in an entity's replacement, whose
    // cost goes into `cost`.
    template <typename Unit>
    bool walk(Units<Unit> s, bool top, Cost &cost)
    {
        const qsizetype size = s.size();
        qsizetype i = 0;
        if (top) {
            if (const auto declaration = xmlDeclaration(s))
                i = declaration->end;
        }
        while (i < size) {
            const Unit c = s[i];
            if (c == '&') {
                if (!reference(s, i, top, cost))
                    return false;
            } else if (c != '<') {
                ++i;
            } else if (startsAt(s, i, "<!--")) {
                i = after(s, i + 4, "-->");
            } else if (startsAt(s, i, "<![CDATA[")) {
                i = after(s, i + 9, "]]>");
            } else if (startsAt(s, i, "<?")) {
                i = after(s, i + 2, "?>");
            } else if (top && startsAt(s, i, "<!DOCTYPE")) {
                if (!doctype(s, i))
                    return false;
            } else if (startsAt(s, i, "</")) {
                i = after(s, i + 2, ">");
                if (!scopes_.empty()) {
                    inScope_ -= scopes_.back();
                    scopes_.pop_back();
                }
            } else if (startsAt(s, i, "<!")) {
                i = after(s, i + 2, ">");
            } else if (!startTag(s, i, top, cost)) {
                return false;
            }
        }
        return true;
    }

    // The start tag at `i`, its length measured as it goes so that a tag
    // of any length costs this pass no more than 4 K units.
    template <typename Unit>
    bool startTag(Units<Unit> s, qsizetype &i, bool top, Cost &cost)
    {
        const qsizetype size = s.size();
        const qsizetype start = i;
        if (top)
            where_ = start;
        const qsizetype end = std::min(size, start + kLongestStartTag);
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
        while (j < size) {
            if (j >= end)
                return refuse(XmlExcess::LongTag, where_);
            const Unit c = s[j];
            if (isQuote(c)) {
                if (nameEnd < 0)
                    nameEnd = j;
                ++attributes;
                const qsizetype length = wordEnd - word;
                if ((colon || length == 5) && startsAt(s, word, "xmlns") && (length == 5 || s[word + 5] == ':'))
                    ++declarations;
                else if (colon)
                    ++lookups;
                // The value, to its closing quote, with the references in it.
                for (++j; j < end && s[j] != c;) {
                    if (s[j] != '&')
                        ++j;
                    else if (!reference(s, j, false, cost))
                        return false;
                }
                j += j < end ? 1 : 0;
                continue;
            }
            if (c == '>' || c == '<') {
                break; // a '<' here the reader refuses, and it starts nothing for it
            }
            if (isSpace(c) || c == '/') {
                if (nameEnd < 0)
                    nameEnd = j;
                ++j;
            } else if (c == '=') {
                ++j;
            } else {
                // A name, to its end.
                word = j;
                colon = false;
                for (; j < end && !endsName(s[j]); ++j)
                    colon = colon || s[j] == ':';
                wordEnd = j;
            }
        }
        if (nameEnd < 0)
            nameEnd = j;
        if (!defaults_.isEmpty()) {
            const auto it = defaults_.find(toQString(slice(s, start + 1, nameEnd)));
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
        const bool closed = j < size && s[j] == '>';
        if (!closed || s[j - 1] != '/') {
            scopes_.push_back(declarations);
            inScope_ += declarations;
        }
        i = closed ? j + 1 : j;
        return !top || withinBounds(cost, start);
    }

    // The reference at the '&' at `i`, and `i` moved past it.
    template <typename Unit>
    bool reference(Units<Unit> s, qsizetype &i, bool top, Cost &cost)
    {
        const qsizetype size = s.size();
        const qsizetype start = i++;
        if (i < size && s[i] == '#')
            return true; // a character: one character of text
        qsizetype end = i;
        while (end < size && s[end] != ';' && !isSpace(s[end]) && s[end] != '<' && s[end] != '&' && !isQuote(s[end])
               && s[end] != '>')
            ++end;
        if (end >= size || s[end] != ';')
            return true; // no reference: the reader refuses the '&'
        const auto name = slice(s, i, end);
        i = end + 1;
        for (const std::string_view own : {"amp", "lt", "gt", "quot", "apos"}) {
            if (name.size() == own.size() && startsAt(name, 0, own))
                return true;
        }
        if (top)
            where_ = start;
        Cost one;
        one.added = kReferenceCost;
        if (const auto it = entities_.isEmpty() ? entities_.end() : entities_.find(toQString(name));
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
    // stops with an error. Each entity it refers to is weighed within
    // this, so a chain of them is refused past kDeepestEntities: weighed
    // whatever its depth, a crafted chain would overflow the stack.
    std::optional<Cost> weigh(Entity &entity)
    {
        if (entity.state == Entity::Weighed)
            return entity.cost;
        if (entity.state == Entity::Weighing)
            return Cost{};
        if (depth_ == kDeepestEntities) {
            refuse(XmlExcess::NestedEntities, where_);
            return std::nullopt;
        }
        entity.state = Entity::Weighing;
        Cost cost;
        cost.added = entity.replacement.size();
        auto scopes = std::exchange(scopes_, {});
        const qint64 inScope = std::exchange(inScope_, 0);
        ++depth_;
        const bool weighed = walk(units(entity.replacement), false, cost);
        --depth_;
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
            const auto s = units(value);
            for (qsizetype k = 0; k < value.size();) {
                if (s[k] != '&') {
                    ++k;
                } else if (!reference(s, k, false, cost)) {
                    return false;
                }
            }
        }
        defaults.cost = cost;
        return true;
    }

    // The DOCTYPE at `i`, with its internal subset, and `i` moved past it.
    template <typename Unit>
    bool doctype(Units<Unit> s, qsizetype &i)
    {
        const qsizetype size = s.size();
        qsizetype j = i + 9;
        while (j < size) {
            const Unit c = s[j];
            if (isQuote(c)) {
                j = afterQuote(s, j + 1, c);
            } else if (c == '[') {
                if (!subset(s, j))
                    return false;
            } else if (c == '>') {
                i = j + 1;
                return true;
            } else {
                ++j;
            }
        }
        i = j;
        return true;
    }

    template <typename Unit>
    static bool parameterReference(Units<Unit> s, qsizetype j)
    {
        return s[j] == '%' && j + 1 < qsizetype(s.size()) && isNameStart(s[j + 1]);
    }

    // The internal subset from its '[' at `j`; `j` moved past its ']'.
    template <typename Unit>
    bool subset(Units<Unit> s, qsizetype &j)
    {
        const qsizetype size = s.size();
        ++j;
        while (j < size) {
            const Unit c = s[j];
            if (c == ']') {
                ++j;
                return true;
            }
            if (parameterReference(s, j))
                return refuse(XmlExcess::ParameterEntity, j);
            if (isQuote(c)) {
                j = afterQuote(s, j + 1, c);
            } else if (c != '<') {
                ++j;
            } else if (startsAt(s, j, "<!--")) {
                j = after(s, j + 4, "-->");
            } else if (startsAt(s, j, "<?")) {
                j = after(s, j + 2, "?>");
            } else if (startsAt(s, j, "<!ENTITY")) {
                if (!entityDeclaration(s, j))
                    return false;
            } else if (startsAt(s, j, "<!ATTLIST")) {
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
    template <typename Unit>
    bool declarationEnd(Units<Unit> s, qsizetype &j)
    {
        const qsizetype size = s.size();
        while (j < size) {
            const Unit c = s[j];
            if (c == '>') {
                ++j;
                return true;
            }
            if (parameterReference(s, j))
                return refuse(XmlExcess::ParameterEntity, j);
            j = isQuote(c) ? afterQuote(s, j + 1, c) : j + 1;
        }
        return true;
    }

    // <!ENTITY name "value"> and the like at `j`: the first declaration of
    // a name is the one the reader keeps.
    template <typename Unit>
    bool entityDeclaration(Units<Unit> s, qsizetype &j)
    {
        const qsizetype size = s.size();
        j += 8;
        skipSpace(s, j);
        bool parameter = false;
        if (j < size && s[j] == '%') {
            if (parameterReference(s, j))
                return refuse(XmlExcess::ParameterEntity, j);
            parameter = true;
            ++j;
            skipSpace(s, j);
        }
        const qsizetype name = j;
        while (j < size && !isSpace(s[j]) && !isQuote(s[j]) && s[j] != '>' && s[j] != '%')
            ++j;
        const QString key = toQString(slice(s, name, j));
        skipSpace(s, j);
        Entity entity;
        if (j < size && isQuote(s[j])) {
            const qsizetype close = afterQuote(s, j + 1, s[j]);
            entity.replacement = withCharacterReferences(toQString(slice(s, j + 1, close - 1)));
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
    template <typename Unit>
    bool attributeList(Units<Unit> s, qsizetype &j)
    {
        const qsizetype size = s.size();
        j += 9;
        skipSpace(s, j);
        const qsizetype name = j;
        while (j < size && !isSpace(s[j]) && s[j] != '>')
            ++j;
        auto &defaults = defaults_[toQString(slice(s, name, j))];
        while (j < size) {
            const Unit c = s[j];
            if (c == '>') {
                ++j;
                return true;
            }
            if (parameterReference(s, j))
                return refuse(XmlExcess::ParameterEntity, j);
            if (isQuote(c)) {
                const qsizetype close = afterQuote(s, j + 1, c);
                defaults.values.push_back(toQString(slice(s, j + 1, close - 1)));
                ++defaults.count;
                ++declaredAttributes_;
                j = close;
            } else if (startsAt(s, j, "#REQUIRED") || startsAt(s, j, "#IMPLIED")) {
                ++declaredAttributes_;
                ++j;
            } else {
                ++j;
            }
        }
        return true;
    }

    qint64 length_ = 0; // of the top text
    QHash<QString, Entity> entities_;
    QHash<QString, Defaults> defaults_;
    qint64 declaredAttributes_ = 0;
    std::vector<qint64> scopes_; // the namespaces each open element declares
    qint64 inScope_ = 0;         // their sum
    qsizetype where_ = 0;        // the tag or reference of the top text being weighed
    int depth_ = 0;              // of the entities being weighed, one within another
    XmlExcess excess_ = XmlExcess::None;
    qsizetype at_ = 0;
};

// The text QXmlStreamReader reads from a file's bytes, decoded by their
// byte order mark, else as UTF-16 or UTF-32 where the first '<' shows
// either, else as UTF-8; from the end of an XML declaration on, by the
// encoding it declares. Nothing for a file the reader refuses before its
// first tag: one that declares an encoding Qt lacks, one holding bytes its
// encoding does not allow, or one of two byte order marks.
std::optional<QString> decodedText(const QByteArray &file)
{
    QStringDecoder decoder(QStringConverter::encodingForData(file, u'<').value_or(QStringConverter::Utf8));
    QString text = decoder.decode(file);
    const auto declaration = xmlDeclaration(Measure::units(text));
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

} // namespace

XmlMeasure measureXmlFile(const QByteArray &file, std::optional<QString> *text)
{
    text->reset();
    if (file.size() < 4)
        return {}; // the reader finds the document ended before it began
    // A file the reader takes as UTF-8, by its byte order mark or for want
    // of any other, is read in UTF-8 throughout where it declares no other
    // encoding: the pass goes over its bytes as they are, every byte of
    // markup a character the reader reads.
    if (const auto detected = QStringConverter::encodingForData(file, u'<');
        !detected || *detected == QStringConverter::Utf8) {
        const Units<char> bytes = Units<char>(file.data(), std::size_t(file.size())).substr(detected ? 3 : 0);
        const auto declaration = xmlDeclaration(bytes);
        const bool utf8 = !declaration || std::all_of(declaration->encodings.begin(), declaration->encodings.end(),
                                                      [](const QString &name) {
                                                          return QStringConverter::encodingForName(name.toLatin1().constData())
                                                              == QStringConverter::Utf8;
                                                      });
        if (utf8)
            return Measure().run(bytes);
    }
    *text = decodedText(file);
    if (!*text)
        return {};
    return Measure().run(Measure::units(**text));
}

} // namespace kestrovan::satellites
