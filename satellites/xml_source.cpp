#include "xml_source.h"

#include "text/name_text.h"

#include <algorithm>
#include <cstring>

namespace kestrovan::satellites {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

struct Declaration {
    qsizetype end = 0; // just after its "?>"; 0 where the text opens with none
    bool ended = false; // its "?>" is in the text
    std::optional<QString> encoding; // the first it names
    qsizetype secondEncoding = -1; // where a second "encoding" stands, if one does
};

// The XML declaration that opens the text, read as QXmlStreamReader reads
// it: its pseudo-attributes in quotes, a "?>" in a quoted value ending
// nothing. Its pseudo-attributes are read no further than a second
// encoding, which XML does not allow it.
Declaration xmlDeclaration(QStringView text)
{
    Declaration d;
    const qsizetype size = text.size();
    if (size < 6 || !text.startsWith(u"<?xml") || !isSpace(text[5]))
        return d;
    qsizetype i = 5;
    for (;;) {
        while (i < size && isSpace(text[i]))
            ++i;
        const qsizetype name = i;
        while (i < size && !isSpace(text[i]) && text[i] != u'=' && text[i] != u'?' && !isQuote(text[i]))
            ++i;
        const auto key = text.sliced(name, i - name);
        while (i < size && isSpace(text[i]))
            ++i;
        if (key.isEmpty() || i >= size || text[i] != u'=')
            break;
        ++i;
        while (i < size && isSpace(text[i]))
            ++i;
        if (i >= size || !isQuote(text[i]))
            break;
        const qsizetype close = text.indexOf(text[i], i + 1);
        if (close < 0)
            break;
        if (key == u"encoding") {
            if (d.encoding) {
                d.secondEncoding = name;
                break;
            }
            d.encoding = text.sliced(i + 1, close - i - 1).toString();
        }
        i = close + 1;
    }
    // Where it ends, quoted values passed over.
    QChar quote;
    for (i = 5; i < size; ++i) {
        const QChar c = text[i];
        if (!quote.isNull())
            quote = c == quote ? QChar() : quote;
        else if (isQuote(c))
            quote = c;
        else if (c == u'?' && i + 1 < size && text[i + 1] == u'>')
            break;
    }
    d.ended = i + 1 < size;
    d.end = std::min(i + 2, size);
    return d;
}

// The declaration of a file decoded by `encoding`, and the text it was read
// from: a first part of the file, longer as long as the declaration runs
// on.
std::pair<Declaration, QString> declarationOf(const QByteArray &file, QStringConverter::Encoding encoding)
{
    for (qsizetype bytes = 512;; bytes *= 8) {
        QStringDecoder decoder(encoding);
        QString head = decoder.decode(QByteArrayView(file).first(std::min(bytes, file.size())));
        auto declaration = xmlDeclaration(head);
        if (declaration.end == 0 || declaration.ended || bytes >= file.size())
            return {std::move(declaration), std::move(head)};
    }
}

// As QXmlStreamReader takes an encoding's name: a letter, then letters,
// digits, '.', '_' and '-'.
bool isEncodingName(QStringView name)
{
    const auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (name.isEmpty() || !letter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) {
        return letter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
    });
}

// The part of the file decoded at a time.
constexpr qsizetype kSlice = 64 * 1024;

// A UTF-16 code unit takes at most three bytes in UTF-8.
constexpr qsizetype kUtf8PerUnit = 3;

// Whether the decoder of this name makes more characters of the bytes that
// the first decoding, by `first`, read the declaration from (a byte order
// mark included) than that decoding made of them. Both are counted a part
// at a time, however long the declaration.
bool readAsMore(const QByteArray &file, QStringConverter::Encoding first, QStringView declaration, const QByteArray &name)
{
    QStringEncoder encoder(first);
    const QByteArray mark = encoder.encode(QString(QChar::ByteOrderMark));
    qsizetype bytes = file.startsWith(mark) ? mark.size() : 0;
    for (qsizetype at = 0; at < declaration.size(); at += kSlice)
        bytes += QByteArray(encoder.encode(declaration.sliced(at, std::min(kSlice, declaration.size() - at)))).size();
    bytes = std::min(bytes, file.size());
    QStringDecoder decoder(name.constData());
    qsizetype characters = 0;
    for (qsizetype at = 0; at < bytes && characters <= declaration.size(); at += kSlice)
        characters += QString(decoder.decode(QByteArrayView(file).sliced(at, std::min(kSlice, bytes - at)))).size();
    return characters > declaration.size();
}

// Where the first surrogate lies that is not one of a pair.
qsizetype unpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return text.size();
}

} // namespace

