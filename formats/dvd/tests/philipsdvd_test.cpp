// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD subtitling export: picture names and places, the script byte for byte, a 20-subtitle
// export read back through libzip and libtiff, the warnings of doubtful subtitles, and a failed
// write that leaves the earlier export in place.
#include "tiffread.h"

#include <tests/support/filesizecap.h>
#include <tests/support/testfonts.h>

#include <core/atomicfile.h>
#include <core/framerate.h>
#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/textdraw/taggeddraw.h>
#include <core/timecode.h>
#include <formats/dvd/philipsdvd.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using namespace Mq::Formats::Dvd;
using Mq::Core::InitMQText;
using Mq::Core::MQText;
using Mq::Core::TMemManager;
using Mq::Formats::FormatOperation;
using Mq::Formats::Dvd::Testing::ReadTiff;

namespace {

const QString Family = QStringLiteral("Liberation Sans");
const QDate Day(2026, 3, 4);

// Every entry of the archive by name, in archive order (names only in order()).
struct Archive
{
    bool opened = false;
    QStringList order;
    QMap<QString, QByteArray> entries;
    QMap<QString, zip_uint32_t> attributes;
};

Archive readArchive(const QString &path)
{
    Archive archive;
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return archive;
    archive.opened = true;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        const QString name = QString::fromUtf8(st.name);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &system, &attributes);
        archive.order << name;
        archive.entries.insert(name, data);
        archive.attributes.insert(name, attributes);
    }
    zip_discard(z);
    return archive;
}

MQText subtitle(const QString &bottom, int32_t in, int32_t out, uint8_t justification = 1)
{
    MQText t = InitMQText();
    t.Lines[11] = bottom;
    t.Alignment[11] = justification;
    t.InCue = in;
    t.OutCue = out;
    return t;
}

class PhilipsDvd : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Mq::Core::TestFonts::LoadTestFonts()); }

    QString exportDocument(const TMemManager &doc, FormatOperation &op, bool *ok = nullptr)
    {
        const QString file = dir.filePath(QStringLiteral("film.zip"));
        const bool written = ExportPhilipsDVD(file, doc, {Family, Day}, op);
        if (ok)
            *ok = written;
        return file;
    }

    static int textWidth(const QString &row)
    {
        return RenderSubtitleBitmap(subtitle(row, 0, 40), PictureFont(Family)).image.width();
    }

    QTemporaryDir dir;
};

TEST_F(PhilipsDvd, PictureNamesHaveAtLeastFourDigits)
{
    const QList<std::pair<int, const char *>> cases{
        {1, "phil0001.tif"},    {10, "phil0010.tif"},   {100, "phil0100.tif"},
        {1000, "phil1000.tif"}, {9999, "phil9999.tif"}, {10000, "phil10000.tif"}};
    for (const auto &[number, name] : cases)
        EXPECT_EQ(PictureName(number), QString::fromLatin1(name)) << number;
}

TEST_F(PhilipsDvd, PicturePlaceFollowsTheBottomRowAndTheEmptyRowsAbove)
{
    const QFont font = PictureFont(Family);
    const int w = textWidth(QStringLiteral("Word"));
    ASSERT_GT(w, 0);
    struct Case
    {
        uint8_t justification;
        int x;
    };
    const Case cases[]{{1, 70}, {2, 359 - w / 2}, {3, 719 - w}, {0, 70}, {4, 70}};
    for (const Case &c : cases) {
        const SubtitlePicture p =
            RenderSubtitleBitmap(subtitle(QStringLiteral("Word"), 0, 40, c.justification), font);
        EXPECT_EQ(p.x, c.x) << int(c.justification);
        EXPECT_EQ(p.y, 60 + 36 * 11);
    }
    // Two rows with an empty one between: the picture spans rows 8..11, as wide as the widest.
    MQText t = subtitle(QStringLiteral("Word"), 0, 40);
    t.Lines[8] = QStringLiteral("A much longer row");
    const SubtitlePicture p = RenderSubtitleBitmap(t, font);
    EXPECT_EQ(p.y, 60 + 36 * 8);
    EXPECT_EQ(p.image.width(), textWidth(QStringLiteral("A much longer row")));
    const int rowHeight =
        RenderSubtitleBitmap(subtitle(QStringLiteral("Word"), 0, 40), font).image.height();
    EXPECT_EQ(p.image.height(), 4 * rowHeight);
}

