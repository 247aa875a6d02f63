// SPDX-License-Identifier: GPL-3.0-or-later
// What the broadcast readers refuse and what they take with a warning: one table per reader over
// a small file the writer made, changed in one place per row. Each field a reader checks has a
// row with the first value it refuses and, where a limit is involved, one with the last it takes.
#include "broadcasttesthelpers.h"

#include <formats/broadcast/fileroutines.h>
#include <formats/broadcast/racformat.h>
#include <formats/broadcast/scantitlingformat.h>

#include <core/timecode.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Mq::Formats::Broadcast;
using namespace Mq::Formats::Broadcast::Test;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

using Patch = std::function<void(QByteArray &)>;

struct Row
{
    const char *name;
    Patch patch;
    bool ok;
    int count;           // subtitles read (a refusal leaves the one that was there)
    const char *warning; // a part of the only warning; nullptr: no warning at all
};

void setWord(QByteArray &file, qsizetype at, uint16_t value)
{
    file[at] = char(value & 0xFF);
    file[at + 1] = char(value >> 8);
}

Patch word(qsizetype at, uint16_t value)
{
    return [=](QByteArray &f) { setWord(f, at, value); };
}

Patch cut(qsizetype size)
{
    return [=](QByteArray &f) { f.truncate(size); };
}

QList<MQText> twoSubtitles()
{
    return {BottomSubtitle({QStringLiteral("first")}, 1000, 2000),
            BottomSubtitle({QStringLiteral("second")}, 3000, 4000)};
}

using Read = std::function<bool(TFileRoutines &, const QByteArray &)>;

// Reads every row's file into a document that held one subtitle "kept"; keeps: a refusal leaves
// that document as it was (else it holds one empty subtitle).
void check(const QByteArray &source, const Row *rows, size_t n, const Read &read, bool keeps)
{
    for (size_t i = 0; i < n; ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        QByteArray file = source;
        row.patch(file);
        TMemManager doc;
        doc.Clear();
        doc.Add(BottomSubtitle({QStringLiteral("kept")}, 0, 1000));
        TFileRoutines routines(&doc, {}, &RepoTables());
        EXPECT_EQ(read(routines, file), row.ok);
        EXPECT_EQ(doc.Count(), row.count);
        if (!row.ok) {
            EXPECT_EQ(doc.At(0).Lines[11], keeps ? QStringLiteral("kept") : QString());
        }
        if (row.warning) {
            // Not ASSERT: a failed row must not hide the rows after it.
            EXPECT_EQ(routines.Warnings().size(), 1)
                << routines.Warnings().join(u'\n').toStdString();
            EXPECT_TRUE(routines.Warnings().join(u'\n').contains(QLatin1String(row.warning)))
                << routines.Warnings().join(u'\n').toStdString();
        } else {
            EXPECT_EQ(routines.Warnings(), QStringList());
        }
    }
}

template <size_t N>
void check(const QByteArray &source, const Row (&rows)[N], const Read &read, bool keeps)
{
    check(source, rows, N, read, keeps);
}

} // namespace

