#include "satellites_xml.h"

#include "core/dvbs_format.h"
#include "text/name_text.h"
#include "number_text.h"
#include "satellite_edits.h"
#include "xml_source.h"

#include <QHash>
#include <QRandomGenerator>

#include <expat.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrovan::satellites {

namespace {

// Elements nest no deeper than this. A list nests three deep (<satellites>,
// <sat>, <transponder>); the rest is room for whatever a tool wraps around
// it, and a file of endlessly nested tags is refused within its first
// kilobyte rather than at its end, after the parser has kept every open
// tag.
constexpr int kDeepestElement = 64;

// A DOCTYPE declares no more entities than this. No published list declares
// any; a list may use a few as constants; hundreds of thousands that nothing
// uses would only cost the parser time.
constexpr int kMostEntities = 1000;

// The attributes a DOCTYPE's defaults add to the tags, all together, are no
// more than this. Each tag of an element gets every default declared for
// it, so that a few declarations and a file of short tags would have the
// parser take billions of attributes, each costing it time; a list with
// defaults for every transponder attribute stays far below.
constexpr qint64 kMostDefaultedAttributes = 1000000;

// The values the reader takes from those defaults, all together, are no
// more than this many bytes: a long default would be read again at every
// satellite or transponder it is given to. The largest list with every
// value of every transponder given by a default stays far below.
constexpr qint64 kMostDefaultedText = qint64(32) << 20;

// A DOCTYPE declares no more attributes than this, for all its elements
// together, and no more than kMostTypedAttributes of a type other than
// CDATA. The parser keeps every declaration, a repeated one too; a list
// declares a few dozen at most.
constexpr qint64 kMostDeclaredAttributes = 50000;
constexpr qint64 kMostTypedAttributes = 1000;

// The tags and the attribute declarations of a file name no more elements
// than this, all together: the parser keeps each name it meets in a table
// of its own, and a list names three.
constexpr qsizetype kMostElementNames = 1000;

// The parser goes over the attributes declared for an element at every tag
// of it, and again at each attribute the tag gives whose name is declared
// (for any element) of a type other than CDATA and whose value it
// normalizes; and over those declared before at each declaration of a
// default or an ID. All of that together is no more than this many
// attributes for each byte of the file, or the least below for a file of
// less than 8 MB: a list that declares its transponders' attributes, of
// any types, goes over a few dozen for each tag of a hundred bytes.
constexpr qint64 kDeclaredWalkPerByte = 1;
constexpr qint64 kLeastDeclaredWalk = 8000000;
// Looking up the attributes declared for the element of a tag costs the
// reader about as much as the parser going over this many.
constexpr qint64 kLookupWalk = 8;

// What one reference to an entity may add to the text, the entities it
// refers to within it included, as QXmlStreamReader counts it against its
// entity expansion limit: each entity reached adds its replacement text less
// its own reference.
constexpr qsizetype kEntityExpansionLimit = 4096;

// The text with its entities replaced is at most this many times what the
// file holds, once it passes 1 MiB: a list that uses entities as constants
// adds far less, and a file made of references to long entities reads no
// more text than a fifth as much again, so that a file of tags however
// short costs little more than the largest list. The entities of a small
// file make no more than 1 MiB of tags, twice a real list; past the
// parser's own threshold, 8 MiB, a file of 10 KB would make two million.
constexpr float kMostAmplification = 1.2F;
constexpr unsigned long long kAmplificationThreshold = 1 << 20;

// The parser is given the text in pieces of at least this many bytes, so
// that a refusal near the start costs nothing; a piece is larger where the
// parser holds the start of a long comment or text it has not ended, so
// that it goes over each byte a bounded number of times.
constexpr qsizetype kPiece = 1 << 20;
constexpr qsizetype kMostPiece = 1 << 30;

// The memory the parser holds, the text it is given included, is no more
// than 20 MiB, or twice the text it was given so far and a mebibyte more
// where that is more; the text counted in UTF-8, as the parser holds it
// (a file in another encoding is given to it decoded, and one in
// ISO-8859-1 it decodes itself). It keeps each name of an attribute it
// meets until the end, and holds all the attributes of a tag at once, so
// that a file of a few megabytes of attributes of names of their own, in
// one tag or in many, would take it several times the memory and time of
// the largest list. A list takes it no more than a value or a comment
// whole, in the text and again decoded, besides a few tables: the largest
// list 1 MiB, a tag of 200,000 attributes 19 MiB.
constexpr qint64 kLeastParserMemory = qint64(20) << 20;
constexpr qint64 kParserMemoryPerByte = 2;
constexpr qint64 kParserMemoryBeyondText = qint64(1) << 20;

std::int64_t number(std::string_view text, Rounding rounding = Rounding::HalfEven)
{
    // Plain digits, as nearly every value of a list is, are their number
    // in any rounding.
    if (!text.empty() && text.size() <= 18
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        return value;
    }
    return toWhole(readLeadingNumber(text), 0, rounding).value_or(0);
}

std::uint32_t unsigned32(std::int64_t v)
{
    return v >= 0 && v <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(v) : 0;
}

std::uint8_t byte(std::int64_t v)
{
    return v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 0;
}

// The name field's bytes of a UTF-8 value: no more of it is decoded than
// the field can hold, each character being at most four bytes.
std::string nameOf(std::string_view utf8)
{
    constexpr std::size_t kEnough = 4 * dvbs::kSatNameSize + 4;
    if (utf8.size() > kEnough) {
        std::size_t cut = kEnough;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8 = utf8.substr(0, cut);
    }
    std::string bytes = nameBytes(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    if (bytes.size() > dvbs::kSatNameSize)
        bytes.resize(dvbs::kSatNameSize);
    return bytes;
}

// Whether a UTF-8 value holds white space alone, as QString::trimmed()
// takes it: a character at a time, however long the value, with nothing
// made of it. The parser gives well-formed UTF-8.
bool onlySpace(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            character = (character << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (!QChar::isSpace(character))
            return false;
        i += length;
    }
    return true;
}

std::string elements(int n)
{
    return std::to_string(n) + (n == 1 ? " satellite element was" : " satellite elements were");
}

// The lines that count what was skipped as no satellite.
std::string skippedText(const XmlSatellites &xml)
{
    std::string text;
    const auto line = [&](const std::string &l) { text += (text.empty() ? "" : "\r\n") + l; };
    if (xml.outsideList > 0)
        line(elements(xml.outsideList) + " skipped: the file's root element is <" + xml.root
             + ">, not <satellites>.");
    if (xml.withoutPosition > 0)
        line(elements(xml.withoutPosition) + " skipped: an element without a position is no satellite.");
    return text;
}

std::string noSatelliteText(const XmlSatellites &xml)
{
    const auto skipped = skippedText(xml);
    return "The file holds no satellite. Nothing was changed." + (skipped.empty() ? "" : "\r\n\r\n" + skipped);
}

std::string refusalText(const std::string &why, qint64 line, qint64 column)
{
    return "satellites.xml could not be read: " + why + " (line " + std::to_string(line) + ", column "
         + std::to_string(column) + ").";
}

// The first eight bytes of a name as a word, the first in its lowest byte.
// A name holds no zero byte, so that one of up to eight bytes is its word.
constexpr quint64 wordOf(std::string_view name)
{
    quint64 word = 0;
    for (std::size_t i = 0; i < name.size() && i < 8; ++i)
        word |= quint64(static_cast<unsigned char>(name[i])) << (8 * i);
    return word;
}

// A name with its word, so that names of up to eight bytes, as nearly all
// are, are compared as numbers: the reader compares the name of every tag.
struct Name {
    constexpr explicit Name(std::string_view text)
        : text(text), word(wordOf(text))
    {
    }
    std::string_view text;
    quint64 word;
};

// Whether two names of a word and a size in common are the same: the bytes
// after the first eight compared.
constexpr bool sameAfterWord(const char *a, const char *b, std::size_t size)
{
    return size <= 8 || std::char_traits<char>::compare(a + 8, b + 8, size - 8) == 0;
}

constexpr bool operator==(const Name &a, const Name &b)
{
    return a.word == b.word && a.text.size() == b.text.size() && sameAfterWord(a.text.data(), b.text.data(), a.text.size());
}

// An element's name as written, and after its prefix, if any: the parser
// reads names as written, without namespaces, so that a namespace's name
// costs nothing however long it is and however many elements and
// attributes are in it.
struct TagName {
    explicit TagName(const XML_Char *name)
        : TagName(name, measured(name))
    {
    }
    Name qualified;
    Name local;

private:
    // Its length, and where its local name starts: gone over once, with no
    // call.
    static std::pair<std::size_t, std::size_t> measured(const XML_Char *name)
    {
        std::size_t size = 0;
        std::size_t local = 0;
        for (; name[size]; ++size) {
            if (name[size] == ':' && local == 0)
                local = size + 1;
        }
        return {size, local};
    }
    TagName(const XML_Char *name, std::pair<std::size_t, std::size_t> measure)
        : qualified(std::string_view(name, measure.first)),
          local(measure.second == 0 ? qualified : Name(qualified.text.substr(measure.second)))
    {
    }
};

constexpr Name kSatellite("sat");
constexpr Name kTransponder("transponder");

// Whether an attribute's name, of any length, is this one: compared no
// further than this one's length.
bool isName(const XML_Char *name, std::string_view wanted)
{
    return std::strncmp(name, wanted.data(), wanted.size()) == 0 && name[wanted.size()] == '\0';
}

// The key the names of a file are hashed under, drawn at random in each
// run, so that no file can choose names that share a bucket.
const std::array<quint64, 2> &runKey()
{
    static const std::array<quint64, 2> key = {QRandomGenerator::system()->generate64(),
                                               QRandomGenerator::system()->generate64()};
    return key;
}

// SipHash-1-3 of a name, under the run's key. (Qt's own seeded hash takes
// over a hundred nanoseconds for a key of fewer than 16 bytes, as most
// names are.) Not declared noexcept, so that a table keeps each name's hash
// rather than hashing names again as it goes over a bucket.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const
    {
        const auto &key = runKey();
        quint64 v[4] = {0x736f6d6570736575ULL ^ key[0], 0x646f72616e646f6dULL ^ key[1],
                        0x6c7967656e657261ULL ^ key[0], 0x7465646279746573ULL ^ key[1]};
        const std::size_t whole = name.size() & ~std::size_t(7);
        for (std::size_t i = 0; i < whole; i += 8) {
            quint64 word;
            std::memcpy(&word, name.data() + i, sizeof word);
            compress(v, word);
        }
        quint64 last = quint64(name.size()) << 56;
        for (std::size_t i = whole; i < name.size(); ++i)
            last |= quint64(static_cast<unsigned char>(name[i])) << (8 * (i - whole));
        compress(v, last);
        v[2] ^= 0xff;
        for (int i = 0; i < 3; ++i)
            round(v);
        return std::size_t(v[0] ^ v[1] ^ v[2] ^ v[3]);
    }

private:
    // The rotations written out, so that a build without optimization
    // calls nothing for them.
    static void round(quint64 (&v)[4])
    {
        v[0] += v[1];
        v[1] = ((v[1] << 13) | (v[1] >> 51)) ^ v[0];
        v[0] = (v[0] << 32) | (v[0] >> 32);
        v[2] += v[3];
        v[3] = ((v[3] << 16) | (v[3] >> 48)) ^ v[2];
        v[0] += v[3];
        v[3] = ((v[3] << 21) | (v[3] >> 43)) ^ v[0];
        v[2] += v[1];
        v[1] = ((v[1] << 17) | (v[1] >> 47)) ^ v[2];
        v[2] = (v[2] << 32) | (v[2] >> 32);
    }
    static void compress(quint64 (&v)[4], quint64 word)
    {
        v[3] ^= word;
        round(v);
        v[0] ^= word;
    }
};

// The elements a file names in its tags and attribute lists, each with the
// count of the attributes declared for it; no more than kMostElementNames.
// A name is looked up at each tag whose element is not at hand, so that a
// look-up costs little: a name of up to eight bytes, as nearly every one
// is, is hashed as its word, multiplied by an odd number of the run's key
// and taken by its top bits, which two words share in no more than two runs
// of 2048 whatever they are (the multiply-shift hash of Dietzfelbinger et
// al.); a longer name by SipHash under the run's key. No file can choose
// names that share a bucket, then: whatever its names, a bucket of the
// table's 2048 holds a name and a fraction more on average. An element is
// known by its index, which stays its own as long as the table.
class ElementTable {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;

