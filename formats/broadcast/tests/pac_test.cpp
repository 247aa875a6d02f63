// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcasttesthelpers.h"

#include <formats/broadcast/blockcodec.h>
#include <formats/broadcast/fileroutines.h>

#include <core/framerate.h>
#include <core/taggedtext.h>
#include <core/timecode.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <array>
#include <cmath>

using namespace Mq::Formats::Broadcast;
using namespace Mq::Formats::Broadcast::Test;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

// Twenty-one bytes, so the first block of every file the tests build starts at offset 21.
const QByteArray Header = Bytes("01") + QByteArray(20, '\0');
// 1 + 11 + 2 + 17 = 31 bytes. Its length word 0x0011 counts the 17 text bytes, and tests locate it
// as the last 31 bytes of a file.
const QByteArray Trailer = Bytes("FF") + QByteArray(11, '\0') + Bytes("11 00 'dummy end of file'");
// 10 hours in milliseconds.
constexpr int32_t TenHours = 36000000;

MQText subtitle(std::initializer_list<std::pair<int, QString>> lines, int32_t in = 0,
                int32_t out = 1000)
{
    MQText t = Mq::Core::InitMQText();
    for (const auto &[line, text] : lines)
        t.Lines[size_t(line - 1)] = text;
    t.InCue = in;
    t.OutCue = out;
    return t;
}

// An empty list leaves the document with no subtitles at all.
void setDocument(TMemManager &doc, const QList<MQText> &texts)
{
    doc.Clear();
    for (const MQText &t : texts)
        doc.Add(t);
}

// doc and prompter are declared before routines, so the document and prompter routines points to
// are built first.
struct Pac
{
    explicit Pac(BroadcastSettings settings = {}) : routines(&doc, settings, &RepoTables())
    {
        routines.SetPrompter(&prompter);
    }
    // A failed write is recorded by EXPECT_TRUE, not ASSERT, so the bytes written so far are still
    // returned.
    QByteArray write(const QList<MQText> &texts)
    {
        setDocument(doc, texts);
        QByteArray out;
        EXPECT_TRUE(routines.WritePac(out));
        return out;
    }
    TMemManager doc;
    ScriptedPrompter prompter;
    TFileRoutines routines;
};

// The PU2000 variant of PAC; the default settings write PU2020.
BroadcastSettings pu2000()
{
    BroadcastSettings s;
    s.pu2020 = false;
    return s;
}

} // namespace

// No subtitles give no blocks. The read-back still yields one subtitle with zero cues and no
// warning.
TEST(PacWriter, EmptyDocumentIsHeaderAndTrailerAndReadsAsOneZeroSubtitle)
{
    Pac pac;
    const QByteArray file = pac.write({});
    EXPECT_EQ(Hex(file), Hex(Header + Trailer));
    ASSERT_TRUE(pac.routines.ReadPac(file));
    ASSERT_EQ(pac.doc.Count(), 1);
    EXPECT_EQ(pac.doc.At(0).InCue, 0);
    EXPECT_EQ(pac.doc.At(0).OutCue, 0);
    EXPECT_TRUE(pac.routines.Warnings().isEmpty());
}

TEST(PacWriter, BlocksAreByteExact)
{
    struct Case
    {
        const char *name;
        BroadcastSettings settings;
        MQText text;
        const char *block; // without the header and the trailer
    };
    // 10:00:00:00 gives the word 10 × 100 + 0 = 1000, stored as E8 03. The unset out cue is stored
    // as FF FF.
    MQText noOut = subtitle({{12, "Hi"}}, TenHours, -1);
    MQText lines10and12 = subtitle({{10, "A"}, {12, "B"}});
    lines10and12.Alignment[9] = Mq::Core::subCenter;
    lines10and12.Alignment[10] = Mq::Core::subRight;
    MQText empty = subtitle({});
    MQText centredBlock = subtitle({{12, "x"}});
    centredBlock.Alignment[11] = Mq::Core::subCenteredLeft;
    BroadcastSettings pushRight;
    pushRight.pushItalics = 2;
    BroadcastSettings pushLeft;
    pushLeft.pushItalics = -1;
    const Case cases[] = {
        {"line 12 only, 10:00:00:00, no out cue",
         {},
         noOut,
         "00 00 60 E8 03 00 00 FF FF 00 00 09 00 0B 80 80 80 FE 01 03 'Hi'"},
        {"lines 10 and 12: line 11 is its alignment and attribute",
         {},
         lines10and12,
         "00 00 60 00 00 00 00 00 00 64 00 0F 00 09 80 80 80 FE 02 03 'A' FE 00 03 FE 01 03 'B'"},
        {"no text", {}, empty, "00 00 60 00 00 00 00 00 00 64 00 04 00 FF 80 80 80"},
        {"PU2000 has no 80 run", pu2000(), empty, "00 00 60 00 00 00 00 00 00 64 00 01 00 FF"},
        {"PU2000 accent pair", pu2000(), subtitle({{12, "Åse"}}),
         "00 00 60 00 00 00 00 00 00 64 00 08 00 0B FE 01 03 E1 41 73 65"},
        {"centred block",
         {},
         centredBlock,
         "00 00 60 00 00 00 00 00 00 64 00 08 00 0B 80 80 80 FE 11 03 'x'"},
        {"PushItalics 2", pushRight, subtitle({{12, "<i>"}}),
         "00 00 60 00 00 00 00 00 00 64 00 0C 00 0B 80 80 80 FE 01 03 FF FF '<i>'"},
        {"PushItalics -1", pushLeft, subtitle({{12, " <i>"}}),
         "00 00 60 00 00 00 00 00 00 64 00 0B 00 0B 80 80 80 FE 05 02 ' <i>'"},
    };
    // Each case gets a fresh Pac with its own settings and a one-subtitle document. Only the
    // single block between header and trailer is compared.
    for (const Case &c : cases) {
        Pac pac(c.settings);
        EXPECT_EQ(Hex(pac.write({c.text})), Hex(Header + Bytes(c.block) + Trailer)) << c.name;
    }
}

