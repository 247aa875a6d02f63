// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcasttesthelpers.h"

#include <formats/broadcast/fileroutines.h>
#include <formats/broadcast/scantitlingformat.h>

#include <core/timecode.h>

#include <gtest/gtest.h>

using namespace Mq::Formats::Broadcast;
using namespace Mq::Formats::Broadcast::Test;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

// Puts the given lines at the bottom, with cues of 1000 and 3000 ms unless others are given.
MQText subtitle(QList<QString> bottomLines, int32_t in = 1000, int32_t out = 3000)
{
    return BottomSubtitle(bottomLines, in, out);
}

// Records follow the header back to back, so record 2 starts at 384 + 2 × 128 = 640.
QByteArray recordOf(const QByteArray &file, int i)
{
    return file.mid(ScantitlingHeaderSize + qsizetype(i) * ScantitlingRecordSize,
                    ScantitlingRecordSize);
}

// Pads text to the 51-byte line field with 0x7F; the text must be at most 51 bytes.
QByteArray field(const QByteArray &text)
{
    return text + QByteArray(51 - text.size(), char(0x7F));
}

// doc is declared before routines, so it is built before the routines that point to it and
// outlives them.
struct Scan
{
    explicit Scan(BroadcastSettings settings = {}) : routines(&doc, settings, &RepoTables()) {}
    // Replaces the document with texts and writes it. EXPECT rather than ASSERT, since gtest's
    // ASSERT works only in functions returning void.
    QByteArray write(const QList<MQText> &texts)
    {
        doc.Clear();
        for (const MQText &t : texts)
            doc.Add(t);
        QByteArray out;
        EXPECT_TRUE(routines.WriteScantitling(out));
        return out;
    }
    TMemManager doc;
    TFileRoutines routines;
};

} // namespace

// Builds the whole 384-byte header and the one 128-byte record by hand and compares them as hex,
// so any byte that moves shows up.
TEST(ScantitlingWriter, HeaderAndRecordAreByteExact)
{
    Scan scan;
    scan.doc.Clear();
    scan.doc.Add(subtitle({"Hi"}));
    auto &meta = scan.doc.GetMetaData();
    meta.Title = QStringLiteral("Title");
    meta.PublisherName = QStringLiteral("Pub");
    meta.TranslatorName = QStringLiteral("Tr");
    // 36,000,000 ms is ten hours, which the header holds as the text 10:00:00:00 at 256.
    meta.StartTimeCode = 36000000;
    QByteArray file;
    ASSERT_TRUE(scan.routines.WriteScantitling(file));
    ASSERT_EQ(file.size(), 384 + 128);
    QByteArray header(384, '\0');
    header.replace(22, 10, "Pub       ");
    header.replace(32, 8, "DFONTL.D");
    header.replace(40, 28, "Title" + QByteArray(23, ' '));
    header.replace(68, 2, "Tr");
    header.replace(134, 6, Bytes("93 11 10 12 25 59"));
    header.replace(146, 2, Bytes("09 09"));
    header.replace(172, 2, Bytes("08 90"));
    header.replace(178, 3, Bytes("'N' 01 00"));
    header.replace(187, 16, "VFONTL.VDFONTL.D");
    header.replace(208, 4, Bytes("01 00 02 00"));
    header.replace(214, 3, Bytes("00 00 19"));
    header.replace(246, 8, "VFONTL.V");
    // The checksum adds bytes 0 to 253 modulo 65536 and stores the sum high byte first at 254: a
    // sum of 0x0A3C gives 0A, then 3C.
    uint16_t sum = 0;
    for (int i = 0; i < 254; ++i)
        sum = uint16_t(sum + uint8_t(header[i]));
    header[254] = char(sum >> 8);
    header[255] = char(sum & 0xFF);
    // Placed after the checksum, since the timecode text lies outside the summed bytes.
    header.replace(256, 11, "10:00:00:00");
    EXPECT_EQ(Hex(file.left(384)), Hex(header));

    QByteArray record(128, '\0');
    // Bytes 4-5 hold 16 (subtitle 1 × 16); bytes 6-8 and 9-11 the cues as three-byte frame counts,
    // 0x19 = 25 and 0x4B = 75 for 1000 and 3000 ms; byte 12 is the position code.
    record.replace(4, 9, Bytes("00 10 00 00 19 00 00 4B 50"));
    record.replace(20, 51, field(QByteArray()));
    record.replace(77, 51, field("Hi"));
    EXPECT_EQ(Hex(recordOf(file, 0)), Hex(record));
}