    struct Element {
        std::string text;
        quint64 word;
        qint64 declared = 0; // attributes declared for it
        std::uint16_t next = kNone; // the entry after it in its bucket

        bool is(const Name &other) const
        {
            return word == other.word && text.size() == other.text.size()
                && sameAfterWord(text.data(), other.text.data(), text.size());
        }
    };

    ElementTable()
        : multiplier_(runKey()[0] | 1)
    {
        heads_.fill(kNone);
    }

    std::size_t size() const { return entries_.size(); }
    Element &operator[](std::uint16_t at) { return entries_[at]; }

    // The element of this name, or kNone where the table holds none.
    std::uint16_t find(const Name &name) const
    {
        for (auto at = heads_[bucket(name)]; at != kNone; at = entries_[at].next) {
            if (entries_[at].is(name))
                return at;
        }
        return kNone;
    }

    // A new element of this name, one of no more than kMostElementNames.
    [[gnu::noinline]] std::uint16_t add(const Name &name)
    {
        auto &head = heads_[bucket(name)];
        entries_.push_back({std::string(name.text), name.word, 0, head});
        head = std::uint16_t(entries_.size() - 1);
        return head;
    }

private:
    static constexpr int kBucketBits = 11;
    static_assert(2 * kMostElementNames <= (1 << kBucketBits) && kMostElementNames < kNone);

