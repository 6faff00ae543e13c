// The text of a satellites.xml as the XML parser reads it, piece by piece:
// the characters QXmlStreamReader reads from the same bytes, given to the
// parser in an encoding it knows.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <string>
#include <vector>

namespace kestrovan::satellites {

// A file is decoded by its byte order mark, else as UTF-16 or UTF-32 where
// its first '<' shows either, else as UTF-8; from the end of its XML
// declaration on, by the encoding the declaration names, decoded again from
// the file's start as Qt's decoder of that name decodes it and going on at
// the character where the declaration ended. A declaration that names a
// second encoding is refused there, and one that the encoding it names
// reads as more characters than its first decoding (a UTF-8 byte order
// mark before a single-byte encoding's name, say) where it ends, so that
// no character of it reaches the parser twice. The parser is
// given the file's own bytes where they are UTF-8 or ISO-8859-1 from start
// to end; any other file is decoded here, a part at a time, and given to it
// in UTF-8 (UTF-16 too: the parser would take a surrogate of no pair
// together with the character after it, and it reads UTF-8 faster and
// holds it in less room). A file naming an encoding Qt has no decoder for,
// or holding bytes its encoding does not allow, is refused, saying so.
class XmlSource {
public:
    // The file must outlive the source.
    explicit XmlSource(const QByteArray &file);
    XmlSource(const XmlSource &) = delete;
    XmlSource &operator=(const XmlSource &) = delete;

    // The parser's name for the encoding of what it is given.
    const char *encoding() const { return encoding_; }

    // The least room `read` takes.
    qsizetype leastRoom() const;
    // What is likely left of the text: all of it where the file is given
    // as it is, else what is left of the file at the rate the text so far
    // took in UTF-8.
    qsizetype likelyLeft() const;
    // Writes the next part of what the parser reads into `out`, which has
    // room for `room` bytes, and returns how many it wrote. Nothing once
    // the text cannot be read on: `refusal` says why.
    qsizetype read(char *out, qsizetype room);
    // Everything was given.
    bool atEnd() const { return at_ >= file_.size() && head_.isEmpty(); }

    // Why the text cannot be read, in the import's words, and the line and
    // column where; empty while it can.
    const std::string &refusal() const { return refusal_; }
    qint64 line() const { return line_; }
    qint64 column() const { return column_; }

private:
    std::string undecodable() const;
    void refuse(std::string why, QStringView text, qsizetype at);
    void refuseUndecodable(qsizetype from, qsizetype to);

    const QByteArray &file_;
    const char *encoding_ = nullptr;
    qsizetype at_ = 0; // the next byte of the file to give or decode
    qsizetype written_ = 0; // the bytes given so far

    // The name decoders of the text are opened by (the one the file
    // declares, else Qt's of the encoding its first bytes show), and the
    // encoding's name as a refusal gives it.
    QByteArray decoderName_;
    std::string encodingName_;

    // Where the file is decoded here: its decoder, the characters given
    // before the decoder's own (the first decoding's XML declaration) and
    // how many of its own those stand for, and the encoder of what the
    // parser is given.
    std::optional<QStringDecoder> decoder_;
    std::vector<QChar> decoded_; // the slice last decoded
    QString head_;
    qsizetype skip_ = 0;
    QStringEncoder encoder_;

    std::string refusal_;
    qint64 line_ = 1;
    qint64 column_ = 1;
};

} // namespace kestrovan::satellites