TEST(PacWriter, BlocksAreSeparatedByZeroAndLongTextsUseTheWholeLengthWord)
{
    Pac pac;
    // Two lines of 150 single-byte characters push the block length past 255, so both bytes of the
    // length word are used.
    const QString line(150, u'x');
    const QByteArray file = pac.write({subtitle({{11, line}, {12, line}}), subtitle({})});
    // 2 x (150 + 3) + 3 = 309, written as 310.
    EXPECT_EQ(Hex(file.mid(21 + 11, 3)), QStringLiteral("36 01 0A"));
    // The first block starts at 21 with 13 fixed bytes and 310 counted bytes, so the separator
    // byte sits right after them.
    const qsizetype second = 21 + 13 + 310;
    EXPECT_EQ(file[second], '\0');
    EXPECT_EQ(Hex(file.mid(second + 1, 3)), QStringLiteral("01 00 60"));
}

TEST(PacReader, ReadsBackWhatTheWriterWrote)
{
    Pac pac;
    // The cues go back to their starting values too: 10 hours in and an unset out cue.
    MQText lines10and12 = subtitle({{10, "A"}, {12, "B"}}, TenHours, -1);
    lines10and12.Alignment[9] = Mq::Core::subCenter;
    lines10and12.Alignment[11] = Mq::Core::subRight;
    const QByteArray file = pac.write({lines10and12, subtitle({}, 40, 80)});
    ASSERT_TRUE(pac.routines.ReadPac(file));
    ASSERT_EQ(pac.doc.Count(), 2);
    const MQText &t = pac.doc.At(0);
    EXPECT_EQ(t.Lines[9], QStringLiteral("A"));
    EXPECT_EQ(t.Lines[11], QStringLiteral("B"));
    EXPECT_EQ(t.Alignment[9], Mq::Core::subCenter);
    EXPECT_EQ(t.Alignment[11], Mq::Core::subRight);
    EXPECT_EQ(t.Alignment[0], Mq::Core::subRight); // empty lines take line 12's
    EXPECT_EQ(t.InCue, TenHours);
    EXPECT_EQ(t.OutCue, -1);
    EXPECT_EQ(pac.doc.At(1).InCue, 40);
    EXPECT_TRUE(pac.routines.Warnings().isEmpty());
}