XmlSource::XmlSource(const QByteArray &file) : file_(file)
{
    const auto first = QStringConverter::encodingForData(file, u'<').value_or(QStringConverter::Utf8);
    auto [declaration, head] = declarationOf(file, first);
    // The encoding the declaration names takes the place of the first, its
    // decoders opened by the name the file gives it: Qt names no decoder of
    // some that it opens (Thai, Korean, Chinese and IBM code pages among
    // them).
    QStringDecoder last(first);
    decoderName_ = QStringConverter::nameForEncoding(first);
    if (declaration.encoding) {
        const QString &declared = *declaration.encoding;
        if (isEncodingName(declared)) {
            decoderName_ = declared.toLatin1();
            last = QStringDecoder(decoderName_.constData());
        }
        if (!isEncodingName(declared) || !last.isValid()) {
            refuse("the encoding \"" + nameBytes(declared) + "\" it declares cannot be read", head, declaration.end);
            return;
        }
    }
    if (declaration.secondEncoding >= 0) {
        refuse("its XML declaration names more than one encoding", head, declaration.secondEncoding);
        return;
    }
    encodingName_ = last.name() ? std::string(last.name()) : decoderName_.toStdString();
    // The declared encoding goes on at the character where the declaration
    // ended, as the first decoding counts them. Where it reads the bytes of
    // the declaration (a byte order mark the first decoding passed over
    // among them) as more characters than those, the rest of them would be
    // read again after it.
    if (declaration.encoding && readAsMore(file, first, QStringView(head).first(declaration.end), decoderName_)) {
        refuse("its XML declaration, written in " + std::string(QStringConverter::nameForEncoding(first))
                   + ", names the encoding \"" + nameBytes(*declaration.encoding) + "\", which reads it otherwise",
               head, declaration.end);
        return;
    }
    const QByteArrayView lastName(last.name());
    // The parser takes a zero byte among the first two for UTF-16.
    const bool startsWithZero = file.size() >= 2 && (file[0] == 0 || file[1] == 0);
    if (first == QStringConverter::Utf8 && !startsWithZero) {
        if (lastName == "UTF-8")
            encoding_ = "UTF-8";
        else if (lastName == "ISO-8859-1" && !file.startsWith("\xEF\xBB\xBF"))
            encoding_ = "ISO-8859-1";
    }
    if (encoding_)
        return;

    // The text is given in UTF-8 after a byte order mark of its own, so
    // that the parser guesses no encoding from its first bytes and takes a
    // byte order mark the text begins with as a character.
    encoding_ = "UTF-8";
    head_ = QChar(QChar::ByteOrderMark);
    if (declaration.encoding) {
        head_ += QStringView(head).first(declaration.end);
        skip_ = declaration.end;
    }
    // Opened where it stays: a decoder that Qt takes from ICU goes on
    // counting its faults where it was made, moved or not.
    decoder_.emplace(decoderName_.constData());
    encoder_ = QStringEncoder(QStringConverter::Utf8);
}

qsizetype XmlSource::leastRoom() const
{
    return decoder_ ? kUtf8PerUnit * (head_.size() + decoder_->requiredSpace(kSlice) + 1) : 1;
}

qsizetype XmlSource::likelyLeft() const
{
    const qsizetype left = file_.size() - at_;
    if (!decoder_)
        return left;
    if (at_ == 0)
        return kUtf8PerUnit * (head_.size() + left);
    return qsizetype(double(left) * double(written_) / double(at_));
}

qsizetype XmlSource::read(char *out, qsizetype room)
{
    if (!refusal_.empty())
        return 0;
    if (!decoder_) {
        const qsizetype n = std::min(room, file_.size() - at_);
        std::memcpy(out, file_.constData() + at_, std::size_t(n));
        at_ += n;
        return n;
    }
    char *end = encoder_.appendToBuffer(out, head_);
    head_.clear();
    while (at_ < file_.size()) {
        const qsizetype n = std::min(kSlice, file_.size() - at_);
        if ((end - out) + kUtf8PerUnit * (decoder_->requiredSpace(n) + 1) > room)
            break;
        // Decoded into the same room at each slice, so that no slice takes
        // memory of its own.
        decoded_.resize(std::size_t(decoder_->requiredSpace(n)));
        const QChar *decodedEnd = decoder_->appendToBuffer(decoded_.data(), QByteArrayView(file_).sliced(at_, n));
        const QStringView text(decoded_.data(), decodedEnd - decoded_.data());
        if (decoder_->hasError()) {
            refuseUndecodable(at_, at_ + n);
            return 0;
        }
        // The decoder's first characters are those the head stood for.
        const qsizetype skipped = std::min(skip_, text.size());
        skip_ -= skipped;
        const QStringView own = QStringView(text).sliced(skipped);
        end = encoder_.appendToBuffer(end, own);
        if (encoder_.hasError()) {
            // A surrogate of no pair, which no encoding holds as text.
            QStringDecoder again(decoderName_.constData());
            const QString text = again.decode(QByteArrayView(file_).first(at_ + n));
            refuse(undecodable(), text, unpairedSurrogate(text));
            return 0;
        }
        at_ += n;
    }
    written_ += end - out;
    return end - out;
}

std::string XmlSource::undecodable() const
{
    return "it holds bytes that are no text in the encoding \"" + encodingName_ + "\"";
}

void XmlSource::refuse(std::string why, QStringView text, qsizetype at)
{
    refusal_ = std::move(why);
    line_ = 1;
    column_ = 1;
    for (qsizetype i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
}

// The file is decoded again up to the part from `from` to `to`, and that
// part a byte at a time, to the first character its decoder could not
// decode. Each byte's characters are appended as a string of their own, so
// that the text grows by doubling: the decoder's result appended as it is
// has QStringBuilder make room for exactly the text and it, which copies
// the whole text again at every byte.
void XmlSource::refuseUndecodable(qsizetype from, qsizetype to)
{
    QStringDecoder again(decoderName_.constData());
    QString text = again.decode(QByteArrayView(file_).first(from));
    for (qsizetype i = from; i < to && !again.hasError(); ++i)
        text.append(QString(again.decode(QByteArrayView(file_).sliced(i, 1))));
    refuse(undecodable(), text, std::max<qsizetype>(text.size() - 1, 0));
}

} // namespace kestrovan::satellites