TEST(ScantitlingWriter, CountMarkAndNumbers)
{
    struct Case
    {
        int count;
        char mark;
    };
    // Counts on both sides of 255 and 256, each with the mark the header holds at 178.
    for (const Case &c :
         {Case{1, 'N'}, Case{254, 'O'}, Case{255, '.'}, Case{256, 'O'}, Case{257, 'N'}}) {
        Scan scan;
        QList<MQText> texts;
        for (int i = 0; i < c.count; ++i)
            texts.append(subtitle({"x"}, 1000 + i * 40, 1040 + i * 40));
        const QByteArray file = scan.write(texts);
        EXPECT_EQ(file[178], c.mark) << c.count;
        const QByteArray last = recordOf(file, c.count - 1);
        // The last record's number is count × 16 cut to 16 bits, high byte first: 257 gives 4112,
        // bytes 10 10.
        EXPECT_EQ((uint8_t(last[4]) << 8 | uint8_t(last[5])), (c.count * 16) & 0xFFFF);
    }
}

// With scantitlingSkipText0, a first subtitle without text and with cues at 0 and 8 frames is left
// out, so one record remains.
TEST(ScantitlingWriter, SkipsThePlaceholderAndDropsUpperLinesAndNotes)
{
    BroadcastSettings skip;
    skip.scantitlingSkipText0 = true;
    Scan scan(skip);
    MQText three = subtitle({"top", "middle", "bottom"});
    three.Notes = QStringLiteral("note");
    const QByteArray file = scan.write({subtitle({}, 0, Mq::Core::FramesToMs(8)), three});
    EXPECT_EQ(file.size(), 384 + 128);
    // A first subtitle with text at frames 0 and 8 is a file's subtitle like any other.
    Scan kept(skip);
    EXPECT_EQ(kept.write({subtitle({"first"}, 0, Mq::Core::FramesToMs(8)), three}).size(),
              384 + 2 * 128);
    // The header count, low byte first at 179, is 1, and the one record is numbered 16, so
    // numbering starts after the skipped subtitle.
    EXPECT_EQ(Hex(file.mid(179, 2)), QStringLiteral("01 00"));
    EXPECT_EQ(Hex(recordOf(file, 0).mid(4, 2)), QStringLiteral("00 10"));
    // Of top, middle and bottom only the two bottom lines stay, and middle goes to the first line
    // field.
    EXPECT_EQ(recordOf(file, 0).mid(20, 51), field("middle"));
    EXPECT_TRUE(scan.routines.Warnings().contains(
        QStringLiteral("Subtitle content found on upper lines, scantitling only supports the two "
                       "bottom lines, so they were removed.")));
    EXPECT_TRUE(scan.routines.Warnings().contains(
        QStringLiteral("Notes cannot be saved in Scantitling format, so they were removed.")));
}

