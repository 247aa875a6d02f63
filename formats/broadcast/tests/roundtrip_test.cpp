// SPDX-License-Identifier: GPL-3.0-or-later
// Write-then-read over generated documents (fixed seeds): what each format can hold survives.
#include "broadcasttesthelpers.h"

#include <formats/broadcast/colourtags.h>
#include <formats/broadcast/fileroutines.h>

#include <core/taggedtext.h>
#include <core/timecode.h>

#include <gtest/gtest.h>

#include <random>

using namespace Mq::Formats::Broadcast;
using namespace Mq::Formats::Broadcast::Test;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

// Pu2020 and Pu2000 both go through the PAC writer and reader and differ only in the pu2020
// setting from settingsFor; Rac and Scantitling use their own write and read calls.
enum class Kind { Pu2020, Pu2000, Rac, Scantitling };

// Every choice draws from one mt19937 seeded once, so a seed names one exact document only while
// the methods and picks run in the same order; reordering any call changes every document drawn
// after it.
struct Generator
{
    explicit Generator(Kind kind, unsigned seed) : kind(kind), rng(seed) {}

    // Both ends are included: pick(1, 4) yields 1, 2, 3 or 4.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); }

    QString word()
    {
        // Characters every format of the kind carries both ways.
        static const QString common = QStringLiteral(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,!?'\"():;");
        static const QString accents[] = {QStringLiteral("åÅéèëüñçÆøØ£§÷\u2013-"),
                                          QStringLiteral("åÅéèëüñçÆøØ£§÷\u2013-"),
                                          QStringLiteral("åÅéèëüñçÆøØ£§÷\u2013-śŝ"),
                                          // No å: its byte 86 closes a Scantitling field.
                                          QStringLiteral("ÅéèëüñçÆø\u2013-")};
        // Pu2000 takes set 0, Scantitling set 3, and Pu2020 and Rac set 2, the one that adds ś and
        // ŝ.
        const QString &extra = accents[kind == Kind::Pu2000        ? 0
                                       : kind == Kind::Scantitling ? 3
                                                                   : 2];
        QString w;
        // Two to seven characters, each one in six drawn from the kind's accent set and the rest
        // from the common set.
        for (int n = pick(2, 7); n > 0; --n)
            w += pick(0, 5) == 0 ? extra[pick(0, int(extra.size()) - 1)]
                                 : common[pick(0, int(common.size()) - 1)];
        // One word in ten is wrapped in angle brackets, so a word is at most nine characters long.
        return pick(0, 9) == 0 ? QStringLiteral("<%1>").arg(w) : w;
    }

    // Before each step the line holds at most maxChars − 11 characters, and a step adds at most 11
    // (a space, a tag marker, seven letters and two brackets), so with maxChars 30 no line exceeds
    // 30. The loop also stops one time in four after each word.
    QString line(int maxChars, MQText &text)
    {
        const bool colours = kind != Kind::Pu2000 && pick(0, 3) == 0;
        QString s;
        int lastCode = 0;
        while (s.size() < maxChars - 10) {
            // With colours on, the first word always gets a marker and later words one time in
            // three.
            if (colours && (s.isEmpty() || pick(0, 2) == 0)) {
                int code = pick(1, 8);
                // A repeated code moves to the next one, wrapping 8 to 1, so two neighbouring
                // markers never carry the same colour code.
                if (code == lastCode)
                    code = code % 8 + 1;
                lastCode = code;
                const QString colour = ColourOfCode(code);
                // Only Scantitling's code 8 gets a white background; every other tag gets a black
                // one.
                const bool blackOnWhite = kind == Kind::Scantitling && code == 8;
                // The tag's index in text.Tags offsets the marker character placed right before
                // the word, so a reused tag gives the same marker.
                const int tag = AddOrReuseTag(
                    text, ColourTag(colour, QLatin1String(blackOnWhite ? "#FFFFFF" : "#000000")));
                if (!s.isEmpty())
                    s += u' ';
                s += QChar(char16_t(Mq::Core::FirstTagMarkerChar + tag)) + word();
            } else {
                s += (s.isEmpty() ? QString() : QStringLiteral(" ")) + word();
            }
            if (pick(0, 3) == 0)
                break;
        }
        return s;
    }

    // Builds one subtitle, drawing its lines, alignment, type, notes and cues from the shared
    // generator in a fixed order.
    MQText subtitle(int index, int lineBudget)
    {
        MQText t = Mq::Core::InitMQText();
        const int maxAlignment = kind == Kind::Rac ? 3 : 4;
        if (kind == Kind::Scantitling) {
            const int used = pick(1, 2);
            const uint8_t j = uint8_t(pick(1, 4));
            for (int line = 12 - used; line < 12; ++line) {
                t.Lines[size_t(line)] = this->line(30, t);
                t.Alignment[size_t(line)] = j;
            }
            t.Alignment[10] = t.Alignment[11] = j;
            // The reader maps 0x56 to alignment 4 and no odd, Teletext code to 4, so Teletext is
            // only drawn with alignments 1 to 3.
            if (j != 4 && pick(0, 1))
                t.TextType = Mq::Core::MQTextType::Teletext;
        } else {
            for (int line = 0; line < 12; ++line) {
                // Each of the twelve lines is filled one time in four, so a subtitle may have no
                // text at all.
                if (pick(0, 3) != 0)
                    continue;
                t.Lines[size_t(line)] = this->line(lineBudget, t);
                t.Alignment[size_t(line)] = uint8_t(pick(1, maxAlignment));
            }
            // Notes only for kinds other than Pu2000, one time in five, with angle brackets
            // stripped and at most 50 characters.
            if (kind != Kind::Pu2000 && pick(0, 4) == 0)
                t.Notes = word().remove(u'<').remove(u'>').left(50);
        }
        const bool first = index == 0;
        // The in cue is 1 to 1,800,000 frames and never 0, so it cannot be a zero the Scantitling
        // reader would turn into unset after the first record.
        const int32_t in = Mq::Core::FramesToMs(pick(1, 25 * 3600 * 20));
        // Only the first subtitle always keeps its cues; later ones lose each one time in six
        // (-1), since the Scantitling reader reads the first record's zero cues as 0 ms and 8
        // frames, not as unset.
        t.InCue = !first && pick(0, 5) == 0 ? -1 : in;
        // The out cue is 1 to 200 frames after the drawn in cue, even when the in cue itself
        // became unset.
        t.OutCue = !first && pick(0, 5) == 0 ? -1 : in + Mq::Core::FramesToMs(pick(1, 200));
        return t;
    }

    Kind kind;
    std::mt19937 rng;
};

// Only pu2020 is set, false for Pu2000 alone; every other setting keeps its default.
BroadcastSettings settingsFor(Kind kind)
{
    BroadcastSettings s;
    s.pu2020 = kind != Kind::Pu2000;
    return s;
}

// The same doc and routines write and then read, so the texts are copied before writing and
// compared with that copy after the read has replaced the document.
void roundTrip(Kind kind, unsigned seed, int count, int lineBudget)
{
    Generator gen(kind, seed);
    TMemManager doc;
    doc.Clear();
    for (int i = 0; i < count; ++i)
        doc.Add(gen.subtitle(i, lineBudget));
    Mq::Core::MetaData meta;
    // Only Scantitling gets header metadata here; translator and original episode are cut to 9 and
    // 12 characters.
    if (kind == Kind::Scantitling) {
        auto &m = doc.GetMetaData();
        m.Title = gen.word() + u' ' + gen.word();
        m.OriginalTitle = gen.word();
        m.TranslatorName = gen.word().left(9);
        m.PublisherName = gen.word();
        m.OriginalEpisode = gen.word().left(12);
        m.Comment = gen.word();
        m.StartTimeCode = Mq::Core::FramesToMs(gen.pick(0, 25 * 3600 * 20));
        m.Language = QStringLiteral("English");
        m.LanguageCode = QStringLiteral("ENG");
        // A copy, since reading replaces the document's metadata.
        meta = m;
    }
    const Mq::Core::MQTexts written = doc.Texts();

    TFileRoutines routines(&doc, settingsFor(kind), &RepoTables());
    QByteArray file;
    ASSERT_TRUE(kind == Kind::Rac           ? routines.WriteRac(file)
                : kind == Kind::Scantitling ? routines.WriteScantitling(file)
                                            : routines.WritePac(file));
    // The one warning tolerated is RAC's record limit. With a 3-byte header and 147-byte records,
    // a file of 3 + 147·k bytes gives k − 1 here, so 1801 records give 1800.
    const QStringList expected = {
        QStringLiteral("The subtitles need %1 records; Screen RAC systems "
                       "read at most 1690.")
            .arg(file.size() / 147 - 1)};
    EXPECT_TRUE(routines.Warnings().isEmpty() || routines.Warnings() == expected)
        << routines.Warnings().join(u'\n').toStdString();
    ASSERT_TRUE(kind == Kind::Rac           ? routines.ReadRac(file)
                : kind == Kind::Scantitling ? routines.ReadScantitling(file)
                                            : routines.ReadPac(file));
    // ASSERT: a wrong count would make the loop below index past the subtitles read.
    ASSERT_EQ(doc.Count(), count) << "seed " << seed;
    for (int i = 0; i < count; ++i) {
        const MQText &a = written[i], &b = doc.At(i);
        // On failure it prints the seed and the bottom line, tags and notes of both sides, enough
        // to replay that one case.
        ASSERT_TRUE(SameRecord(a, b))
            << "seed " << seed << " subtitle " << i << "\n"
            << a.Lines[11].toStdString() << " | " << b.Lines[11].toStdString() << "\n"
            << a.Tags.join(u';').toStdString() << " | " << b.Tags.join(u';').toStdString() << "\n"
            << a.Notes.toStdString() << " | " << b.Notes.toStdString();
    }
    if (kind == Kind::Scantitling) {
        const auto &m = doc.GetMetaData();
        EXPECT_EQ(m.Title, meta.Title);
        EXPECT_EQ(m.OriginalTitle, meta.OriginalTitle);
        EXPECT_EQ(m.TranslatorName, meta.TranslatorName);
        EXPECT_EQ(m.PublisherName, meta.PublisherName);
        EXPECT_EQ(m.OriginalEpisode, meta.OriginalEpisode);
        EXPECT_EQ(m.Comment, meta.Comment);
        EXPECT_EQ(m.StartTimeCode, meta.StartTimeCode);
        EXPECT_EQ(m.Language, meta.Language);
        EXPECT_EQ(m.LanguageCode, meta.LanguageCode);
    }
}

} // namespace