// The layout defaults switch on the editor's display spacing; a picture is the text as it is, so
// a coloured italic subtitle and a tag-only one come out the same with the switches on.
TEST_F(PhilipsDvd, PicturesNeverShowTheEditorsDisplaySpacing)
{
    const QFont font = PictureFont(Family);
    MQText coloured = subtitle(
        QStringLiteral("<Italic> ") + Mq::Core::TagMarker(0) + QStringLiteral("blue"), 0, 40);
    coloured.Tags << QStringLiteral("font color=\"#0000FF\"");
    MQText tagOnly = subtitle(Mq::Core::TagMarker(0), 0, 40);
    tagOnly.Tags << QStringLiteral("font color=\"#0000FF\"");
    for (const MQText &t : {coloured, tagOnly}) {
        const SubtitlePicture plain = RenderSubtitleBitmap(t, font);
        Mq::Core::SetItalicSpacing(true);
        Mq::Core::SetColorTagSpacing(true);
        const SubtitlePicture spaced = RenderSubtitleBitmap(t, font);
        Mq::Core::SetItalicSpacing(false);
        Mq::Core::SetColorTagSpacing(false);
        EXPECT_EQ(spaced.x, plain.x);
        EXPECT_EQ(spaced.image, plain.image) << t.Lines[11].toStdString();
    }
}

TEST_F(PhilipsDvd, ScriptHeaderIsByteExact)
{
    TMemManager doc;
    doc.Clear();
    doc.Add(subtitle(QStringLiteral("One"), 1000, 2000));
    doc.Add(subtitle(QStringLiteral("Two"), 3000, 64000));
    const QByteArray expected = "# DVD Subtitle file " +
                                QLocale::system().toString(Day, QLocale::ShortFormat).toLatin1() +
                                "\r"
                                "# Produced by Marrowquill Subtitle Editor\r"
                                "# https://example.org\r"
                                "#\r"
                                "# Filename:           /out/film.zip\r"
                                "# Language:           07 Danish\r"
                                "# Subtitles:          2\r"
                                "#\r"
                                "# Timecode First in-cue:        00:00:01:00\r"
                                "# Timecode Last out-cue:        00:01:04:00\r"
                                "\r"
                                "[HEADER]\r"
                                "Framerate           PAL\r"
                                "Dropframe           NO\r"
                                "Color               (0 1 2 3)\r"
                                "Contrast            (0 15 15 15)\r"
                                "[LIST]\r";
    EXPECT_EQ(BuildPhilipsScript(QStringLiteral("/out/film.zip"), doc, Day,
                                 QStringLiteral("https://example.org")),
              expected);
}

// Twenty subtitles (the first empty, the others of every justification, with italics and a
// colour tag): one picture per subtitle with text, each read back by libtiff with the size the
// script gives, 8 bits, no compression, a palette of the text's own colours only (no
// anti-aliasing shades); the script line by line.
TEST_F(PhilipsDvd, TwentySubtitleExportReadsBack)
{
    TMemManager doc;
    doc.Clear();
    doc.Add(subtitle(QString(), 0, 1000)); // no text: no picture, no number
    for (int i = 1; i < 20; ++i) {
        MQText t = subtitle(QStringLiteral("Subtitle %1").arg(i), i * 2000, i * 2000 + 1500,
                            uint8_t(1 + i % 3));
        if (i % 4 == 0)
            t.Lines[10] = QStringLiteral("<in italics>");
        if (i % 5 == 0) {
            t.Lines[9] = Mq::Core::TagMarker(0) + QStringLiteral("red words");
            t.Tags << QStringLiteral("font color=\"#FF0000\"");
        }
        doc.Add(t);
    }
    FormatOperation op;
    bool ok = false;
    const QString file = exportDocument(doc, op, &ok);
    ASSERT_TRUE(ok) << op.warnings().join('\n').toStdString();
    EXPECT_TRUE(op.warnings().isEmpty()) << op.warnings().join('\n').toStdString();

    const Archive archive = readArchive(file);
    ASSERT_TRUE(archive.opened);
    QStringList names;
    for (int n = 1; n <= 19; ++n)
        names << PictureName(n);
    EXPECT_EQ(archive.order, names + QStringList{QStringLiteral("test.sub")});
    EXPECT_EQ(archive.attributes.value(QStringLiteral("test.sub")) & 0xFF, 0x20u);

    const QByteArray script = archive.entries.value(QStringLiteral("test.sub"));
    EXPECT_FALSE(script.contains('\n'));
    ASSERT_TRUE(script.endsWith('\r'));
    const QList<QByteArray> lines = script.chopped(1).split('\r');
    ASSERT_EQ(lines.size(), 17 + 19);
    EXPECT_EQ(lines[0], "# DVD Subtitle file " +
                            QLocale::system().toString(Day, QLocale::ShortFormat).toLatin1());
    EXPECT_EQ(lines[4], "# Filename:           " + file.toLatin1());
    EXPECT_EQ(lines[6], "# Subtitles:          19"); // the empty subtitle has no picture
    EXPECT_EQ(lines[8], "# Timecode First in-cue:        " + Mq::Core::ZeroTimeCode.toLatin1());
    EXPECT_EQ(lines[9], "# Timecode Last out-cue:        00:00:39:12");
    EXPECT_EQ(lines[16], "[LIST]");

    for (int n = 1; n <= 19; ++n) {
        SCOPED_TRACE(n);
        const QList<QByteArray> f = lines[16 + n].split(' ');
        ASSERT_EQ(f.size(), 7);
        EXPECT_EQ(f[0], PictureName(n).toLatin1());
        EXPECT_EQ(f[1], Mq::Core::MilisecToString(n * 2000).toLatin1());
        EXPECT_EQ(f[2], Mq::Core::MilisecToString(n * 2000 + 1500).toLatin1());
        const int w = f[3].toInt(), h = f[4].toInt(), x = f[5].toInt(), y = f[6].toInt();
        const int rows = n % 5 == 0 ? 3 : n % 4 == 0 ? 2 : 1;
        EXPECT_EQ(y, 60 + 36 * (12 - rows));
        const int expectedX = n % 3 == 1 ? 359 - w / 2 : n % 3 == 2 ? 719 - w : 70;
        EXPECT_EQ(x, expectedX);

        const auto facts = ReadTiff(archive.entries.value(PictureName(n)));
        ASSERT_TRUE(facts.opened);
        EXPECT_EQ(int(facts.width), w);
        EXPECT_EQ(int(facts.height), h);
        EXPECT_EQ(facts.bitsPerSample, 8);
        EXPECT_EQ(facts.compression, COMPRESSION_NONE);
        EXPECT_EQ(facts.photometric, PHOTOMETRIC_PALETTE);
        QSet<uint32_t> used;
        for (char index : facts.pixels) {
            const int i = uchar(index);
            used.insert(uint32_t(facts.red[i] >> 8) << 16 | uint32_t(facts.green[i] >> 8) << 8 |
                        uint32_t(facts.blue[i] >> 8));
        }
        QSet<uint32_t> allowed{0x000000, 0xFFFFFF};
        if (n % 5 == 0)
            allowed.insert(0xFF0000);
        EXPECT_EQ(used, allowed);
    }
}