TEST(ScantitlingWriter, PositionCodesColoursItalicsAndDashes)
{
    Scan scan;
    QList<MQText> texts;
    // Alignments 1 to 4 give position codes 0x51 (the Teletext one, low bit set), 0x54, 0x52 and
    // 0x56.
    for (uint8_t j : {1, 2, 3, 4}) {
        MQText t = subtitle({"x"});
        t.Alignment[11] = j;
        texts.append(t);
    }
    texts[0].TextType = Mq::Core::MQTextType::Teletext;
    // Tag 0 is red on black and is written as byte F1; tag 1's colour is not one the writer knows
    // and is written as byte 0.
    MQText coloured =
        subtitle({QString(QChar(0xE000)) + "red" + QChar(0xE001) + "odd-a\u2013b", "a<it>b"});
    coloured.Tags = {"font color=\"#FF0000\" back-color=\"#000000\"", "font color=\"#123456\""};
    texts.append(coloured);
    const QByteArray file = scan.write(texts);
    EXPECT_EQ(uint8_t(recordOf(file, 0)[12]), 0x51);
    // Only the Teletext record is checked for 0x80 at bytes 18 and 76.
    EXPECT_EQ(uint8_t(recordOf(file, 0)[18]), 0x80);
    EXPECT_EQ(uint8_t(recordOf(file, 0)[76]), 0x80);
    EXPECT_EQ(uint8_t(recordOf(file, 1)[12]), 0x54);
    EXPECT_EQ(uint8_t(recordOf(file, 2)[12]), 0x52);
    EXPECT_EQ(uint8_t(recordOf(file, 3)[12]), 0x56);
    // VFONTL: the hyphen is BE and the en dash 2D; unknown colours are byte 0.
    EXPECT_EQ(Hex(recordOf(file, 4).mid(20, 51)),
              Hex(field(Bytes("F1 'red' 00 'odd' BE 'a' 2D 'b'"))));
    // The angle brackets come out as a space and 88, then 98 and a space.
    EXPECT_EQ(Hex(recordOf(file, 4).mid(77, 51)), Hex(field(Bytes("'a' 20 88 'it' 98 20 'b'"))));
    // The unknown colour brings no warning.
    EXPECT_TRUE(scan.routines.Warnings().isEmpty());
}

TEST(ScantitlingWriter, LongLinesAreCutAt50Bytes)
{
    Scan scan;
    const QByteArray file = scan.write({subtitle({QString(60, u'z')})});
    // Sixty characters become fifty, leaving at least one 0x7F pad in the 51-byte field.
    EXPECT_EQ(recordOf(file, 0).mid(77, 51), field(QByteArray(50, 'z')));
    EXPECT_TRUE(scan.routines.Warnings().contains(QStringLiteral(
        "Text at index: 0 was too long for a Scantitling line and was cut to 50 bytes.")));
}

TEST(ScantitlingReader, ReadsRecordsCuesAndHeader)
{
    Scan scan;
    QList<MQText> texts = {subtitle({"first"}, 0, 0), subtitle({"second"}, -1, -1),
                           subtitle({"third"}, 4000, 5000)};
    QByteArray file = scan.write(texts);
    // Bytes 146-147 set to 07 07 make the reader report Danish, DAN and locale 0x0406, checked at
    // the end.
    file.replace(146, 2, Bytes("07 07"));
    // Line 11 only: it moves to line 12. A closing 86 byte goes.
    file.replace(384 + 2 * 128 + 20, 51, field(Bytes("'moved' 86")));
    file.replace(384 + 2 * 128 + 77, 51, field({}));
    file.append(QByteArray(100, 'x')); // a partial record is ignored
    // A read replaces all the metadata, so this title must not survive.
    scan.doc.GetMetaData().Title = QStringLiteral("stale");
    ASSERT_TRUE(scan.routines.ReadScantitling(file));
    ASSERT_EQ(scan.doc.Count(), 3);
    // The first record's zero cues are 0 ms and 8 frames; later zeros are unset.
    EXPECT_EQ(scan.doc.At(0).InCue, 0);
    EXPECT_EQ(scan.doc.At(0).OutCue, Mq::Core::FramesToMs(8));
    EXPECT_EQ(scan.doc.At(1).InCue, -1);
    EXPECT_EQ(scan.doc.At(1).OutCue, -1);
    EXPECT_EQ(scan.doc.At(2).InCue, 4000);
    EXPECT_EQ(scan.doc.At(2).Lines[11], QStringLiteral("moved"));
    EXPECT_TRUE(scan.doc.At(2).Lines[10].isEmpty());
    EXPECT_TRUE(scan.doc.GetMetaData().Title.isEmpty());
    EXPECT_EQ(scan.doc.GetMetaData().Language, QStringLiteral("Danish"));
    EXPECT_EQ(scan.doc.GetMetaData().LanguageCode, QStringLiteral("DAN"));
    EXPECT_EQ(scan.routines.Locale(), 0x0406);
}

