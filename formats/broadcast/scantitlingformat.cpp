// SPDX-License-Identifier: GPL-3.0-or-later
#include "scantitlingformat.h"

#include "colourtags.h"

#include <core/timecode.h>
#include <core/widestrutils.h>
#include <platform/codepage/codepage.h>

#include <array>

namespace Mq::Formats::Broadcast {

using Core::MQText;
namespace CP = Platform::CodePage;

namespace {

// Bytes reserved for each line field in a record. The writer fills all 51 with Fill but copies at
// most MaxFieldBytes of text, so the field's last byte stays Fill.
constexpr int FieldSize = 51;
// The reader looks at only this many bytes of a line field, and the writer cuts longer encoded
// text to it.
constexpr int MaxFieldBytes = 50;
// Pads the line fields. The reader ends a line's text at the first byte of this value.
constexpr uint8_t Fill = 0x7F;
// Line11 and Line12 are the offsets of the two line fields within a 128-byte record. The second
// field runs from 77 to 128, the record's end.
constexpr int Line11 = 20;
constexpr int Line12 = 77;
// The largest count that three bytes hold. Later cues are clamped to it rather than wrapped.
constexpr uint32_t MaxFrames = 0xFFFFFF;

// One metadata text in the header: where it sits, how many bytes it takes, which MetaData member
// it maps to, and the byte that pads its unused rest on writing.
struct TextField
{
    int offset;
    int size;
    QString Core::MetaData::*member;
    char fill;
};

// The reader decodes each field and strips trailing blanks and controls. The writer pads the field
// with its fill byte and then copies the encoded text over it, cut to the field's size.
const std::array<TextField, 6> TextFields = {{
    {22, 10, &Core::MetaData::PublisherName, ' '},
    {40, 28, &Core::MetaData::Title, ' '},
    {68, 28, &Core::MetaData::TranslatorName, '\0'},
    {105, 12, &Core::MetaData::OriginalEpisode, '\0'},
    {148, 24, &Core::MetaData::Comment, '\0'},
    {218, 28, &Core::MetaData::OriginalTitle, '\0'},
}};

// A big-endian frame count in three bytes: 00 01 2C gives 300.
uint32_t frames3(const uint8_t *p)
{
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Writes a cue in the form frames3 reads back. A negative cue becomes 0, and any other cue is
// converted to frames at the current rate.
void putFrames3(uint8_t *p, int32_t ms)
{
    // An unset cue is written as 0, which is how the reader knows it is not set.
    const int32_t frames = ms < 0 ? 0 : Core::MilisecToFrames(ms);
    // Clamping to the 24-bit range keeps a very late cue from wrapping round to a small value.
    const uint32_t value = uint32_t(std::clamp<int64_t>(frames, 0, MaxFrames));
    p[0] = uint8_t(value >> 16);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value);
}

// The header's counts are little-endian 16-bit words: 34 12 gives 0x1234.
uint32_t wordLE(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Only the low 16 bits of value are stored. A count of 65536 is written as 0.
void putWordLE(uint8_t *p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

// Strips every trailing character at or below 0x20, so the ' ' or '\0' padding of a header field
// is not read as text. Trailing blanks of the real text go with it.
QString withoutTrailingControls(QString s)
{
    while (!s.isEmpty() && s.back().unicode() <= 0x20)
        s.chop(1);
    return s;
}

// Copies at most size bytes. Shorter text leaves the bytes already there (the pre-filled padding)
// in place, and longer text is cut without a warning.
void putText(uint8_t *p, int size, const QByteArray &bytes)
{
    std::copy_n(bytes.cbegin(), std::min<qsizetype>(size, bytes.size()), p);
}

// Maps the record's position byte to a justification. The reader passes the whole byte with its
// teletext bit, so odd codes such as 0x53 and 0x55 are listed beside 0x52 and 0x54. Unlisted codes
// give left.
uint8_t justificationOfPosition(uint8_t code)
{
    switch (code) {
    case 2:
    case 0x52:
    case 0x53:
    case 0x57:
        return Core::subRight;
    case 4:
    case 6:
    case 0x14:
    case 0x54:
    case 0x55:
        return Core::subCenter;
    case 0x56:
        return Core::subCenteredLeft;
    default:
        return Core::subLeft;
    }
}

// The inverse for writing. Left and any other justification give 0x50, and the caller ORs in bit 0
// for teletext.
uint8_t positionOfJustification(uint8_t justification)
{
    switch (justification) {
    case Core::subCenter:
        return 0x54;
    case Core::subRight:
        return 0x52;
    case Core::subCenteredLeft:
        return 0x56;
    default:
        return 0x50;
    }
}

} // namespace

// The font name is compared on its first six characters, upper-cased, so "vfontl.d" also counts as
// VFONTL. The caller's table is copied and left unchanged.
ConversionTable ScantitlingTableForFont(const ConversionTable &table, const QString &font)
{
    ConversionTable forFont = table;
    const bool vfontl = font.left(6).toUpper() == QLatin1String("VFONTL");
    forFont.setEntry(QByteArray(1, char(0xBE)), vfontl ? U'-' : U'\u2013');
    forFont.setEntry(QByteArray(1, char(0x2D)), vfontl ? U'\u2013' : U'-');
    return forFont;
}

bool ReadScantitling(QByteArrayView data, Core::TMemManager &document, FormatOperation &operation,
                     const ConversionTable &table, uint8_t &languageCode)
{
    // The document is cleared before any check, so a refused file leaves one empty subtitle rather
    // than the old document.
    document.Clear();
    if (data.size() < ScantitlingHeaderSize) {
        document.SetCount(1);
        operation.warn(QStringLiteral("The file is too short to hold a Scantitling header."));
        operation.progress(0);
        return false;
    }
    // The whole file is addressed through this pointer; a record is header + its file offset.
    const auto *header = reinterpret_cast<const uint8_t *>(data.data());
    // The header holds the subtitle count twice and the count + 1 once: any other file of 384
    // bytes or more fails this.
    const uint32_t count = wordLE(header + 179);
    // count + 1 is masked to 16 bits to match the writer, whose word store truncates it. Counts of
    // 3 need the words 3, 3 and 4; a count of 0xFFFF needs 0 at 210.
    if (wordLE(header + 208) != count || wordLE(header + 210) != ((count + 1) & 0xFFFF)) {
        document.SetCount(1);
        operation.warn(QStringLiteral("The file is not a Scantitling file: its header does not "
                                      "hold a subtitle count."));
        operation.progress(0);
        return false;
    }
    // Only whole records count. 384 + 300 bytes give 2 records and 44 ignored bytes.
    const qsizetype records = (data.size() - ScantitlingHeaderSize) / ScantitlingRecordSize;
    // This only warns. The loop below reads every whole record up to the end of data, which may be
    // more than count as well as fewer.
    if (records < qsizetype(count))
        operation.warn(QStringLiteral("The file ends after %1 of the %2 subtitles its header "
                                      "announces; what was read is kept.")
                           .arg(records)
                           .arg(count));
    // The six bytes where the writer puts the first font's name. They choose the hyphen and dash
    // mapping for all text read.
    const QString font = CP::systemOem().toUnicode(data.sliced(187, 6));
    const ConversionTable fontTable = ScantitlingTableForFont(table, font);
    const TextCodec codec(fontTable, CP::systemAnsi(), CP::systemOem());

    Core::MetaData &meta = document.GetMetaData();
    // meta.*field.member writes straight into the MetaData member the table entry names.
    for (const TextField &field : TextFields)
        meta.*field.member =
            withoutTrailingControls(codec.decode(data.sliced(field.offset, field.size)));
    // Eleven Latin-1 characters, as the writer stores MilisecToString of the start time code.
    meta.StartTimeCode = Core::StringToMilisec(QString::fromLatin1(data.sliced(256, 11)));
    // The writer puts the code at 146 and at 147; only 146 is read.
    languageCode = header[146];

    // Only the first record gets default cues for a zero frame count.
    bool first = true;
    for (qsizetype at = ScantitlingHeaderSize; at + ScantitlingRecordSize <= data.size();
         at += ScantitlingRecordSize) {
        const auto *record = header + at;
        MQText text = Core::InitMQText();
        const uint8_t position = record[12];
        for (int line = 0; line < 2; ++line) {
            QByteArrayView field = data.sliced(at + (line ? Line12 : Line11), MaxFieldBytes);
            // A field without any Fill byte keeps all 50 bytes.
            const qsizetype fill = field.indexOf(char(Fill));
            if (fill >= 0)
                field.truncate(fill);
            // A trailing 0x86 is dropped, but not when it is the field's only byte.
            if (field.size() > 1 && uint8_t(field.back()) == 0x86)
                field.chop(1);
            // Colour codes become tag markers in s and tags in text.Tags, shared by both lines.
            // The italic spacing is then undone, as the writer adds it with true.
            QString s = codec.decode(field, true);
            CodesToTags(s, text, ScantitlingCodes);
            text.Lines[size_t(10 + line)] = Core::FixItalicSpacing(s, false);
            // The record holds one position byte, so both lines get the same alignment.
            text.Alignment[size_t(10 + line)] = justificationOfPosition(position);
        }
        // A single line read from the first field is moved to the bottom line. Field 11 "Hi" with
        // field 12 empty gives Lines[11] = "Hi".
        if (text.Lines[11].isEmpty() && !text.Lines[10].isEmpty())
            std::swap(text.Lines[10], text.Lines[11]);
        text.TextType = (position & 1) ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
        const uint32_t in = frames3(record + 6), out = frames3(record + 9);
        // A zero count means unset, as putFrames3 writes it. The first record instead starts at 0
        // and ends 8 frames later. Any later record with a zero count gets -1, even one really at
        // frame 0.
        text.InCue = in ? Core::FramesToMilisec(int32_t(in)) : (first ? 0 : -1);
        text.OutCue =
            out ? Core::FramesToMilisec(int32_t(out)) : (first ? Core::FramesToMs(8) : -1);
        // The empty lines above take the last line's alignment.
        for (int line = 0; line < Core::MaxLines - 1; ++line)
            if (text.Lines[size_t(line)].isEmpty())
                text.Alignment[size_t(line)] = text.Alignment[Core::MaxLines - 1];
        document.Add(text);
        first = false;
        // A cancel ends the read with false and no closing progress(0). The records already added
        // stay in the document.
        if (!operation.progressOf(at + ScantitlingRecordSize, data.size()))
            return false;
    }
    // A file whose records are all missing still yields one subtitle.
    if (document.Count() == 0)
        document.SetCount(1);
    document.SetCurrent(0);
    operation.progress(0);
    return true;
}

QByteArray WriteScantitling(const Core::TMemManager &document, const BroadcastSettings &settings,
                            FormatOperation &operation, const ConversionTable &table,
                            const ScantitlingLanguage &language)
{
    // Only font1 picks the conversion table; font2 is only named in the header.
    const QString font1 = ScantitlingFontName(language.font1);
    const QString font2 = ScantitlingFontName(language.font2);
    const ConversionTable fontTable = ScantitlingTableForFont(table, font1);
    const TextCodec codec(fontTable, CP::systemAnsi(), CP::systemOem());
    // Counts characters the codec could not encode, over the header fields and every line. It is
    // reported once at the end.
    int lost = 0;

    const int count = document.Count();
    // Only a new document's zero subtitle: a file's first subtitle is written even at frame 0.
    const bool skipFirst = settings.scantitlingSkipText0 && count > 1 && document.HasZeroSubtitle();
    // With skipFirst, document index 0 is left out. Record numbers, the header counts and the
    // first-cue field then start at document index 1.
    const int start = skipFirst ? 1 : 0;
    const int written = count - start;
    // 0xFFFF / 16 = 4095. The 16-bit record number is the position times 16, so the 4096th gives
    // 65536, which is stored as 0.
    if (written > 0xFFFF / 16)
        operation.warn(QStringLiteral("Scantitling files number at most 4095 subtitles; the "
                                      "numbers of the later ones repeat."));

    // Header bytes not set below stay 0.
    QByteArray out(ScantitlingHeaderSize + qsizetype(written) * ScantitlingRecordSize, '\0');
    auto *header = reinterpret_cast<uint8_t *>(out.data());
    const Core::MetaData &meta = document.GetMetaData();
    // Each field is pre-filled with its fill byte, so text shorter than the field is padded.
    for (const TextField &field : TextFields) {
        std::fill_n(header + field.offset, field.size, uint8_t(field.fill));
        putText(header + field.offset, field.size, codec.encode(meta.*field.member, lost));
    }
    putText(header + 32, 8, "DFONTL.D");
    putText(header + 134, 6, "\x93\x11\x10\x12\x25\x59");
    // The reader takes the language back from byte 146.
    header[146] = header[147] = language.code;
    putText(header + 172, 2, "\x08\x90");
    header[178] = written == 255 ? '.' : (written == 254 || written == 256) ? 'O' : 'N';
    // This count and the two words at 208 and 210 are what ReadScantitling checks to accept a
    // file.
    putWordLE(header + 179, uint32_t(written));
    putText(header + 187, 16, (font1.leftJustified(6, ' ', true) + ".VDFONTL.D").toLatin1());
    putWordLE(header + 208, uint32_t(written));
    putWordLE(header + 210, uint32_t(written + 1));
    // The first written subtitle's in cue. An empty document writes 0, as -1 gives 0.
    putFrames3(header + 214, written > 0 ? document.At(start).InCue : -1);
    putText(header + 246, 8, (font2.leftJustified(6, ' ', true) + ".V").toLatin1());
    // A 16-bit sum of bytes 0 to 253, stored big-endian in 254 and 255. It must come after every
    // write below byte 254. The start time code at 256 is outside it.
    uint16_t sum = 0;
    for (int i = 0; i < 254; ++i)
        sum = uint16_t(sum + header[i]);
    header[254] = uint8_t(sum >> 8);
    header[255] = uint8_t(sum);
    // A negative start time code is written as ZeroTimeCode.
    const QString start_tc =
        meta.StartTimeCode < 0 ? Core::ZeroTimeCode : Core::MilisecToString(meta.StartTimeCode);
    putText(header + 256, 11, start_tc.toLatin1());

    for (int i = start; i < count; ++i) {
        const MQText &text = document.At(i);
        auto *record =
            header + ScantitlingHeaderSize + qsizetype(i - start) * ScantitlingRecordSize;
        // The position among written records plus one, times 16, big-endian at bytes 4 and 5. The
        // first record gets 0x0010.
        const uint16_t number = uint16_t((i - start + 1) * 16);
        record[4] = uint8_t(number >> 8);
        record[5] = uint8_t(number);
        putFrames3(record + 6, text.InCue);
        putFrames3(record + 9, text.OutCue);
        const bool teletext = text.TextType == Core::MQTextType::Teletext;
        record[12] = uint8_t(positionOfJustification(text.Alignment[11]) | (teletext ? 1 : 0));
        record[18] = record[76] = teletext ? 0x80 : 0;
        // One warning per non-empty upper line of each subtitle. Those lines are not written.
        for (int line = 0; line < 10; ++line)
            if (!text.Lines[size_t(line)].isEmpty())
                operation.warn(QStringLiteral("Subtitle content found on upper lines, scantitling "
                                              "only supports the two bottom lines, so they were "
                                              "removed."));
        for (int line = 0; line < 2; ++line) {
            // Italic spacing is added here, and the reader removes it again with false.
            const QString spaced = Core::FixItalicSpacing(text.Lines[size_t(10 + line)], true);
            QByteArray bytes =
                codec.encode(TagsToCodes(spaced, text.Tags, ScantitlingCodes), lost, true);
            // Bytes past 50 are cut, so 60 encoded bytes become 50 with one warning. The fill
            // below then leaves byte 50 as Fill.
            if (bytes.size() > MaxFieldBytes) {
                bytes.truncate(MaxFieldBytes);
                operation.warn(QStringLiteral("Text at index: %1 was too long for a Scantitling "
                                              "line and was cut to %2 bytes.")
                                   .arg(i)
                                   .arg(MaxFieldBytes));
            }
            uint8_t *field = record + (line ? Line12 : Line11);
            // The field is filled first, so the reader finds the end of the text at the first Fill
            // after it.
            std::fill_n(field, FieldSize, Fill);
            putText(field, FieldSize, bytes);
        }
        if (!text.Notes.isEmpty())
            operation.warn(QStringLiteral("Notes cannot be saved in Scantitling format, so they "
                                          "were removed."));
        // Progress runs from 0 to 100 over the document indexes. A one-subtitle document reports
        // none here, so there is no division by zero.
        if (count != 1)
            operation.progress(int(qint64(i) * 100 / (count - 1)));
    }
    if (lost > 0)
        operation.warn(LostCharactersWarning(lost));
    operation.progress(0);
    return out;
}

} // namespace Mq::Formats::Broadcast