// writtenBackAlike is false where reading changes the text, for example 01 and 02 becoming "<" and
// ">" or a forced hyphen, so a rewrite gives other bytes.
TEST(PacReader, Pu2000SignsDashesAndPushedItalics)
{
    struct Case
    {
        const char *name;
        BroadcastSettings settings;
        const char *line; // bytes of line 12
        QString text;
        uint8_t alignmentByte = 0x01;
        bool writtenBackAlike = true;
    };
    BroadcastSettings forceHyphen = pu2000();
    forceHyphen.forceHyphen = true;
    // PU2000 reads '-' as the en dash and '_' as a hyphen, and PU2020 reads them the other way
    // round. Force hyphen makes both a hyphen.
    const Case cases[] = {
        {"PU2000 accents and italic signs", pu2000(), "01 E1 41 's' E2 'e' 02", "<Åsé>", 1, false},
        {"PU2000 dashes", pu2000(), "'a-b_c'", "a\u2013b-c"},
        {"Force hyphen", forceHyphen, "'a-b_c'", "a-b-c", 1, false},
        {"PU2020 dashes", {}, "'a-b_c'", "a-b\u2013c"},
        {"pushed italics take no column", {}, "FF FF '<i>'", "<i>", 1, false},
        {"0x11 is the centred block", {}, "'x'", "x", 0x11},
    };
    for (const Case &c : cases) {
        const QByteArray line = Bytes(c.line);
        QByteArray block = Bytes("00 00 60 00 00 00 00 00 00 64 00");
        const bool pu2020 = c.settings.pu2020;
        // The counted bytes: one leading byte, the 80 run in PU2020 only, three bytes of line
        // header, then the text. For PU2020 and "'x'" that is 1 + 3 + 3 + 1 = 8.
        const int length = 1 + (pu2020 ? 3 : 0) + 3 + int(line.size());
        // The length is written as one low byte and a zero high byte, which holds for every case
        // here since each is under 256.
        block += char(length) + QByteArray(1, '\0') + Bytes("0B");
        if (pu2020)
            block += Bytes("80 80 80");
        block += Bytes("FE") + char(c.alignmentByte) + Bytes("03") + line;
        Pac pac(c.settings);
        ASSERT_TRUE(pac.routines.ReadPac(Header + block + Trailer)) << c.name;
        EXPECT_EQ(pac.doc.At(0).Lines[11], c.text) << c.name;
        // Only the 0x11 alignment byte gives centred-left; the 0x01 of every other case gives
        // left.
        EXPECT_EQ(pac.doc.At(0).Alignment[11],
                  c.alignmentByte == 0x11 ? Mq::Core::subCenteredLeft : Mq::Core::subLeft);
        // And the same bytes go back out.
        QByteArray again;
        // The write's result is not checked; only the bytes matter.
        pac.routines.WritePac(again);
        if (c.writtenBackAlike) {
            EXPECT_EQ(Hex(again), Hex(Header + block + Trailer)) << c.name;
        }
    }
}

TEST(PacColours, CodesBecomeTagsAndTagsBecomeCodes)
{
    Pac pac;
    // Red "Hi", then a yellow-on-blue run, then a whole line of background only.
    const QByteArray block = Bytes("00 00 60 00 00 00 00 00 00 64 00 18 00 0A 80 80 80 "
                                   "FE 01 03 01 'Hi ' 04 1D 03 'yo' FE 01 03 05 1D");
    ASSERT_TRUE(pac.routines.ReadPac(Header + block + Trailer));
    const MQText &t = pac.doc.At(0);
    // Each colour run becomes a private-use marker, U+E000 and up. Its offset from E000 picks the
    // entry in t.Tags.
    EXPECT_EQ(t.Lines[10], QString(QChar(0xE000)) + "Hi " + QChar(0xE001) + "yo");
    EXPECT_EQ(t.Lines[11], QString(QChar(0xE002)));
    EXPECT_EQ(t.Tags, (QStringList{"font color=\"#FF0000\" back-color=\"#000000\"",
                                   "font color=\"#FFFF00\" back-color=\"#0000FF\"",
                                   "font back-color=\"#FF99FF\""}));

    // Two tags: the first marker is used twice, the second twice, and the last marker has one
    // character after it.
    MQText tagged = subtitle({{12, QString(QChar(0xE000)) + "ab" + QChar(0xE001) + "cd" +
                                       QChar(0xE001) + "ef" + QChar(0xE000) + "x"}});
    tagged.Tags = {"font color=\"#123456\"", "font color=\"#00ff00\""};
    // Unknown colour: 6; the same tag again: 7; too little text after a marker: no code.
    const QByteArray written = pac.write({tagged});
    // 21 + 20 skips the header, the 13 fixed bytes and the 7 bytes of 0B, the 80 run and the line
    // header, landing on the text.
    EXPECT_EQ(Hex(written.mid(21 + 20)), Hex(Bytes("06 'ab' 02 'cd' 07 'efx'") + Trailer));
}

TEST(PacColours, AtMost256TagsPerSubtitleAndRepeatedColoursShareOne)
{
    Pac pac;
    QByteArray lines;
    // Each of the 12 lines has 40 four-byte runs, whose two colour codes come from run % 8 and run
    // / 8. That gives 40 distinct pairs, repeated on every line.
    for (int line = 0; line < 12; ++line) {
        lines += Bytes("FE 01 03");
        for (int run = 0; run < 40; ++run)
            lines += QByteArray(1, char(1 + run % 8)) + char(0x1D) + char(1 + (run / 8) % 8) + "z";
    }
    QByteArray block = Bytes("00 00 60 00 00 00 00 00 00 64 00");
    const int length = 4 + int(lines.size());
    // The counted bytes are the 00 leading byte, the 80 run and the 1956 line bytes, 1960 in all,
    // stored little-endian across two bytes.
    block += char(length & 0xFF) + QByteArray(1, char(length >> 8)) + Bytes("00 80 80 80") + lines;
    ASSERT_TRUE(pac.routines.ReadPac(Header + block + Trailer));
    // 8 backgrounds x 5 foregrounds: far below 256 once repeated runs share their tag.
    EXPECT_EQ(pac.doc.At(0).Tags.size(), 40);
    // Each run leaves one marker and one 'z', so 40 runs make 80 characters.
    EXPECT_EQ(pac.doc.At(0).Lines[0].size(), 80);
}