TEST(ScantitlingReader, OtherFilesAreRefusedAndTruncatedOnesSaySo)
{
    // Not Scantitling: text of other formats and bytes that happen to be 384 or more.
    QByteArray usfText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USFSubtitles version=\"1.0\">\n";
    while (usfText.size() < 2000)
        usfText += "    <subtitle start=\"00:00:01.000\" stop=\"00:00:02.000\"><text>Hej</text>"
                   "</subtitle>\n";
    QByteArray indented = "<USFSubtitles>" + QByteArray(700, ' ') + "</USFSubtitles>";
    QByteArray zeros(384 + 128, '\0');
    zeros[179] = 3; // one count, not the other two
    QByteArray noise(5000, '\0');
    // A fixed, repeatable spread of bytes 0 to 250.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    // Each file is refused with exactly this one warning.
    for (const QByteArray &file : {usfText, indented, zeros, noise}) {
        Scan scan;
        scan.doc.Add(subtitle({"kept"}));
        EXPECT_FALSE(scan.routines.ReadScantitling(file));
        EXPECT_EQ(scan.routines.Warnings(),
                  QStringList{"The file is not a Scantitling file: its header does not hold a "
                              "subtitle count."});
    }

    // Files of several sizes and languages, cut at several places.
    const struct
    {
        int count;
        const char *text;
    } documents[] = {{1, "Hi"}, {3, "Hej med dig"}, {40, "Γειά σου"}, {255, "Привет"}};
    for (const auto &d : documents) {
        SCOPED_TRACE(d.count);
        Scan scan;
        QList<MQText> texts;
        for (int i = 0; i < d.count; ++i)
            texts << subtitle({QString::fromUtf8(d.text)}, 1000 * (i + 1), 1000 * (i + 1) + 500);
        const QByteArray file = scan.write(texts);
        ASSERT_TRUE(scan.routines.ReadScantitling(file));
        EXPECT_TRUE(scan.routines.Warnings().isEmpty());
        // Header alone, header plus 127 bytes, one record short and one byte short: for count 3
        // (768 bytes) these keep 0, 0, 2 and 2 whole records.
        for (qsizetype keep :
             {qsizetype(384), qsizetype(384 + 127), file.size() - 128, file.size() - 1}) {
            // Sizes below the header or not shorter than the file are skipped; for count 1,
            // file.size() − 128 is 384 again.
            if (keep < 384 || keep >= file.size())
                continue;
            ASSERT_TRUE(scan.routines.ReadScantitling(file.left(keep))) << keep;
            const qsizetype whole = (keep - 384) / 128;
            // A read with no whole record still leaves one subtitle, so 0 whole records count as
            // 1.
            EXPECT_EQ(scan.doc.Count(), std::max<qsizetype>(whole, 1));
            EXPECT_EQ(scan.routines.Warnings(),
                      QStringList{QStringLiteral("The file ends after %1 of the %2 subtitles its "
                                                 "header announces; what was read is kept.")
                                      .arg(whole)
                                      .arg(d.count)})
                << keep;
        }
    }
}

