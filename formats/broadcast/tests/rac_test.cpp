// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcasttesthelpers.h"

#include <formats/broadcast/fileroutines.h>
#include <formats/broadcast/racformat.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace Mq::Formats::Broadcast;
using namespace Mq::Formats::Broadcast::Test;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

// Tests the Screen RAC writer and reader in TFileRoutines. Each test writes MQText subtitles from
// a TMemManager document into a byte image and checks the fixed-size records in it, then reads the
// image back into the same document. The helpers find a record after the three-byte header and
// read or patch little-endian 16-bit words at offsets inside it. Each Rac object owns the
// document, a scripted prompter and the routines bound to both. Its write clears the document
// first, and ReadRac refills that same document. FullSize is the padded image size that the first
// test takes apart.
constexpr qsizetype FullSize = 248583;

// Builds a bottom subtitle whose cues default to 0 and 1000.
MQText subtitle(QList<QString> bottomLines, int32_t in = 0, int32_t out = 1000)
{
    return BottomSubtitle(bottomLines, in, out);
}

QByteArray record(const QByteArray &file, int slot)
{
    // Slot 0 starts at byte 3, just after the header, and slot 2 starts at 3 + 2 * RacRecordSize;
    // mid clips at the end of the file.
    return file.mid(3 + qsizetype(slot) * RacRecordSize, RacRecordSize);
}

uint16_t word(const QByteArray &bytes, int at)
{
    // Each byte is cast through uint8_t so that a negative char does not sign-extend; bytes F9 FF
    // give 0xFFF9.
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

void setWord(QByteArray &file, int slot, int at, uint16_t value)
{
    // Uses the same offset as record() and writes the low byte first, so word() reads the value
    // back.
    const qsizetype p = 3 + qsizetype(slot) * RacRecordSize + at;
    file[p] = char(value & 0xFF);
    file[p + 1] = char(value >> 8);
}

struct Rac
{
    // doc and prompter are declared before routines, so both exist when routines is built with
    // their addresses.
    Rac() : routines(&doc, {}, &RepoTables()) { routines.SetPrompter(&prompter); }
    QByteArray write(const QList<MQText> &texts)
    {
        // Clearing first stops a second write on the same Rac from carrying over subtitles from
        // the first.
        doc.Clear();
        for (const MQText &t : texts)
            doc.Add(t);
        QByteArray out;
        // EXPECT rather than ASSERT, so the image is still returned for inspection when writing
        // fails.
        EXPECT_TRUE(routines.WriteRac(out));
        return out;
    }
    QStringList bottomLines()
    {
        QStringList out;
        for (int i = 0; i < doc.Count(); ++i)
            out.append(doc.At(i).Lines[11]);
        return out;
    }
    TMemManager doc;
    ScriptedPrompter prompter;
    TFileRoutines routines;
};

} // namespace

TEST(RacWriter, OneEmptySubtitleIsTheFullFixedImage)
{
    Rac rac;
    const QByteArray file = rac.write({subtitle({})});
    ASSERT_EQ(file.size(), FullSize);
    EXPECT_EQ(Hex(file.left(3)), QStringLiteral("9B 06 00"));
    EXPECT_EQ(
        Hex(record(file, 0).left(24)),
        Hex(Bytes("00 01 00 FA FF F9 FF 00 00 60 00 00 00 00 00 00 64 00 01 00 00 FE 01 03")));
    EXPECT_EQ(record(file, 0).mid(24), QByteArray(RacRecordSize - 24, '\0'));
    EXPECT_EQ(Hex(record(file, 1).left(21)),
              Hex(Bytes("1B FF FF 00 00 F9 FF 02 00 60 FF FF 00 00 FF FF 00 00 01 00 FF")));
    // After the two leading records only zeros follow: 1689 records plus three trailing bytes, so
    // FullSize is 3 + 1691 records + 3.
    EXPECT_EQ(file.mid(3 + 2 * RacRecordSize), QByteArray(1689 * RacRecordSize + 3, '\0'));

    // The fixed image must read back as one subtitle with its out cue and no warnings.
    ASSERT_TRUE(rac.routines.ReadRac(file));
    ASSERT_EQ(rac.doc.Count(), 1);
    EXPECT_EQ(rac.doc.At(0).OutCue, 1000);
    EXPECT_TRUE(rac.routines.Warnings().isEmpty());
}