TEST(BroadcastRefusal, Pac)
{
    TMemManager doc;
    TFileRoutines writer(&doc, {}, &RepoTables());
    doc.Clear();
    for (const MQText &t : twoSubtitles())
        doc.Add(t);
    QByteArray file;
    ASSERT_TRUE(writer.WritePac(file));
    // Block: number, kind, in cue words (hours x 100 + minutes, seconds x 100 + frames), out cue
    // words, length, vertical position.
    constexpr qsizetype First = 21;
    const qsizetype second = file.indexOf(Bytes("01 00 60"), First);
    ASSERT_GT(second, First);
    const qsizetype end = file.size() - 31; // the trailer
    const auto trailer = [end](QByteArray foreign) {
        return [end, foreign](QByteArray &f) { f = f.left(end) + foreign; };
    };
    const Row rows[] = {
        {"as written", [](QByteArray &) {}, true, 2, nullptr},
        {"zeros", [](QByteArray &f) { f.fill('\0'); }, false, 1, "no subtitle block"},
        {"header only", cut(First), false, 1, "too short"},
        {"block cut before its fixed part ends", cut(First + 13), false, 1, "too short"},
        {"block's fixed part alone", cut(First + 14), true, 1,
         "ends inside the subtitle at index: 0"},
        {"header and a foreign trailer of our empty file's size",
         [](QByteArray &f) { f = f.left(First) + QByteArray(31, 'x'); }, false, 1,
         "no subtitle block"},
        {"cut inside the second block", cut(second + 16), true, 2, "ends inside the subtitle"},
        {"first kind below the range", [](QByteArray &f) { f[First + 2] = char(0x5F); }, false, 1,
         "no subtitle block"},
        {"first kind above the range", [](QByteArray &f) { f[First + 2] = char(0x7B); }, false, 1,
         "no subtitle block"},
        {"in cue minutes 60", word(First + 3, 60), false, 1, "no subtitle block"},
        {"in cue seconds 60", word(First + 5, 6000), false, 1, "no subtitle block"},
        {"out cue minutes 60 alone", word(First + 7, 60), false, 1, "no subtitle block"},
        {"out cue seconds 60 alone", word(First + 9, 6000), false, 1, "no subtitle block"},
        {"every field at its last valid value",
         [](QByteArray &f) {
             setWord(f, First + 3, 25559);
             setWord(f, First + 5, 5999);
             setWord(f, First + 7, 25559);
             setWord(f, First + 9, 5999);
         },
         true, 2, nullptr},
        {"unset in cue", word(First + 3, 0xFFFF), true, 2, nullptr},
        {"second block's out cue damaged alone", word(second + 7, 60), true, 1, "damaged cues"},
        // The byte after a block ends it (0 between blocks, FF where our trailer starts); what
        // follows may be a trailer of up to 32 bytes.
        {"a foreign trailer of the largest size taken", trailer(QByteArray(1 + 32, '\0')), true, 2,
         nullptr},
        {"a foreign trailer one byte larger", trailer(QByteArray(1 + 33, '\0')), true, 2,
         "holds 33 bytes after subtitle 2"},
        {"last block's length at the word's limit", word(second + 11, 0xFFFF), true, 2,
         "ends inside the subtitle at index: 1"},
    };
    check(
        file, rows, [](TFileRoutines &r, const QByteArray &f) { return r.ReadPac(f); }, true);
}

TEST(BroadcastRefusal, Rac)
{
    TMemManager doc;
    TFileRoutines writer(&doc, {}, &RepoTables());
    doc.Clear();
    for (const MQText &t : twoSubtitles())
        doc.Add(t);
    QByteArray file;
    ASSERT_TRUE(writer.WriteRac(file));
    // Record: ..., bytes 9 kind, 10-13 in cue words, 14-17 out cue words.
    constexpr qsizetype First = 3;
    const Row rows[] = {
        {"as written", [](QByteArray &) {}, true, 2, nullptr},
        {"zeros", [](QByteArray &f) { f.fill('\0'); }, false, 1, "not a Screen RAC file"},
        {"header only", cut(3), false, 1, "too short"},
        {"first record cut short", cut(3 + RacRecordSize - 1), false, 1, "too short"},
        {"first record alone", cut(3 + RacRecordSize), true, 1, "points outside the file"},
        {"start slot beyond the file", [](QByteArray &f) { f[2] = f[3] = char(0xFF); }, false, 1,
         "not a Screen RAC file"},
        {"first kind below 0x60", [](QByteArray &f) { f[First + 9] = char(0x5F); }, false, 1,
         "not a Screen RAC file"},
        {"in cue minutes 60", word(First + 10, 60), false, 1, "not a Screen RAC file"},
        {"in cue seconds 60", word(First + 12, 6000), false, 1, "not a Screen RAC file"},
        {"out cue minutes 60 alone", word(First + 14, 60), false, 1, "not a Screen RAC file"},
        {"out cue seconds 60 alone", word(First + 16, 6000), false, 1, "not a Screen RAC file"},
        {"every cue field at its last valid value",
         [](QByteArray &f) {
             setWord(f, First + 10, 25559);
             setWord(f, First + 12, 5999);
             setWord(f, First + 14, 25559);
             setWord(f, First + 16, 5999);
         },
         true, 2, nullptr},
        {"a foreign trailer one byte short of a record",
         [](QByteArray &f) { f += QByteArray(RacRecordSize - 1, '\x60'); }, true, 2, nullptr},
        {"subtitle count at the word's limit", word(First + 1, 0xFFFF), true, 2, nullptr},
    };
    check(
        file, rows, [](TFileRoutines &r, const QByteArray &f) { return r.ReadRac(f); }, false);
}