// Doubtful subtitles are still exported, and each says what is wrong with it; the script's
// header counts the pictures it lists.
TEST_F(PhilipsDvd, DoubtfulSubtitlesWarn)
{
    struct Case
    {
        const char *what;
        MQText text;
        const char *warning; // a part of the expected warning
        const char *line;    // the script line's place fields, or "" for no picture
    };
    MQText tagOnly = subtitle(Mq::Core::TagMarker(0), 0, 1000);
    tagOnly.Tags << QStringLiteral("font color=\"#FF0000\"");
    const QString wide(60, QLatin1Char('W'));
    const Case cases[]{
        {"unset cue", subtitle(QStringLiteral("x"), -1, 1000), "has no in or out cue", "70 456"},
        {"too wide", subtitle(wide, 0, 1000, 2), "does not fit on the 720-pixel frame", "0 456"},
        {"tag markers only", tagOnly, "draws nothing", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMemManager doc;
        doc.Clear();
        doc.Add(c.text);
        doc.Add(subtitle(QStringLiteral("next"), 2000, 3000));
        FormatOperation op;
        bool ok = false;
        const QString file = exportDocument(doc, op, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(op.warnings().size(), 1) << op.warnings().join('\n').toStdString();
        EXPECT_TRUE(op.warnings()[0].contains(QLatin1String(c.warning)))
            << op.warnings()[0].toStdString();
        EXPECT_TRUE(op.warnings()[0].startsWith(QStringLiteral("Subtitle 0 ")));
        const QList<QByteArray> lines =
            readArchive(file).entries.value(QStringLiteral("test.sub")).chopped(1).split('\r');
        // The header counts the pictures the list names.
        ASSERT_GE(lines.size(), 17);
        EXPECT_EQ(lines[6], "# Subtitles:          " + QByteArray::number(lines.size() - 17));
        if (*c.line) {
            ASSERT_EQ(lines.size(), 19);
            EXPECT_TRUE(lines[17].endsWith(c.line)) << lines[17].toStdString();
        } else {
            // The next subtitle takes the first number.
            ASSERT_EQ(lines.size(), 18);
            EXPECT_TRUE(lines[17].startsWith("phil0001.tif 00:00:02:00"));
        }
    }
}

// A left-aligned picture starts at x 70: one that reaches exactly the frame's right edge fits and
// is not warned about; a pixel more and it is moved left and the subtitler told.
TEST_F(PhilipsDvd, APictureReachingTheFramesEdgeExactlyFits)
{
    const int room = FrameWidth - 70;
    // Wide letters, then the narrow ones that make up the exact width in this font.
    QString row;
    while (textWidth(row + QLatin1Char('W')) <= room - 40)
        row += QLatin1Char('W');
    const QString fill = QStringLiteral("abcdefghijklmnopqrstuvwxyz.");
    QString exact;
    for (qsizetype a = 0; a < fill.size() && exact.isEmpty(); ++a)
        for (qsizetype b = 0; b < fill.size() && exact.isEmpty(); ++b)
            for (qsizetype c = 0; c < fill.size() && exact.isEmpty(); ++c) {
                const QString tried = row + fill[a] + fill[b] + fill[c];
                if (textWidth(tried) == room)
                    exact = tried;
            }
    ASSERT_FALSE(exact.isEmpty()) << "no row of " << room << " pixels";
    for (const auto &[text, warned] : {std::pair{exact, false}, std::pair{exact + "i", true}}) {
        SCOPED_TRACE(text.toStdString());
        TMemManager doc;
        doc.Clear();
        doc.Add(subtitle(text, 0, 1000));
        FormatOperation op;
        bool ok = false;
        const QString file = exportDocument(doc, op, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(op.warnings().size(), warned ? 1 : 0) << op.warnings().join('\n').toStdString();
        const QList<QByteArray> lines =
            readArchive(file).entries.value(QStringLiteral("test.sub")).chopped(1).split('\r');
        ASSERT_EQ(lines.size(), 18);
        // name, in, out, width, height, x, y
        const QList<QByteArray> fields = lines[17].split(' ');
        ASSERT_EQ(fields.size(), 7) << lines[17].toStdString();
        const int width = fields[3].toInt();
        EXPECT_EQ(width > room, warned);
        EXPECT_EQ(fields[5].toInt(), warned ? FrameWidth - width : 70);
    }
}

TEST_F(PhilipsDvd, FrameRateOtherThanPalWarns)
{
    TMemManager doc;
    doc.Clear();
    doc.Add(subtitle(QStringLiteral("x"), 0, 1000));
    ASSERT_TRUE(Mq::Core::FrameRate::Instance().Set(30, Mq::Core::FrameRate::Source::Preferences));
    FormatOperation op;
    bool ok = false;
    exportDocument(doc, op, &ok);
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
    EXPECT_TRUE(ok);
    ASSERT_EQ(op.warnings().size(), 1);
    EXPECT_TRUE(op.warnings()[0].contains(QStringLiteral("30 frames per second")));
}

// The progress runs up to 100 with the last subtitle, empty ones counted, then goes back to 0.
TEST_F(PhilipsDvd, ProgressReachesAHundredWithTheLastSubtitle)
{
    TMemManager doc;
    doc.Clear();
    for (int i = 0; i < 4; ++i)
        doc.Add(i == 2 ? InitMQText()
                       : subtitle(QStringLiteral("s%1").arg(i), i * 1000, i * 1000 + 500));
    QList<int> seen;
    FormatOperation op([&](int percent) { seen << percent; }, nullptr);
    bool ok = false;
    exportDocument(doc, op, &ok);
    ASSERT_TRUE(ok) << op.warnings().join('\n').toStdString();
    EXPECT_EQ(seen, (QList<int>{25, 50, 75, 100, 0}));
}

// The earlier export stays whole when the new one cannot be written, whether the disk fills while
// the pictures go into the archive or at its final flush; the subtitler is told the disk's
// reason, and no temporary file is left beside it.
TEST_F(PhilipsDvd, FailedWriteKeepsTheEarlierExportAndSaysWhy)
{
    TMemManager doc;
    doc.Clear();
    doc.Add(subtitle(QStringLiteral("first"), 0, 1000));
    FormatOperation first;
    const QString file = exportDocument(doc, first);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();
    // Enough pictures that the archive outgrows the size limit long before its end.
    for (int i = 1; i <= 200; ++i)
        doc.Add(subtitle(QStringLiteral("Subtitle number %1 of the film").arg(i), 2000 * i,
                         2000 * i + 1500));

    struct Case
    {
        const char *name;
        int error;
        rlim_t sizeLimit; // RLIM_INFINITY: the size is not limited
    };
    for (const Case &c : {Case{"full at the final flush", ENOSPC, RLIM_INFINITY},
                          Case{"full while the pictures are written", EFBIG, 16 * 1024}}) {
        SCOPED_TRACE(c.name);
        FormatOperation op;
        bool ok = true;
        if (c.sizeLimit == RLIM_INFINITY) {
            Mq::Core::FailNextAtomicWriteForTests(c.error);
            exportDocument(doc, op, &ok);
        } else {
            const Mq::Testing::FileSizeCap cap(c.sizeLimit);
            exportDocument(doc, op, &ok);
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(op.warnings().join(' ').contains(Mq::Core::ErrnoText(c.error)))
            << op.warnings().join(' ').toStdString();
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), before);
        in.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("film.zip")});
    }
}

} // namespace