TEST(PacNotes, LongNoteIsCutWithWarningAndPu2000DropsIt)
{
    Pac pac;
    MQText t = subtitle({{12, "x"}});
    // A 70-character note: 10 dots, then 60 'n'.
    t.Notes = QString(10, u'.') + QString(60, u'n');
    const QByteArray file = pac.write({t});
    // The file holds 50 'n' after the subtitle's text and the 1F 'C' bytes, right before the
    // trailer.
    EXPECT_TRUE(file.contains(Bytes("'x' 1F 'C'") + QByteArray(50, 'n') + Trailer));
    EXPECT_TRUE(pac.routines.Warnings().contains(
        QStringLiteral("Note at index: 0 was too large truncated to: ") + QString(50, u'n')));
    ASSERT_TRUE(pac.routines.ReadPac(file));
    EXPECT_EQ(pac.doc.At(0).Notes, QString(50, u'n'));
    EXPECT_EQ(pac.doc.At(0).Lines[11], QStringLiteral("x"));

    // The PU2000 writer drops the note with a warning. Reading the PU2020 file in PU2000 mode
    // drops it too, with its own warning.
    Pac old(pu2000());
    old.write({t});
    EXPECT_TRUE(old.routines.Warnings().contains(
        QStringLiteral("Notes cannot be saved in pu2000 format, so they were removed.")));
    ASSERT_TRUE(old.routines.ReadPac(file));
    EXPECT_TRUE(old.routines.Warnings().contains(
        QStringLiteral("Notes was found and removed because program is running in pu2000 mode.")));
}

TEST(PacQuestions, Pu2000ReloadOnlyForFilesReadToTheirEnd)
{
    // The length 0x0B = 11 counts 0B, the 80 run, FE 01 03, 01, "it" and 02.
    const QByteArray block = Bytes("00 00 60 00 00 00 00 00 00 64 00 0B 00 0B 80 80 80 "
                                   "FE 01 03 01 'it' 02");
    for (const bool answer : {true, false}) {
        Pac pac;
        // Assigning into the member keeps valid the pointer routines got in the constructor.
        pac.prompter = ScriptedPrompter({answer});
        ASSERT_TRUE(pac.routines.ReadPac(Header + block));
        EXPECT_EQ(pac.prompter.asked, QStringList{PU2000QuestionText});
        // Yes reads the file again as PU2000, where 01 and 02 are "<" and ">". No keeps the PU2020
        // reading: two markers around "it", 4 characters.
        if (answer)
            EXPECT_EQ(pac.doc.At(0).Lines[11], QStringLiteral("<it>"));
        else
            EXPECT_EQ(pac.doc.At(0).Lines[11].size(), 4);
    }
    // The same block followed by the trailer gets no question.
    Pac withTrailer;
    ASSERT_TRUE(withTrailer.routines.ReadPac(Header + block + Trailer));
    EXPECT_TRUE(withTrailer.prompter.asked.isEmpty());
}

// The old italic signs (1 and 2) in a file read as PU2020 offer to read it again as PU2000,
// unless the file holds a colour code (3 to 8): then 1 and 2 are colours too.
TEST(PacQuestions, AnyColourCodeKeepsAPu2020FileFromBeingOfferedAsPu2000)
{
    for (int code = 3; code <= 8; ++code) {
        SCOPED_TRACE(code);
        // Thirteen counted bytes: the eleven of the italic case plus the colour code and "x".
        const QByteArray block = Bytes("00 00 60 00 00 00 00 00 00 64 00 0D 00 0B 80 80 80 "
                                       "FE 01 03 01 'it' 02") +
                                 char(code) + "x";
        Pac pac;
        // Without a trailer, as the files that get the question.
        ASSERT_TRUE(pac.routines.ReadPac(Header + block));
        EXPECT_TRUE(pac.prompter.asked.isEmpty()) << pac.prompter.asked.join('\n').toStdString();
        EXPECT_EQ(pac.doc.At(0).Lines[11].right(1), QStringLiteral("x"));
    }
}