TEST(RoundTrip, Pu2020PacKeepsTextColoursNotesAndCues)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
        roundTrip(Kind::Pu2020, seed, 60, 60);
}

TEST(RoundTrip, Pu2000PacKeepsTextItalicsAndCues)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
        roundTrip(Kind::Pu2000, seed, 60, 60);
}

TEST(RoundTrip, RacKeepsLongTextsAcrossContinuationsAndBeyond1690Slots)
{
    for (unsigned seed = 1; seed <= 10; ++seed)
        roundTrip(Kind::Rac, seed, 30, 150);
    // 1800 subtitles need more than 1690 records, which brings the one warning accepted after
    // writing.
    roundTrip(Kind::Rac, 99, 1800, 150);
}

TEST(RoundTrip, ScantitlingKeepsBottomLinesColoursCuesAndMetadata)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
        roundTrip(Kind::Scantitling, seed, 60, 30);
}

// Writes the fuzz seed corpora from our own writers. Run by hand after a format change:
// formats_broadcast_tests --gtest_also_run_disabled_tests --gtest_filter=*SeedCorpus*
TEST(RoundTrip, DISABLED_WritesSeedCorpus)
{
    const QString root = QStringLiteral(MQ_SOURCE_DIR "/formats/broadcast/fuzz/corpus/");
    // An ASSERT inside the lambda returns only from the lambda, so a file that will not open fails
    // the test while the other files are still written.
    auto save = [&](const QString &name, const QByteArray &bytes) {
        QFile file(root + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    for (Kind kind : {Kind::Pu2020, Kind::Pu2000, Kind::Rac, Kind::Scantitling}) {
        // Seed 7 and three subtitles per kind give the same small files on every run.
        Generator gen(kind, 7);
        TMemManager doc;
        doc.Clear();
        for (int i = 0; i < 3; ++i)
            doc.Add(gen.subtitle(i, kind == Kind::Rac ? 150 : 40));
        TFileRoutines routines(&doc, settingsFor(kind), &RepoTables());
        QByteArray file;
        switch (kind) {
        case Kind::Pu2020:
        case Kind::Pu2000:
            routines.WritePac(file);
            // Two bytes go before each PAC file: 1 for Pu2020 or 0 for Pu2000, then 0x55 before
            // the whole file or 0xAA before a copy without its last 31 bytes, the trailer's size
            // in the refusal test.
            save(QStringLiteral("pac/%1.bin").arg(int(kind)),
                 QByteArray(1, char(kind == Kind::Pu2020 ? 1 : 0)) + '\x55' + file);
            save(QStringLiteral("pac/%1-cut.bin").arg(int(kind)),
                 QByteArray(1, char(kind == Kind::Pu2020 ? 1 : 0)) + '\xAA' + file.chopped(31));
            break;
        case Kind::Rac:
            routines.WriteRac(file);
            // Only the used records: padding adds nothing for the fuzzer.
            save(QStringLiteral("rac/long.bin"), QByteArray("\x01\x55") + file.left(3 + 147 * 12));
            break;
        case Kind::Scantitling:
            routines.WriteScantitling(file);
            save(QStringLiteral("scantitling/three.bin"), file);
            break;
        }
    }
    for (const QString &name : {Pu2020TableFile, ScantitlingTableFile, ScantitlingLanguageFile}) {
        QFile table(QStringLiteral(MQ_SOURCE_DIR "/data/") + name);
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        // Only the first 2000 bytes of each table file are saved.
        save(QStringLiteral("tables/") + name, table.readAll().left(2000));
    }
    // Lines a table reader has to get through: an over-long key, a negative key, empty keys and
    // values, a bad hex digit and missing fields.
    save(QStringLiteral("tables/odd.txt"),
         "$FFFFFFFFFF=65\n-3=1\n$41=0\n$42=$D800\n=\n$43=\n0809 =$GG,X\n0406 =$07,,\n");
}