    std::size_t bucket(const Name &name) const
    {
        return std::size_t((name.text.size() <= 8 ? name.word * multiplier_ : longHash(name.text)) >> (64 - kBucketBits));
    }
    [[gnu::noinline]] static quint64 longHash(std::string_view name) { return quint64(NameHash()(name)); }

    const quint64 multiplier_; // odd, of the run's key
    std::array<std::uint16_t, 1 << kBucketBits> heads_;
    std::vector<Element> entries_;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the parser normalizes an attribute's value as the file writes
// it, by the rule its tokenizer follows: a value holding a reference, a tab
// or a line break, or a space at its start, at its end or before another.
bool normalizes(std::string_view value)
{
    return value.find_first_of("&\t\r\n") != std::string_view::npos
        || (!value.empty() && (value.front() == ' ' || value.back() == ' '))
        || value.find("  ") != std::string_view::npos;
}

// How many of the attributes a start tag gives have a value the parser
// normalizes and a name `counts` takes, read from the tag as the file
// writes it (in an encoding whose bytes below 0x80 are ASCII): its element
// `element`, and the `given` attributes the parser reported, in their
// order. Nothing where the text is not that tag, as for a tag that an
// entity made.
template <typename Counts>
std::optional<qint64> normalizedAmong(std::string_view tag, std::string_view element, const XML_Char **attributes,
                                      int given, Counts counts)
{
    const auto skipSpace = [&](std::size_t at) {
        while (at < tag.size() && isSpace(tag[at]))
            ++at;
        return at;
    };
    std::size_t at = element.size() + 1;
    if (tag.size() <= at || tag[0] != '<' || tag.substr(1, element.size()) != element
        || !(isSpace(tag[at]) || tag[at] == '/' || tag[at] == '>'))
        return std::nullopt;
    qint64 count = 0;
    for (int i = 0;; ++i) {
        at = skipSpace(at);
        if (at >= tag.size())
            return std::nullopt;
        if (tag[at] == '/' || tag[at] == '>')
            return i == given ? std::optional(count) : std::nullopt;
        if (i == given)
            return std::nullopt;
        const std::size_t name = at;
        while (at < tag.size() && tag[at] != '=' && !isSpace(tag[at]))
            ++at;
        if (!isName(attributes[2 * i], tag.substr(name, at - name)))
            return std::nullopt;
        at = skipSpace(at);
        if (at >= tag.size() || tag[at] != '=')
            return std::nullopt;
        at = skipSpace(at + 1);
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\''))
            return std::nullopt;
        const std::size_t close = tag.find(tag[at], at + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        if (normalizes(tag.substr(at + 1, close - at - 1)) && counts(attributes[2 * i]))
            ++count;
        at = close + 1;
    }
}

// The entities of a DOCTYPE as QXmlStreamReader weighs a reference against
// its limit: the entity's replacement text less its reference, then each
// entity that text refers to as it is reached. A refusal at the end of the
// DOCTYPE stands for its refusal of the first reference to one past the
// limit.
class EntityWeights {
public:
    // An internal entity's replacement text, or nothing for an external one.
    void declare(bool parameter, const XML_Char *name, std::optional<QString> text, qint64 line)
    {
        QString key = QChar(parameter ? u'%' : u'&') + QString::fromUtf8(name);
        if (index_.contains(key))
            return;
        index_.insert(key, entities_.size());
        entities_.push_back({std::move(key), std::move(text), line, std::nullopt, false});
    }

    struct Declared {
        QString name;
        qint64 line = 0;
    };
    // The first entity declared whose reference would add more than the
    // limit at some point.
    std::optional<Declared> firstPastLimit()
    {
        for (auto &entity : entities_) {
            if (weigh(entity).peak > kEntityExpansionLimit)
                return Declared{entity.key.sliced(1), entity.line};
        }
        return std::nullopt;
    }

private:
    struct Weight {
        qsizetype total = 0; // what a reference adds in the end
        qsizetype peak = 0;  // the most it has added at any point
    };
    struct Entity {
        QString key; // '&' or '%' and the name
        std::optional<QString> text;
        qint64 line = 0;
        std::optional<Weight> weight;
        bool weighing = false;
    };