TEST(ScantitlingReader, PositionCodesAndColourBytes)
{
    struct Case
    {
        uint8_t code;
        uint8_t justification;
    };
    // Code to alignment; the code's low bit is the text type, so 0x53 reads as alignment 3 in
    // Teletext and 0x00 as 1 in the other type.
    const Case cases[] = {{0x02, 3}, {0x52, 3}, {0x53, 3}, {0x57, 3}, {0x04, 2},
                          {0x06, 2}, {0x14, 2}, {0x54, 2}, {0x55, 2}, {0x56, 4},
                          {0x50, 1}, {0x51, 1}, {0x00, 1}};
    Scan scan;
    QByteArray file = scan.write({subtitle({"x"})});
    for (const Case &c : cases) {
        // Only byte 12 of the first record changes; the same file is read again for each case.
        file[384 + 12] = char(c.code);
        ASSERT_TRUE(scan.routines.ReadScantitling(file));
        EXPECT_EQ(scan.doc.At(0).Alignment[11], c.justification) << int(c.code);
        EXPECT_EQ(scan.doc.At(0).Alignment[0], c.justification) << int(c.code);
        EXPECT_EQ(int(scan.doc.At(0).TextType), c.code & 1) << int(c.code);
    }
    // F8 and F3 make two tags in the order they appear, F8 black on white and F3 yellow on black;
    // 88 i 98 20 reads back as <i>.
    file.replace(384 + 77, 51, field(Bytes("F8 'ink' F3 'sun' 88 'i' 98 20 'x'")));
    ASSERT_TRUE(scan.routines.ReadScantitling(file));
    const MQText &t = scan.doc.At(0);
    EXPECT_EQ(t.Lines[11], QString(QChar(0xE000)) + "ink" + QChar(0xE001) + "sun<i>x");
    EXPECT_EQ(t.Tags, (QStringList{"font color=\"#000000\" back-color=\"#FFFFFF\"",
                                   "font color=\"#FFFF00\" back-color=\"#000000\""}));
}

TEST(ScantitlingTables, DashBytesDependOnTheFont)
{
    // Byte BE is code point 45, the hyphen, and byte 2D is 8211, the en dash.
    const auto table = ConversionTable::parse(u"$BE=45\n$2D=8211\n");
    const auto vfontl = ScantitlingTableForFont(table, QStringLiteral("VFONTL"));
    // KYRILL gets an empty table yet maps the hyphen to 2D and the en dash to BE, so its dash
    // bytes do not come from a table file.
    const auto kyrill = ScantitlingTableForFont(ConversionTable(), QStringLiteral("KYRILL"));
    EXPECT_EQ(vfontl.entries()[vfontl.entryFor(U'-')].bytes, Bytes("BE"));
    EXPECT_EQ(kyrill.entries()[kyrill.entryFor(U'-')].bytes, Bytes("2D"));
    EXPECT_EQ(kyrill.entries()[kyrill.entryFor(U'\u2013')].bytes, Bytes("BE"));
}

// Only the character table exists at first; without the language file both directions fail and
// name the missing file.
TEST(ScantitlingTables, MissingTablesMakeTheFormatUnavailable)
{
    TableFolder folder;
    folder.with(ScantitlingTableFile, "$88=60\n");
    auto tables = folder.tables();
    TMemManager doc;
    TFileRoutines routines(&doc, {}, tables.get());
    QByteArray out;
    // Twice, so the second attempt must still fail and warn just as the first did.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(routines.WriteScantitling(out));
        EXPECT_FALSE(routines.ReadScantitling(QByteArray(384, '\0')));
        EXPECT_TRUE(routines.Warnings().join(u' ').contains(ScantitlingLanguageFile));
    }
    // Adding the file to the folder afterwards is enough: the same tables object picks it up and
    // writing succeeds.
    folder.with(ScantitlingLanguageFile, "0809 =$09,VFONTL,VFONTL,ENGLISH\n");
    EXPECT_TRUE(routines.WriteScantitling(out));
    // 383 bytes, one short of the header, are refused.
    EXPECT_FALSE(routines.ReadScantitling(out.left(383)));
}