TEST(RacWriter, ContinuationRecordsShiftTheFollowingSlotsAndLinksFollowThem)
{
    struct Case
    {
        const char *name;
        int first, second; // characters of the two lines of subtitle 0
        int continuations;
    };
    // 2 + (a + 3) + (b + 3) text bytes; a record holds 128 and each continuation 127 more.
    const Case cases[] = {
        {"127 bytes fit", 59, 60, 0},
        {"128 bytes need one continuation", 60, 60, 1},
        {"254 bytes need one", 123, 123, 1},
        {"256 bytes need two", 124, 124, 2},
    };
    for (const Case &c : cases) {
        Rac rac;
        const QList<MQText> texts = {subtitle({QString(c.first, u'x'), QString(c.second, u'y')}),
                                     subtitle({"second"}), subtitle({"third"})};
        const QByteArray file = rac.write(texts);
        // With c.continuations continuations, subtitle 1 sits at slot 1 + c.continuations; with
        // two, it is slot 3 and subtitle 2 is slot 4.
        const int next = 1 + c.continuations;
        EXPECT_EQ(word(record(file, 0), 5), next) << c.name;
        for (int k = 1; k <= c.continuations; ++k) {
            // A continuation stores its own slot at offset 1, and at offset 5 it points on to the
            // next subtitle's main record.
            EXPECT_EQ(word(record(file, k), 1), k) << c.name; // its own slot
            EXPECT_EQ(word(record(file, k), 5), next) << c.name;
        }
        // The back link at offset 3 names the slot just before: the last continuation, or slot 0
        // when there are none.
        EXPECT_EQ(word(record(file, next), 3), next - 1) << c.name;
        EXPECT_EQ(word(record(file, next), 5), next + 1) << c.name;
        // The last subtitle's next link is 0xFFF9, the same value record 0 carries in the
        // single-subtitle image.
        EXPECT_EQ(word(record(file, next + 1), 5), 0xFFF9) << c.name;
        // Padding counts continuations too.
        EXPECT_EQ(file.size(), FullSize) << c.name;

        ASSERT_TRUE(rac.routines.ReadRac(file)) << c.name;
        ASSERT_EQ(rac.doc.Count(), 3) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SameRecord(rac.doc.At(i), texts[i])) << c.name << " subtitle " << i;
    }
}

TEST(RacReader, CentredBlockReadsBackAsLeft)
{
    Rac rac;
    MQText t = subtitle({"x"});
    t.Alignment[11] = Mq::Core::subCenteredLeft;
    const QByteArray file = rac.write({t});
    // Offset 22 of the record is the alignment byte; centred-left is written as 0x11.
    EXPECT_EQ(uint8_t(record(file, 0)[19 + 3]), 0x11);
    ASSERT_TRUE(rac.routines.ReadRac(file));
    EXPECT_EQ(rac.doc.At(0).Alignment[11], Mq::Core::subLeft);
}

// A record's line runs to its length, but a zero byte inside it (a damaged or padded record)
// ends the text there: nothing after it, and no zero character, reaches the subtitle.
TEST(RacReader, AZeroByteEndsTheLinesText)
{
    Rac rac;
    // The Z markers let indexOf find each line's text in the image; in "Zxy" the zero comes first,
    // so that line reads back empty.
    QByteArray file = rac.write({subtitle({"abZcd"}), subtitle({"Zxy"})});
    for (const char *text : {"abZcd", "Zxy"}) {
        const qsizetype at = file.indexOf(text);
        ASSERT_GE(at, 0);
        file[at + QByteArray(text).indexOf('Z')] = '\0';
    }
    ASSERT_TRUE(rac.routines.ReadRac(file));
    EXPECT_EQ(rac.bottomLines(), (QStringList{"ab", ""}));
}