    Weight weigh(Entity &entity)
    {
        if (entity.weight)
            return *entity.weight;
        if (entity.weighing)
            return {}; // it refers to itself, which the parser refuses where it is used
        entity.weighing = true;
        const QString text = entity.text.value_or(QString());
        Weight weight;
        weight.total = text.size() - entity.key.size() - 1;
        weight.peak = weight.total;
        // The general entities its text refers to, as the text is read. A
        // name holds no '&', so that a '&' before the next ';' starts
        // another reference: each character is gone over once, and a
        // reference is looked up by its own characters, '&' and name.
        const QChar *const chars = text.constData();
        for (qsizetype i = text.indexOf(u'&'); i >= 0 && entity.key.startsWith(u'&');) {
            qsizetype end = i + 1;
            while (end < text.size() && chars[end] != u';' && chars[end] != u'&')
                ++end;
            if (end == text.size())
                break;
            if (chars[end] == u'&') {
                i = end;
                continue;
            }
            const qsizetype start = i;
            i = text.indexOf(u'&', end + 1);
            const auto name = QStringView(text).sliced(start + 1, end - start - 1);
            static const QStringView predefined[] = {u"lt", u"gt", u"amp", u"apos", u"quot"};
            if (name.startsWith(u'#') || std::find(std::begin(predefined), std::end(predefined), name) != std::end(predefined))
                continue;
            const auto at = index_.constFind(QString::fromRawData(chars + start, end - start));
            if (at == index_.constEnd())
                continue;
            const Weight inner = weigh(entities_[std::size_t(*at)]);
            weight.peak = std::max(weight.peak, weight.total + inner.peak);
            weight.total += inner.total;
        }
        entity.weighing = false;
        entity.weight = weight;
        return weight;
    }

    std::vector<Entity> entities_;
    QHash<QString, qsizetype> index_;
};

// One read of a file: what the parser reports, taken as it comes.
class XmlRead {
public:
    XmlRead(XML_Parser parser, qsizetype fileSize)
        : parser_(parser), mostDeclaredWalk_(std::max(kLeastDeclaredWalk, kDeclaredWalkPerByte * fileSize))
    {
        XML_SetUserData(parser, this);
        XML_SetXmlDeclHandler(parser, declaration);
        XML_SetStartElementHandler(parser, startElement);
        XML_SetEndElementHandler(parser, endElement);
        XML_SetEntityDeclHandler(parser, entityDeclaration);
        XML_SetAttlistDeclHandler(parser, attributeDeclaration);
        XML_SetEndDoctypeDeclHandler(parser, doctypeEnd);
    }

    XmlSatellites out;
    std::string refusal; // why a bound of the reader's own stopped the parser
    qint64 line = 0;
    qint64 column = 0;

private:
    // An element, by its index in the table of elements.
    static constexpr std::uint16_t kNoElement = ElementTable::kNone;

    void stop(std::string why)
    {
        refusal = std::move(why);
        line = qint64(XML_GetCurrentLineNumber(parser_));
        column = qint64(XML_GetCurrentColumnNumber(parser_)) + 1;
        XML_StopParser(parser_, XML_FALSE);
    }

    // The refusals of bounds the parser's handlers check at every tag, made
    // out of line, so that those handlers keep small frames: the
    // sanitizers set up each of their locals at each call.
    [[gnu::noinline]] void stopNestedDeeper()
    {
        stop("its elements nest more than " + std::to_string(kDeepestElement)
             + " deep, deeper than any satellite list needs");
    }
    [[gnu::noinline]] void stopDefaultingMore()
    {
        stop("its DOCTYPE adds more than " + std::to_string(kMostDefaultedAttributes)
             + " attributes to its tags, more than any satellite list needs");
    }
    [[gnu::noinline]] void stopWalkingMore()
    {
        stop("its DOCTYPE declares more attributes for its tags than any satellite list needs");
    }
    [[gnu::noinline]] void stopNamingMore()
    {
        stop("it names more than " + std::to_string(kMostElementNames) + " elements, more than any satellite list needs");
    }

    static XmlRead &of(void *data) { return *static_cast<XmlRead *>(data); }

    // Counts the attributes a DOCTYPE's defaults add to a tag (they follow
    // those the tag gives); stops the parser past the bound.
    [[gnu::noinline]] bool countDefaults(const XML_Char **attributes)
    {
        for (auto a = attributes + XML_GetSpecifiedAttributeCount(parser_); *a; a += 2) {
            if (++defaulted_ > kMostDefaultedAttributes) {
                stopDefaultingMore();
                return false;
            }
        }
        return true;
    }

    // Counts the attributes the parser went over, declared for an element;
    // stops the parser past the bound.
    bool walkDeclared(qint64 attributes)
    {
        declaredWalk_ += attributes;
        if (declaredWalk_ <= mostDeclaredWalk_)
            return true;
        stopWalkingMore();
        return false;
    }

    // The element of this name, with the count of the attributes declared
    // for it, made where the name is new; none once the parser is stopped
    // past the bound of names.
    std::uint16_t element(const Name &name)
    {
        if (const auto found = elements_.find(name); found != kNoElement)
            return found;
        if (elements_.size() == std::size_t(kMostElementNames)) {
            stopNamingMore();
            return kNoElement;
        }
        return elements_.add(name);
    }

    // How many of the attributes a tag gives the parser looks up again
    // among those declared for its element to find their type: each whose
    // name is declared of a type other than CDATA and whose value it
    // normalizes. Where the tag's own text cannot be read (an entity made
    // it), each of those names counts. Asked only once a name is declared
    // of another type, and out of line, so that the handler of every tag
    // keeps a small frame.
    [[gnu::noinline]] qint64 typedLookups(std::string_view element, const XML_Char **attributes)
    {
        const auto typed = [this](const XML_Char *name) {
            return typedNames_.find(std::string_view(name)) != typedNames_.end();
        };
        const int given = XML_GetSpecifiedAttributeCount(parser_) / 2;
        int offset = 0;
        int size = 0;
        const char *input = XML_GetInputContext(parser_, &offset, &size);
        const int length = XML_GetCurrentByteCount(parser_);
        if (input && offset >= 0 && length > 0 && length <= size - offset) {
            if (const auto count = normalizedAmong(std::string_view(input + offset, std::size_t(length)), element,
                                                   attributes, given, typed))
                return *count;
        }
        qint64 count = 0;
        for (int i = 0; i < given; ++i)
            count += typed(attributes[2 * i]) ? 1 : 0;
        return count;
    }