TEST(PacQuestions, ColourCodesInPu2000AskToSwitch)
{
    // Both lines carry code 03, and nothing marks them as PU2020 colours.
    const QByteArray block = Bytes("00 00 60 00 00 00 00 00 00 64 00 0D 00 0A FE 01 03 03 'ab' "
                                   "FE 01 03 03 'cd'");
    Pac yes(pu2000());
    yes.prompter = ScriptedPrompter({true});
    ASSERT_TRUE(yes.routines.ReadPac(Header + block + Trailer));
    EXPECT_EQ(yes.prompter.asked.size(), 1);
    // Yes reads the file as PU2020, and the two runs of the same colour share one tag.
    EXPECT_EQ(yes.doc.At(0).Tags.size(), 1);
    EXPECT_EQ(yes.doc.At(0).Lines[11], QString(QChar(0xE000)) + "cd");

    Pac no(pu2000());
    no.prompter = ScriptedPrompter({false});
    ASSERT_TRUE(no.routines.ReadPac(Header + block + Trailer));
    // No keeps PU2000: the plain texts, with the 03 code dropped and no tags.
    EXPECT_EQ(no.doc.At(0).Lines[10], QStringLiteral("ab"));
    EXPECT_TRUE(no.doc.At(0).Tags.isEmpty());
}

TEST(PacQuestions, ColoursInPu2000SaveAskForPu2020)
{
    MQText tagged = subtitle({{12, QString(QChar(0xE000)) + "red"}});
    tagged.Tags = {"font color=\"#FF0000\" back-color=\"#000000\""};
    Pac yes(pu2000());
    yes.prompter = ScriptedPrompter({true});
    setDocument(yes.doc, {tagged});
    QByteArray out;
    // Yes is reported by the exception, and no file bytes are produced.
    EXPECT_THROW(yes.routines.WritePac(out), EPU2020FormatDetected);

    Pac no(pu2000());
    no.prompter = ScriptedPrompter({false});
    // Two coloured subtitles still ask only once.
    const QByteArray file = no.write({tagged, tagged});
    EXPECT_EQ(no.prompter.asked.size(), 1);
    EXPECT_TRUE(no.routines.Warnings().contains(QStringLiteral(
        "Formatting such as colors cannot be saved in pu2000 format, so they were removed.")));
    EXPECT_FALSE(file.contains(char(0xEE)));
    // The colour code is removed from the text, and "red" is followed straight by the block
    // separator.
    EXPECT_TRUE(file.contains(Bytes("FE 01 03 'red' 00")));
}

TEST(PacLimits, LinesAreCutAt198BytesWithAWarning)
{
    Pac pac;
    // The note gives the subtitle more bytes to write after the cut line.
    MQText t = subtitle({{12, QString(300, u'é')}});
    t.Notes = QStringLiteral("note");
    const QByteArray file = pac.write({t});
    // é is two bytes through the table: 99 of them fill the 198 columns.
    EXPECT_EQ(file.size(), 21 + 14 + 3 + 3 + 198 + 31);
    EXPECT_TRUE(pac.routines.Warnings().contains(
        QStringLiteral("Text at index: 0 was too long for a line and was cut to 198 bytes.")));
    ASSERT_TRUE(pac.routines.ReadPac(file));
    EXPECT_EQ(pac.doc.At(0).Lines[11], QString(99, u'é'));
}

TEST(PacReader, AnAccentPairDecodesWithinItsLineOnly)
{
    Pac pac;
    // Line 11 ends in the acute prefix and line 12 starts with the letter it would take: a line
    // break splits the pair, so the prefix stands alone. A pair at the end of a line converts.
    const QByteArray lines = Bytes("FE 02 03 'ab' E2 FE 02 03 'e' E2 'e'");
    QByteArray block = Bytes("00 00 60 00 00 00 00 00 00 64 00");
    // 1 + 3 counted bytes for the leading byte and the 80 run, plus 12 line bytes, give 16.
    block += char(1 + 3 + lines.size()) + Bytes("00 0A 80 80 80") + lines;
    ASSERT_TRUE(pac.routines.ReadPac(Header + block + Trailer));
    EXPECT_EQ(pac.doc.At(0).Lines[10], QStringLiteral("ab`"));
    EXPECT_EQ(pac.doc.At(0).Lines[11], QStringLiteral("eé"));
}