TEST(RacReader, InsertedSubtitlesAreRenumbered)
{
    Rac rac;
    QList<MQText> texts;
    for (const char *name : {"zero", "one", "two", "three", "four", "five", "six", "seven"})
        texts.append(subtitle({name}));
    QByteArray file = rac.write(texts);
    // Numbers 5, 5 inserted (kind 0x61), 6.
    setWord(file, 6, 7, 5);
    // Offset 7 holds the subtitle number and byte 9 its kind, which is 0x60 in a plain record;
    // slot 6 becomes an inserted 5.
    file[3 + 6 * RacRecordSize + 9] = char(0x61);
    setWord(file, 7, 7, 6);
    ASSERT_TRUE(rac.routines.ReadRac(file));
    EXPECT_EQ(rac.bottomLines(),
              (QStringList{"zero", "one", "two", "three", "four", "five", "six", "seven"}));
}

TEST(RacReader, MalformedLinksEndReadingWithoutLoss)
{
    Rac source;
    const QList<MQText> texts = {subtitle({QString(100, u'a'), QString(100, u'b')}),
                                 subtitle({"second"}), subtitle({"third"})};
    // 2 + 103 + 103 = 208 text bytes need one continuation, so the slots are 0 main, 1
    // continuation, 2 second, 3 third.
    const QByteArray good = source.write(texts);
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> patch;
        int expected;
    };
    const Case cases[] = {
        {"next link to itself", [](QByteArray &f) { setWord(f, 2, 5, 2); }, 2},
        {"next link back to the first", [](QByteArray &f) { setWord(f, 3, 5, 0); }, 3},
        {"continuation naming the main record", [](QByteArray &f) { setWord(f, 1, 1, 0); }, 3},
        {"continuation beyond the file", [](QByteArray &f) { setWord(f, 1, 1, 60000); }, 3},
        {"next link beyond the file", [](QByteArray &f) { setWord(f, 2, 5, 60000); }, 2},
        {"subtitle count 0", [](QByteArray &f) { setWord(f, 0, 1, 0); }, 3},
        {"subtitle number 65535", [](QByteArray &f) { setWord(f, 3, 7, 0xFFFF); }, 3},
        {"number 0 inserted", [](QByteArray &f) { f[3 + 9] = char(0xFF); }, 3},
    };
    for (const Case &c : cases) {
        QByteArray file = good;
        c.patch(file);
        Rac rac;
        // The result is ignored: each case checks only how many subtitles were kept before reading
        // stopped.
        rac.routines.ReadRac(file);
        EXPECT_EQ(rac.doc.Count(), c.expected) << c.name;
    }
    Rac tooShort;
    EXPECT_FALSE(tooShort.routines.ReadRac(good.left(100)));
    // The failed read leaves the document with one subtitle.
    EXPECT_EQ(tooShort.doc.Count(), 1);

    // Other files, even of a RAC file's size, are refused with the reason.
    for (uint32_t seed : {1u, 2u, 3u}) {
        QRandomGenerator generator(seed);
        // Seed 1 gives noise the size of a real file; seeds 2 and 3 give 6000 and 9000 bytes.
        QByteArray noise(seed == 1 ? good.size() : qsizetype(3000 * seed), '\0');
        for (char &c : noise)
            c = char(generator.bounded(256));
        noise[2] = noise[3] = 0; // reading starts at the first record
        Rac rac;
        EXPECT_FALSE(rac.routines.ReadRac(noise)) << seed;
        EXPECT_TRUE(rac.routines.Warnings().join(u' ').contains(u"not a Screen RAC file"));
    }
}

TEST(RacWriter, MoreThan1690RecordsAreWrittenWithAWarning)
{
    Rac rac;
    QList<MQText> texts;
    for (int i = 0; i < 900; ++i)
        texts.append(subtitle({QString(100, u'a'), QString(100, u'b')}, i * 40, i * 40 + 40));
    const QByteArray file = rac.write(texts);
    // No padding is added past the records: the image holds 1801 records between the header and
    // the three trailing bytes.
    EXPECT_EQ(file.size(), 3 + (900 * 2 + 1) * RacRecordSize + 3);
    EXPECT_TRUE(rac.routines.Warnings().contains(
        QStringLiteral("The subtitles need 1800 records; Screen RAC systems read at most 1690.")));
    ASSERT_TRUE(rac.routines.ReadRac(file));
    ASSERT_EQ(rac.doc.Count(), 900);
    // The last subtitle, which lies past the 1690-record limit, still reads back intact.
    EXPECT_TRUE(SameRecord(rac.doc.At(899), texts[899]));
}