    // Counts the attributes declared for the element of a tag: the parser
    // went over them to add their defaults, and again for each attribute
    // the tag gives that it looked up. An element is looked up once for its
    // tags in a row (to be counted among the names where it is new), and,
    // once attributes are declared, the look-up counts too; the element of
    // the tags before those is at hand, as a satellite's is between its
    // transponders, without the table.
    bool walkTag(const Name &name, const XML_Char **attributes)
    {
        qint64 walked = 0;
        if (lastElement_ == kNoElement || !elements_[lastElement_].is(name)) {
            const auto found = otherElement_ != kNoElement && elements_[otherElement_].is(name) ? otherElement_
                                                                                                : element(name);
            if (found == kNoElement)
                return false;
            otherElement_ = lastElement_;
            lastElement_ = found;
            walked = declared_ > 0 ? kLookupWalk : 0;
        }
        if (const qint64 declared = elements_[lastElement_].declared; declared > 0)
            walked += declared * (1 + (typedNames_.empty() ? 0 : typedLookups(name.text, attributes)));
        return walked == 0 || walkDeclared(walked);
    }

    // The values of the attributes of these names, each where the tag
    // holds it; an attribute by its whole name, as QXmlStreamReader's
    // qualified name of it, so that a prefixed one never counts as one of
    // these. A value a default gives is read again at every tag it is given
    // to, so its length is counted, no further than what is left of the
    // bound; nothing once the parser is stopped past it.
    template <std::size_t N>
    std::optional<std::array<const XML_Char *, N>> values(const XML_Char **attributes,
                                                          const std::string_view (&names)[N])
    {
        std::array<const XML_Char *, N> found{};
        const XML_Char **defaults = attributes + XML_GetSpecifiedAttributeCount(parser_);
        for (auto a = attributes; *a; a += 2) {
            for (std::size_t i = 0; i < N; ++i) {
                if (found[i] || !isName(a[0], names[i]))
                    continue;
                found[i] = a[1];
                if (a >= defaults) {
                    const auto left = std::size_t(kMostDefaultedText - defaultedText_);
                    defaultedText_ += qint64(strnlen(a[1], left + 1));
                    if (defaultedText_ > kMostDefaultedText) {
                        stop("its DOCTYPE gives its satellites and transponders more than "
                             + std::to_string(kMostDefaultedText >> 20)
                             + " MiB of values, more than any satellite list needs");
                        return std::nullopt;
                    }
                }
                break;
            }
        }
        return found;
    }

    static void XMLCALL declaration(void *data, const XML_Char *version, const XML_Char *, int)
    {
        if (version && std::string_view(version) != "1.0")
            of(data).stop("it is XML version " + std::string(version) + ", and only version 1.0 can be read");
    }

    static void XMLCALL startElement(void *data, const XML_Char *name, const XML_Char **attributes)
    {
        auto &read = of(data);
        if (++read.depth_ > kDeepestElement) {
            read.stopNestedDeeper();
            return;
        }
        if (read.declaresDefaults_ && !read.countDefaults(attributes))
            return;
        const TagName tag(name);
        if (!read.walkTag(tag.qualified, attributes))
            return;
        if (!read.rootSeen_)
            read.takeRoot(tag.local.text);
        if (tag.local == kSatellite)
            read.satellite(attributes);
        else if (read.inSatellite_ && tag.local == kTransponder)
            read.transponder(attributes);
    }

    [[gnu::noinline]] void takeRoot(std::string_view local)
    {
        rootSeen_ = true;
        out.root = nameOf(local);
        inList_ = local == "satellites";
    }

    [[gnu::noinline]] void satellite(const XML_Char **attributes)
    {
        inSatellite_ = false;
        if (!inList_) {
            ++out.outsideList;
            return;
        }
        const auto found = values(attributes, {"position", "name"});
        if (!found)
            return;
        const auto [position, satName] = *found;
        if (!position || onlySpace(position)) {
            ++out.withoutPosition;
            return;
        }
        if (out.satellites.size() == kMaxImportCount) {
            ++out.notKept;
            return;
        }
        XmlSatellite s;
        s.name = nameOf(satName ? satName : "");
        const auto tenths = number(position);
        if (tenths >= std::numeric_limits<std::int32_t>::min() && tenths <= std::numeric_limits<std::int32_t>::max())
            s.position = static_cast<std::int32_t>(tenths);
        out.satellites.push_back(std::move(s));
        inSatellite_ = true;
    }

    [[gnu::noinline]] void transponder(const XML_Char **attributes)
    {
        auto &s = out.satellites.back();
        if (s.transponders.size() == kMaxImportCount) {
            ++s.leftOut;
            return;
        }
        const auto found = values(attributes, {"frequency", "symbol_rate", "polarization", "fec_inner", "system",
                                               "modulation", "pilot"});
        if (!found)
            return;
        const auto &v = *found;
        const auto text = [](const XML_Char *value) { return std::string_view(value ? value : ""); };
        XmlTransponder t;
        t.frequency = number(text(v[0]), Rounding::Floor);
        t.symbolRate = number(text(v[1]));
        t.polarization = number(text(v[2]));
        t.fec = number(text(v[3]));
        t.system = number(text(v[4]));
        t.modulation = number(text(v[5]));
        t.pilot = number(text(v[6]));
        s.transponders.push_back(t);
    }

    static void XMLCALL endElement(void *data, const XML_Char *name)
    {
        auto &read = of(data);
        --read.depth_;
        if (read.inSatellite_ && TagName(name).local == kSatellite)
            read.inSatellite_ = false;
    }