TEST(PacReader, TruncatedFilesKeepWhatWasRead)
{
    // Cut before the first block's fixed part is complete there is nothing to read: refused.
    // Both variants, one short and one longer document with accents, cut everywhere.
    const QList<MQText> danish = {subtitle({{11, "Æblegrød"}, {12, "på åen"}}, 1000, 2000),
                                  subtitle({{12, "Øl"}}, 3000, 4000),
                                  subtitle({{10, "tre"}, {12, "linjer"}}, 5000, -1)};
    for (const BroadcastSettings &settings : {BroadcastSettings{}, pu2000()}) {
        for (const QList<MQText> &texts :
             {QList<MQText>{subtitle({{12, "first"}}), subtitle({{12, "second"}})}, danish}) {
            Pac source(settings);
            const QByteArray file = source.write(texts);
            // Every cut from 0 bytes up to one byte short of the whole file is read.
            for (qsizetype size = 0; size < file.size(); ++size) {
                Pac pac(settings);
                const bool ok = pac.routines.ReadPac(file.left(size));
                // The read succeeds from 21 + 14 bytes on: the header, the 13 fixed bytes and one
                // counted byte.
                EXPECT_EQ(ok, size >= 21 + 14) << size;
                // A refused read always says why.
                EXPECT_TRUE(ok || !pac.routines.Warnings().isEmpty()) << size;
                EXPECT_LE(pac.doc.Count(), texts.size());
                // A cut inside the trailer loses nothing; anywhere before it, the warning says so.
                if (ok && size < file.size() - 31) {
                    EXPECT_TRUE(pac.doc.Count() < texts.size() ||
                                !pac.routines.Warnings().isEmpty())
                        << size;
                }
            }
        }
    }
    Pac source;
    const QByteArray file = source.write({subtitle({{12, "first"}}), subtitle({{12, "second"}})});
    Pac cut;
    // The first block is 13 + 12 = 25 bytes and is followed by the separator at 46. Cutting at 51
    // leaves four bytes of the second block.
    ASSERT_TRUE(cut.routines.ReadPac(file.left(21 + 30)));
    EXPECT_EQ(cut.doc.At(0).Lines[11], QStringLiteral("first"));
    EXPECT_TRUE(cut.routines.Warnings().contains(
        QStringLiteral("The file ends inside the subtitle at index: 1; what was read is kept.")));
}

TEST(PacReader, EveryKindOfTheRangeIsASubtitleBlock)
{
    Pac source;
    const QList<MQText> texts = {subtitle({{12, "one"}}, 1000, 2000),
                                 subtitle({{11, "two"}, {12, "zwei"}}, 3000, 4000),
                                 subtitle({{12, "three"}}, 5000, 6000)};
    const QByteArray file = source.write(texts);
    // The second block starts with its number 01 00 and the kind 60. The search starts past the
    // header.
    const qsizetype second = file.indexOf(Bytes("01 00 60"), 21);
    ASSERT_GT(second, 21);
    const struct
    {
        uint8_t kind;
        int count;
    } cases[] = {{0x5F, 1}, {0x60, 3}, {0x61, 3}, {0x6D, 3},
                 {0x79, 3}, {0x7A, 3}, {0x7B, 1}, {0xFF, 1}};
    for (const auto &c : cases) {
        QByteArray changed = file;
        // second + 2 is the kind byte of the second block.
        changed[second + 2] = char(c.kind);
        Pac pac;
        ASSERT_TRUE(pac.routines.ReadPac(changed));
        ASSERT_EQ(pac.doc.Count(), c.count) << int(c.kind);
        EXPECT_EQ(pac.doc.At(c.count - 1).Lines[11], texts[c.count - 1].Lines[11]);
        // Subtitles left unread are never silent.
        EXPECT_EQ(pac.routines.Warnings().join(u' ').contains(u"were not read"), c.count == 1)
            << int(c.kind);
    }
}

TEST(PacReader, OtherFilesAreRefusedWithTheReason)
{
    // An empty file, a file shorter than the header, a header followed by 13 zero bytes, and an
    // XML file.
    QList<QByteArray> files = {QByteArray(), QByteArray(20, '\0'), Header + QByteArray(13, '\0'),
                               QByteArrayLiteral("<?xml version=\"1.0\"?><USFSubtitles "
                                                 "version=\"1.0\"><metadata/></USFSubtitles>")};
    // Random bytes of several sizes; the kind byte is put in range where it would stop reading
    // anyway, so the cue checks are what refuses them.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        QRandomGenerator generator(seed);
        QByteArray noise(qsizetype(100 + seed * 977), '\0');
        for (char &c : noise)
            c = char(generator.bounded(256));
        files << noise;
        // Offset 23 is the kind byte of the first block (21 + 2), set in range to 0x61 to 0x65.
        noise[23] = char(0x60 + seed);
        files << noise;
    }
    for (const QByteArray &file : files) {
        Pac pac;
        setDocument(pac.doc, {subtitle({{12, "kept"}})});
        EXPECT_FALSE(pac.routines.ReadPac(file)) << Hex(file.left(32)).toStdString();
        ASSERT_FALSE(pac.routines.Warnings().isEmpty());
        EXPECT_TRUE(pac.routines.Warnings()[0].contains(u"Screen PAC"));
        // A refused file leaves the document as it was.
        EXPECT_EQ(pac.doc.At(0).Lines[11], QStringLiteral("kept"));
    }

    // A later block with cues that are no time ends reading with a warning.
    Pac source;
    QByteArray file = source.write(
        {subtitle({{12, "first"}}), subtitle({{12, "second"}}), subtitle({{12, "third"}})});
    const qsizetype second = file.indexOf(Bytes("01 00 60"), 21);
    // second + 3 is the low byte of the in cue's hours × 100 + minutes word.
    file[second + 3] = char(99); // 0 hours, 99 minutes
    Pac pac;
    ASSERT_TRUE(pac.routines.ReadPac(file));
    // Only the subtitle before the damaged one is kept.
    EXPECT_EQ(pac.doc.Count(), 1);
    EXPECT_TRUE(pac.routines.Warnings().join(u' ').contains(u"damaged cues"));
}