TEST(BroadcastRefusal, Scantitling)
{
    TMemManager doc;
    TFileRoutines writer(&doc, {}, &RepoTables());
    doc.Clear();
    for (const MQText &t : twoSubtitles())
        doc.Add(t);
    QByteArray file;
    ASSERT_TRUE(writer.WriteScantitling(file));
    // The header holds the count at 179 and 208 and the count + 1 at 210; a record holds its
    // cues as frame counts of three bytes at 6 and 9.
    constexpr qsizetype Second = ScantitlingHeaderSize + ScantitlingRecordSize;
    const Row rows[] = {
        {"as written", [](QByteArray &) {}, true, 2, nullptr},
        {"zeros", [](QByteArray &f) { f.fill('\0'); }, false, 1, "not a Scantitling file"},
        {"header cut short", cut(ScantitlingHeaderSize - 1), false, 1, "too short"},
        {"header alone", cut(ScantitlingHeaderSize), true, 1, "ends after 0 of the 2"},
        {"second record cut short", cut(Second + ScantitlingRecordSize - 1), true, 1,
         "ends after 1 of the 2"},
        {"count at 179 alone changed", word(179, 3), false, 1, "not a Scantitling file"},
        {"count at 208 alone changed", word(208, 3), false, 1, "not a Scantitling file"},
        {"count + 1 at 210 alone changed", word(210, 2), false, 1, "not a Scantitling file"},
        {"count at the word's limit, its successor wrapped to 0",
         [](QByteArray &f) {
             setWord(f, 179, 0xFFFF);
             setWord(f, 208, 0xFFFF);
             setWord(f, 210, 0);
         },
         true, 2, "ends after 2 of the 65535"},
        {"second out cue of 0 alone",
         [](QByteArray &f) { f.replace(Second + 9, 3, Bytes("00 00 00")); }, true, 2, nullptr},
        {"a foreign trailer one byte short of a record",
         [](QByteArray &f) { f += QByteArray(ScantitlingRecordSize - 1, 'x'); }, true, 2, nullptr},
    };
    check(
        file, rows, [](TFileRoutines &r, const QByteArray &f) { return r.ReadScantitling(f); },
        false);

    // Cues at the three bytes' limit keep their exact value; an out cue of 0 after the first
    // record is unset, its in cue kept.
    QByteArray largest = file;
    largest.replace(Second + 6, 3, Bytes("FF FF FF"));
    largest.replace(Second + 9, 3, Bytes("00 00 00"));
    TMemManager read;
    TFileRoutines routines(&read, {}, &RepoTables());
    ASSERT_TRUE(routines.ReadScantitling(largest));
    EXPECT_EQ(read.At(1).InCue, Mq::Core::FramesToMilisec(0xFFFFFF));
    EXPECT_GT(read.At(1).InCue, 0);
    EXPECT_EQ(read.At(1).OutCue, -1);
}