    static void XMLCALL entityDeclaration(void *data, const XML_Char *name, int parameter, const XML_Char *value,
                                          int length, const XML_Char *, const XML_Char *, const XML_Char *,
                                          const XML_Char *)
    {
        auto &read = of(data);
        if (++read.entities_ > kMostEntities) {
            read.stop("its DOCTYPE declares more than " + std::to_string(kMostEntities)
                      + " entities, more than any satellite list needs");
            return;
        }
        read.weights_.declare(parameter != 0, name,
                              value ? std::optional(QString::fromUtf8(value, length)) : std::nullopt,
                              qint64(XML_GetCurrentLineNumber(read.parser_)));
    }

    static void XMLCALL attributeDeclaration(void *data, const XML_Char *element, const XML_Char *name,
                                             const XML_Char *type, const XML_Char *byDefault, int)
    {
        auto &read = of(data);
        if (++read.declared_ > kMostDeclaredAttributes) {
            read.stop("its DOCTYPE declares more than " + std::to_string(kMostDeclaredAttributes)
                      + " attributes, more than any satellite list needs");
            return;
        }
        const bool typed = std::strcmp(type, "CDATA") != 0;
        if (typed && ++read.typed_ > kMostTypedAttributes) {
            read.stop("its DOCTYPE declares more than " + std::to_string(kMostTypedAttributes)
                      + " attributes of a type other than CDATA, more than any satellite list needs");
            return;
        }
        // The parser compares a default or an ID with each attribute
        // declared before it for the element.
        const auto declaredFor = read.element(Name(element));
        if (declaredFor == kNoElement
            || ((byDefault || std::strcmp(type, "ID") == 0) && !read.walkDeclared(read.elements_[declaredFor].declared)))
            return;
        ++read.elements_[declaredFor].declared;
        if (typed)
            read.typedNames_.emplace(name);
        if (byDefault)
            read.declaresDefaults_ = true;
    }

    static void XMLCALL doctypeEnd(void *data)
    {
        auto &read = of(data);
        if (const auto entity = read.weights_.firstPastLimit()) {
            read.stop("the entity \"" + nameBytes(entity->name) + "\" declared on line " + std::to_string(entity->line)
                      + " expands to more than " + std::to_string(kEntityExpansionLimit)
                      + " characters, more than any satellite list needs");
        }
    }

    XML_Parser parser_;
    int depth_ = 0;
    int entities_ = 0;
    EntityWeights weights_;
    qint64 declared_ = 0; // attributes declared
    qint64 typed_ = 0; // those of a type other than CDATA
    std::unordered_set<std::string, NameHash, std::equal_to<>> typedNames_; // their names
    // The elements met in tags and declarations, each with the attributes
    // declared for it; looked up by the name of each tag, as it comes. The
    // last tag's, and the one before it, are not looked up again.
    ElementTable elements_;
    std::uint16_t lastElement_ = kNoElement;
    std::uint16_t otherElement_ = kNoElement; // the element of the tags before the last tag's
    const qint64 mostDeclaredWalk_;
    qint64 declaredWalk_ = 0;
    bool declaresDefaults_ = false;
    qint64 defaulted_ = 0;
    qint64 defaultedText_ = 0;
    bool rootSeen_ = false;
    bool inList_ = false; // the root element is <satellites>
    bool inSatellite_ = false;
};

// The parser's memory, counted by the block as it takes and gives it back,
// as far as it uses each: its input buffer as far into it as text was ever
// written, a block it doubled (a string it builds, an array it fills) at
// the size it had, which it had filled when it asked for more, until it
// asks for more again, and every other block whole. A block of
// kMappedBlock or more is mapped of its own, so that the pages of one the
// parser doubles are taken only as it writes them and those of one it
// gives back leave the process at once, as its input buffer does each time
// it moves to a larger one. A block taken while the parser makes room for
// text is that buffer. The bound grows with the text the parser is given.
// Past it the parser is refused memory, and stops, saying so. The parser's
// memory functions take no data of their own: the count of the read on
// this thread is found through `current`.
class ParserMemory {
public:
    ParserMemory()
        : outer_(current)
    {
        current = this;
    }
    ~ParserMemory() { current = outer_; }
    ParserMemory(const ParserMemory &) = delete;
    ParserMemory &operator=(const ParserMemory &) = delete;

    static const XML_Memory_Handling_Suite suite;

    qint64 bound() const
    {
        return std::max(kLeastParserMemory, kParserMemoryPerByte * given_ + kParserMemoryBeyondText);
    }
    // The parser was refused a block past the bound.
    bool refused() const { return refused_; }

    // The parser was given this much more text, counted in UTF-8.
    void gave(qint64 bytes) { given_ += bytes; }

    // The parser is freed: what it gives back is no longer counted.
    static void freeing()
    {
        if (current)
            current->freeing_ = true;
    }

    // While this lives, what the parser takes is its input buffer.
    class MakingRoom {
    public:
        MakingRoom() { current->makingRoom_ = true; }
        ~MakingRoom() { current->makingRoom_ = false; }
        MakingRoom(const MakingRoom &) = delete;
        MakingRoom &operator=(const MakingRoom &) = delete;
    };

    // Text was written into the input buffer up to `end`.
    void wrote(const char *end)
    {
        for (void *block : buffers_) {
            auto &mapped = mapped_.at(block);
            const auto *start = static_cast<const char *>(block);
            if (end > start && std::size_t(end - start) <= mapped.length && end - start > mapped.counted) {
                held_ += (end - start) - mapped.counted;
                mapped.counted = end - start;
            }
        }
    }

private:
    // Blocks this large are mapped of their own.
    static constexpr std::size_t kMappedBlock = 256 * 1024;

    struct Mapped {
        std::size_t length; // of the mapping
        qint64 counted;
    };

    static std::size_t pages(std::size_t size)
    {
        static const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        return (size + page - 1) / page * page;
    }

    static void *take(std::size_t size)
    {
        auto *memory = current;
        if (!memory)
            return std::malloc(size);
        if (!memory->makingRoom_ && size < kMappedBlock) {
            if (!memory->fits(qint64(size)))
                return nullptr;
            void *block = std::malloc(size);
            if (block)
                memory->held_ += qint64(malloc_usable_size(block));
            return block;
        }
        const std::size_t length = pages(size);
        const qint64 counted = memory->makingRoom_ ? 0 : qint64(length);
        if (!memory->fits(counted))
            return nullptr;
        void *block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
        memory->mapped_.emplace(block, Mapped{length, counted});
        memory->held_ += counted;
        if (memory->makingRoom_)
            memory->buffers_.push_back(block);
        return block;
    }