TEST(PacTables, MissingConversionTableFailsEveryPu2020Operation)
{
    TableFolder folder;
    auto tables = folder.tables();
    TMemManager doc;
    TFileRoutines routines(&doc, {}, tables.get());
    QByteArray out;
    // Both attempts fail, so a missing table is reported on each operation rather than only the
    // first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(routines.WritePac(out));
        EXPECT_FALSE(routines.ReadPac(Header + Trailer));
        EXPECT_TRUE(routines.Warnings().join(u' ').contains(u"PU2020ConversionTable.txt"));
    }
    // PU2000 needs no conversion table, so the write succeeds with the empty folder.
    routines.SetSettings(pu2000());
    EXPECT_TRUE(routines.WritePac(out));
    // Once the file is there, it is used.
    folder.with(Pu2020TableFile, "$E161=229\n");
    routines.SetSettings({});
    setDocument(doc, {subtitle({{12, "å"}})});
    ASSERT_TRUE(routines.WritePac(out));
    // The table written into the folder is read on the next PU2020 operation, and it maps "å" to
    // the bytes E1 61 shown in the block.
    EXPECT_TRUE(out.contains(Bytes("FE 01 03 E1 61")));
}

TEST(PacFiles, SaveIsAtomicAndLoadReadsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.pac");
    Pac pac;
    setDocument(pac.doc, {subtitle({{12, "saved"}})});
    ASSERT_TRUE(pac.routines.SavePacFile(path));
    setDocument(pac.doc, {});
    ASSERT_TRUE(pac.routines.LoadPacFile(path));
    EXPECT_EQ(pac.doc.At(0).Lines[11], QStringLiteral("saved"));
    // A missing file or folder makes loading or saving fail.
    EXPECT_FALSE(pac.routines.LoadPacFile(dir.filePath("missing.pac")));
    EXPECT_FALSE(pac.routines.SavePacFile(dir.filePath("no/such/folder/a.pac")));

    // Yes to the PU2020 question leaves the old file as it was.
    MQText tagged = subtitle({{12, QString(QChar(0xE000)) + "red"}});
    tagged.Tags = {"font color=\"#FF0000\""};
    Pac old(pu2000());
    old.prompter = ScriptedPrompter({true});
    setDocument(old.doc, {tagged});
    // The exception is thrown before the file at path is touched, so reloading it still gives
    // "saved".
    EXPECT_THROW(old.routines.SavePacFile(path), EPU2020FormatDetected);
    ASSERT_TRUE(pac.routines.LoadPacFile(path));
    EXPECT_EQ(pac.doc.At(0).Lines[11], QStringLiteral("saved"));
}

TEST(PacProgress, ReportsEachBlockAndZeroAtTheEnd)
{
    Pac pac;
    QList<int> seen;
    pac.routines.SetFileStatusCallBackProc([&](int p) { seen.append(p); });
    const QByteArray file =
        pac.write({subtitle({{12, "a"}}), subtitle({{12, "b"}}), subtitle({{12, "c"}})});
    // Three subtitles report 0, 50 and 100, then 0 at the end.
    EXPECT_EQ(seen, (QList<int>{0, 50, 100, 0}));
    seen.clear();
    pac.routines.ReadPac(file);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen.back(), 0);
}