    static void *grow(void *block, std::size_t size)
    {
        auto *memory = current;
        if (!block)
            return take(size);
        if (!memory)
            return std::realloc(block, size);
        const auto mapped = memory->mappedOf(block);
        const auto before = mapped != memory->mapped_.end() ? mapped->second.length : malloc_usable_size(block);
        const qint64 was = mapped != memory->mapped_.end() ? mapped->second.counted : qint64(before);
        if (size <= before && mapped != memory->mapped_.end())
            return block;
        // A block grown to no more than twice its size is one the parser
        // filled and doubles: it counts the size it had. An input buffer
        // counts what was written into it.
        const bool buffer = std::find(memory->buffers_.begin(), memory->buffers_.end(), block) != memory->buffers_.end();
        const bool doubled = size > before && size <= 2 * before;
        if (size < kMappedBlock && mapped == memory->mapped_.end()) {
            if (qint64(size) > was && !memory->fits(qint64(size) - was))
                return nullptr;
            void *grown = std::realloc(block, size);
            if (grown)
                memory->held_ += qint64(malloc_usable_size(grown)) - was;
            return grown;
        }
        const std::size_t length = pages(size);
        const qint64 counted = buffer ? was : doubled ? qint64(before) : qint64(length);
        if (counted > was && !memory->fits(counted - was))
            return nullptr;
        void *grown = nullptr;
        if (mapped != memory->mapped_.end()) {
            grown = mremap(block, before, length, MREMAP_MAYMOVE);
            if (grown == MAP_FAILED)
                return nullptr;
            memory->mapped_.erase(mapped);
        } else {
            grown = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown == MAP_FAILED)
                return nullptr;
            std::memcpy(grown, block, before);
            std::free(block);
        }
        memory->mapped_.emplace(grown, Mapped{length, counted});
        memory->held_ += counted - was;
        if (buffer)
            *std::find(memory->buffers_.begin(), memory->buffers_.end(), block) = grown;
        return grown;
    }

    static void give(void *block)
    {
        auto *memory = current;
        if (!block)
            return;
        if (!memory) {
            std::free(block);
            return;
        }
        if (const auto mapped = memory->mappedOf(block); mapped != memory->mapped_.end()) {
            memory->held_ -= mapped->second.counted;
            munmap(block, mapped->second.length);
            memory->mapped_.erase(mapped);
            std::erase(memory->buffers_, block);
            return;
        }
        if (!memory->freeing_)
            memory->held_ -= qint64(malloc_usable_size(block));
        std::free(block);
    }

    bool fits(qint64 more)
    {
        if (held_ + more <= bound())
            return true;
        refused_ = true;
        return false;
    }

    // The mapping of a block, if it is one: a mapping starts at a page.
    std::unordered_map<void *, Mapped>::iterator mappedOf(void *block)
    {
        static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        return std::uintptr_t(block) % page == 0 ? mapped_.find(block) : mapped_.end();
    }

    static thread_local ParserMemory *current;

    ParserMemory *const outer_;
    qint64 given_ = 0; // the text given, counted in UTF-8
    qint64 held_ = 0;
    std::unordered_map<void *, Mapped> mapped_; // the mapped blocks
    std::vector<void *> buffers_; // the input buffer, and the one the parser leaves while it moves
    bool makingRoom_ = false;
    bool refused_ = false;
    bool freeing_ = false;
};

thread_local ParserMemory *ParserMemory::current = nullptr;
const XML_Memory_Handling_Suite ParserMemory::suite{ParserMemory::take, ParserMemory::grow, ParserMemory::give};