// Cancel is asked after each report of progress: once it says yes, each reader stops at that
// report (no further progress, no end report of its own) and fails without a warning.
TEST(BroadcastCancel, EachReaderStopsAtTheReportThatSawTheCancel)
{
    using Write = bool (TFileRoutines::*)(QByteArray &);
    using Read = bool (TFileRoutines::*)(QByteArrayView);
    // The three formats have readers and writers of the same signature, so one loop runs them all
    // through TFileRoutines.
    const struct
    {
        const char *name;
        Write write;
        Read read;
    } cases[] = {{"pac", &TFileRoutines::WritePac, &TFileRoutines::ReadPac},
                 {"rac", &TFileRoutines::WriteRac, &TFileRoutines::ReadRac},
                 {"890", &TFileRoutines::WriteScantitling, &TFileRoutines::ReadScantitling}};
    QList<MQText> texts;
    for (int i = 0; i < 40; ++i)
        texts.append(subtitle({{12, QStringLiteral("line %1").arg(i)}}, i * 2000, i * 2000 + 1500));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Pac pac;
        setDocument(pac.doc, texts);
        QByteArray file;
        ASSERT_TRUE((pac.routines.*c.write)(file));
        int reports = 0;
        pac.routines.SetFileStatusCallBackProc([&](int) { ++reports; });
        // The query turns true once the third report has arrived.
        pac.routines.SetCancelQuery([&] { return reports >= 3; });
        EXPECT_FALSE((pac.routines.*c.read)(file));
        // Exactly three reports: the reader stops at the one that saw the cancel.
        EXPECT_EQ(reports, 3);
        EXPECT_TRUE(pac.routines.Warnings().isEmpty())
            << pac.routines.Warnings().join('\n').toStdString();
    }
}

namespace {

// The four cue words of every block of a file the writer made: in (hours x 100 + minutes,
// seconds x 100 + frames), then out.
QList<std::array<uint16_t, 4>> cueWordsOf(const QByteArray &file)
{
    QList<std::array<uint16_t, 4>> words;
    // A little-endian 16-bit word at the given offset.
    auto word = [&](qsizetype at) {
        return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8);
    };
    // The loop stops before the trailer's 31 bytes.
    for (qsizetype at = Header.size(); at + 13 <= file.size() - Trailer.size();) {
        words.append({word(at + 3), word(at + 5), word(at + 7), word(at + 9)});
        // The 13 fixed bytes, the counted bytes, and the separator byte before the next block.
        at += 13 + word(at + 11) + 1; // the block, then the 0x00 between blocks
    }
    return words;
}

} // namespace

// Cues that are not on a frame start (from a text format, or typed at another rate) are written
// at the nearest frame, and a time in the last half frame of a second is the next second's frame
// 0: a frame field of the rate itself (00:00:00:25 at 25 fps) reads back as the next second, so
// a save of the file read would change its cue words. Every rate, every frame of a second, the
// edges of seconds, minutes and hours.
TEST(PacCues, SavingAFileReadBackWritesTheSameCueWordsAtEveryRate)
{
    // The global frame rate is saved here and restored after all rates are run.
    const double before = Mq::Core::GetFrameRate();
    for (const double rate : {23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(
            Mq::Core::FrameRate::Instance().Set(rate, Mq::Core::FrameRate::Source::Preferences));
        QList<int32_t> cues;
        // Every frame start of second 7 at this rate; 23.976 gives 24 frames.
        for (int frame = 0; frame < int(std::ceil(rate)); ++frame)
            cues << 7000 + Mq::Core::FramesToMs(frame);
        // Fourteen times from 12.960 to 12.999 s in 3 ms steps, inside a second's last frame at
        // every rate listed.
        for (int32_t ms = 960; ms < 1000; ms += 3)
            cues << 12000 + ms;
        // The edges of a minute and an hour, the last millisecond before 10 hours, zero and an
        // unset cue. The cues pair up as in and out, so an odd last cue is left out.
        cues << 59999 << 3599999 << 3599990 << 36000000 - 1 << 0 << -1;
        QList<MQText> texts;
        for (qsizetype k = 0; k + 1 < cues.size(); k += 2)
            texts << subtitle({{12, QStringLiteral("cue %1").arg(k)}}, cues[k], cues[k + 1]);
        Pac pac;
        const QByteArray first = pac.write(texts);
        // The seconds × 100 + frames word of every set cue must hold a frame below the rate. A
        // frame field equal to the rate would read back as the next second.
        for (const auto &words : cueWordsOf(first))
            for (const int second : {1, 3})
                if (words[size_t(second) - 1] != 0xFFFF)
                    EXPECT_LT(words[size_t(second)] % 100, rate)
                        << words[size_t(second) - 1] << " " << words[size_t(second)];

        ASSERT_TRUE(pac.routines.ReadPac(first));
        ASSERT_EQ(pac.doc.Count(), texts.size());
        for (qsizetype k = 0; k < texts.size(); ++k) {
            const int32_t in = texts[k].InCue, back = pac.doc.At(int(k)).InCue;
            // A read-back cue may move by up to half a frame plus 1 ms of rounding.
            EXPECT_LE(std::abs(back - in), 1000 / rate / 2 + 1) << in << " read as " << back;
        }
        QByteArray again;
        ASSERT_TRUE(pac.routines.WritePac(again));
        // A second save of the file as read must give the same bytes.
        EXPECT_EQ(Hex(again), Hex(first));
    }
    Mq::Core::FrameRate::Instance().Set(before, Mq::Core::FrameRate::Source::Preferences);
}