// The bytes of ISO-8859-1 text in UTF-8: two for each past ASCII.
qint64 utf8Length(std::string_view latin1)
{
    return qint64(latin1.size())
         + std::count_if(latin1.begin(), latin1.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

struct ParserFree {
    void operator()(XML_Parser parser) const
    {
        ParserMemory::freeing();
        XML_ParserFree(parser);
    }
};

} // namespace

XmlSatellites readSatellitesXml(const QByteArray &file)
{
    XmlSource source(file);
    ParserMemory memory;
    // The parser decodes ISO-8859-1 into UTF-8 itself.
    const bool latin1 = source.encoding() && std::strcmp(source.encoding(), "ISO-8859-1") == 0;
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(
        XML_ParserCreate_MM(source.encoding(), &ParserMemory::suite, nullptr));
    if (!parser) {
        XmlSatellites out;
        out.error = "satellites.xml could not be read: there is not enough memory to read it.";
        return out;
    }
    // Parameter entities the DOCTYPE declares are read, as QXmlStreamReader
    // reads them; no external entity or subset is ever fetched.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), kMostAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), kAmplificationThreshold);
    XmlRead read(parser.get(), file.size());

    std::string refusal;
    qint64 line = 0;
    qint64 column = 0;
    qint64 given = 0;
    for (bool last = false; !last;) {
        // Room for a piece, and for the start of a comment or text that the
        // parser holds, not ended yet, once more; or for all that is left of
        // the text where that is no more than twice what the parser holds,
        // so that it moves what it holds to a larger buffer no more.
        const qint64 held = given - std::max<qint64>(XML_GetCurrentByteIndex(parser.get()), 0);
        qint64 piece = std::max<qint64>(held, source.leastRoom());
        if (const qint64 left = source.likelyLeft(); left <= 2 * held)
            piece = std::max(piece, left + source.leastRoom());
        const auto room = int(std::clamp<qint64>(piece, kPiece, kMostPiece));
        void *buffer = nullptr;
        {
            const ParserMemory::MakingRoom makingRoom;
            buffer = XML_GetBuffer(parser.get(), room);
        }
        const qsizetype n = buffer ? source.read(static_cast<char *>(buffer), room) : 0;
        if (buffer) {
            memory.wrote(static_cast<const char *>(buffer) + n);
            memory.gave(latin1 ? utf8Length(std::string_view(static_cast<const char *>(buffer), std::size_t(n))) : n);
        }
        if (!source.refusal().empty()) {
            refusal = source.refusal();
            line = source.line();
            column = source.column();
            break;
        }
        last = source.atEnd();
        if (!buffer || XML_ParseBuffer(parser.get(), int(n), last) != XML_STATUS_OK) {
            const auto code = XML_GetErrorCode(parser.get());
            if (code == XML_ERROR_ABORTED) {
                refusal = read.refusal;
                line = read.line;
                column = read.column;
            } else {
                if (code == XML_ERROR_NO_MEMORY && memory.refused())
                    refusal = "reading it takes more than " + std::to_string(memory.bound() >> 20)
                              + " MiB of memory, more than any satellite list needs";
                else if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
                    refusal = "its entities add more text than any satellite list needs";
                else
                    refusal = XML_ErrorString(code);
                line = qint64(XML_GetCurrentLineNumber(parser.get()));
                column = qint64(XML_GetCurrentColumnNumber(parser.get())) + 1;
            }
            break;
        }
        given += n;
    }
    if (!refusal.empty()) {
        XmlSatellites out;
        out.error = refusalText(refusal, line, column);
        return out;
    }
    return std::move(read.out);
}

std::string importNotes(const XmlSatellites &xml)
{
    std::vector<LeftOut> cut;
    for (const auto &s : xml.satellites)
        if (s.leftOut > 0)
            cut.push_back({s.name, s.leftOut});
    std::string text = leftOutText(cut);
    const auto skipped = skippedText(xml);
    if (!skipped.empty())
        text += (text.empty() ? "" : "\r\n\r\n") + skipped;
    return text;
}

ImportTransponder mapTransponder(const XmlTransponder &t)
{
    ImportTransponder m;
    m.frequency = unsigned32(t.frequency);
    m.symbolRate = unsigned32(t.symbolRate);
    // Circular left and right go to the two linear choices the receiver has.
    m.pol = t.polarization == 1 || t.polarization == 3 ? 1 : 0;
    m.fec = byte(t.fec);
    m.pilot = t.pilot > 0 ? 1 : 0;
    m.system = byte(t.system);
    m.modulation = t.modulation == 0 ? 1 : byte(t.modulation);
    return m;
}

EditResult importSatellitesXml(SatelliteImages images, const XmlSatellites &xml)
{
    if (xml.satellites.empty())
        return EditResult::refuse(noSatelliteText(xml));
    if (xml.notKept > 0)
        return EditResult::refuse(tooManyToImportText(xml.satelliteCount()));
    return importSatellites(images, directImport(xml));
}

std::vector<ImportSatellite> directImport(const XmlSatellites &xml)
{
    std::vector<ImportSatellite> out;
    out.reserve(xml.satellites.size());
    for (const auto &s : xml.satellites) {
        ImportSatellite i{s.name, s.position, {}};
        i.transponders.reserve(s.transponders.size());
        for (const auto &t : s.transponders)
            i.transponders.push_back(mapTransponder(t));
        out.push_back(std::move(i));
    }
    return out;
}

EditResult importThroughFields(SatelliteImages images, const XmlSatellites &xml, FieldImportReport *report)
{
    FieldImportReport done;
    if (report)
        *report = done;
    // The adds go into copies, taken only when the whole file went in.
    ByteImage dvbs = images.dvbs;
    ByteImage ant = images.ant;
    // "Add Sat" adds nothing while no satellite is listed.
    AddRun run({dvbs, ant});
    if (run.satellites() == 0)
        return {};
    if (xml.satellites.empty())
        return EditResult::refuse(noSatelliteText(xml));
    if (run.satellites() + xml.satelliteCount() > kMaxImportCount)
        return EditResult::refuse(tooManyToImportText(xml.satelliteCount(), run.satellites()));
    const auto refused = [](const XmlSatellite &at, const EditResult &result) {
        return EditResult::refuse("satellites.xml was not imported: the satellite " + at.name
                                  + " was refused.\r\n\r\n" + result.refusal);
    };
    int last = -1;
    // Whether the last record written was a satellite's: its add read
    // antenna_list.dat again after the links.
    bool satelliteLast = false;
    for (const auto &xs : xml.satellites) {
        // The fields as a new satellite with default antenna settings fills
        // them.
        SatelliteEdit sat;
        sat.name = xs.name;
        const auto shown = dvbs::formatPosition(xs.position);
        sat.position = shown.degrees;
        sat.west = shown.west;
        sat.lnbFreq = "1";
        sat.power = 1;
        sat.longitude = "209";
        sat.latitude = "420";
        const auto added = run.addSatellite(sat);
        if (added.refused() || added.change.empty())
            return refused(xs, added);
        last = added.change.satellite;
        ++done.satellites;
        satelliteLast = true;
        for (const auto &xt : xs.transponders) {
            const auto mapped = mapTransponder(xt);
            // Only what the option lists hold can be chosen in them.
            if (xt.fec < 0 || xt.fec > 9 || xt.system < 0 || xt.system > 1 || mapped.modulation < 1
                || mapped.modulation > 2) {
                ++done.skipped;
                continue;
            }
            TransponderEdit tp;
            tp.frequency = std::to_string(xt.frequency);
            tp.symbolRate = std::to_string(xt.symbolRate);
            tp.fec = static_cast<int>(xt.fec);
            tp.pol = mapped.pol;
            tp.system = static_cast<int>(xt.system);
            tp.modulation = mapped.modulation - 1;
            tp.satellitePosition = sat.position;
            tp.west = sat.west;
            const auto result = run.addTransponder(tp);
            if (result.refused() || result.change.empty())
                return refused(xs, result);
            ++done.transponders;
            satelliteLast = false;
        }
    }
    run.finish();
    images.dvbs = std::move(dvbs);
    images.ant = std::move(ant);
    if (report)
        *report = done;
    Change change(Change::Satellites | Change::Antenna);
    change.satellite = last;
    change.relinked = true;
    change.antennaReadLast = satelliteLast;
    return EditResult::changed(change);
}

} // namespace kestrovan::satellites
