// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/engine/tests/clipfixtures.h>
#include <media/grab/framegrabber.h>
#include <media/grab/scanrunner.h>
#include <media/scene/scenedetection.h>
#include <media/timecode/timecodesynclist.h>
#include <tests/support/freshprocess.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace Mq::Media {
namespace {

constexpr int64_t L25 = 400000;

// A clip made by ffmpeg from a filter graph, in the engine tests' fixture folder.
QString makeClip(const char *name, const QString &graph, const QString &encode)
{
    const QString folder = QFileInfo(Fixture::writeFile("grab-folder.txt", {})).absolutePath();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (QFile::exists(path))
        return path;
    // Made under a name of this process and renamed: test processes may share a kept folder.
    const QString part = QDir(folder).filePath(QStringLiteral("part%1-%2")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(QString::fromLatin1(name)));
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i")};
    args << graph << encode.split(QLatin1Char(' '), Qt::SkipEmptyParts) << part;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        QFile::remove(part);
        ADD_FAILURE() << "ffmpeg failed for " << name << ": "
                      << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    if (!QFile::rename(part, path))
        QFile::remove(part); // another process made it meanwhile
    return path;
}

// Segments of still or moving pictures joined: the cuts are at the segments' first frames.
struct CutClip
{
    const char *name;
    const char *size;
    std::vector<std::pair<const char *, int>> segments; // source, frames
    const char *encode;
};

const CutClip CutClipTable[] = {
    {"cuts.avi",
     "160x120",
     {{"color=c=red", 25}, {"color=c=blue", 40}, {"color=c=green", 30}},
     "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p"},
    {"cuts576.mp4",
     "720x576",
     {{"testsrc2", 30}, {"smptebars", 20}, {"color=c=yellow", 25}, {"testsrc", 22}},
     "-c:v libx264 -preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p"},
    {"cuts351.mkv",
     "351x241",
     {{"rgbtestsrc", 20}, {"testsrc", 30}, {"color=c=navy", 20}},
     "-c:v mpeg4 -q:v 4 -g 15 -pix_fmt yuv420p"},
};

void PrintTo(const CutClip &c, std::ostream *os)
{
    *os << c.name;
}

struct Made
{
    QString path;
    int frames = 0;
    std::vector<int32_t> cuts;
};

Made makeCutClip(const CutClip &c)
{
    Made m;
    QString graph;
    for (size_t i = 0; i < c.segments.size(); ++i) {
        const auto &[source, frames] = c.segments[i];
        const QString src = QString::fromLatin1(source);
        graph +=
            QStringLiteral("%1%2s=%3:r=25,trim=end_frame=%4,setpts=PTS-STARTPTS[s%5];")
                .arg(src,
                     src.contains(QLatin1Char('=')) ? QStringLiteral(":") : QStringLiteral("="),
                     QString::fromLatin1(c.size))
                .arg(frames)
                .arg(i);
        if (i > 0)
            m.cuts.push_back(m.frames);
        m.frames += frames;
    }
    for (size_t i = 0; i < c.segments.size(); ++i)
        graph += QStringLiteral("[s%1]").arg(i);
    graph += QStringLiteral("concat=n=%1:v=1:a=0[out0]").arg(c.segments.size());
    m.path = makeClip(c.name, graph, QString::fromLatin1(c.encode));
    return m;
}

GrabRequest requestFor(const QString &path, int frames)
{
    GrabRequest r;
    r.fileName = path;
    r.frameDuration = L25;
    r.frameCount = frames;
    return r;
}

void generate(TTimeCodeSyncList &list, int frames)
{
    list.Generate(0, frames, 0, L25, TTimeCodeSyncList::Plain);
}

std::vector<int32_t> marked(const TTimeCodeSyncList &list)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.Entry(i).flag == TimeCodeSync::SceneChange)
            out.push_back(i);
    return out;
}

class CutClips : public ::testing::TestWithParam<CutClip>
{
protected:
    void SetUp() override
    {
        clip = makeCutClip(GetParam());
        ASSERT_FALSE(clip.path.isEmpty());
        request = requestFor(clip.path, clip.frames);
    }
    ScanResult fullScan(TTimeCodeSyncList &list)
    {
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        ScanResult r = ScanVideoAndAudioStreams(request, false, stop, progress);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(progress.load(), clip.frames - 1);
        ApplyScan(r, list);
        return r;
    }

    Made clip;
    GrabRequest request;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> progress{-1};
};

TEST_P(CutClips, FullScanMarksTheCutsAndExaminesEveryEntry)
{
    TTimeCodeSyncList list;
    generate(list, clip.frames);
    // An earlier scan's marks go first.
    TimeCodeSync old = list.Entry(10);
    old.flag = TimeCodeSync::SceneChange;
    list.SetEntry(10, old);

    const ScanResult r = fullScan(list);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.lastFrame, clip.frames - 1);
    EXPECT_EQ(marked(list), clip.cuts);
    for (int32_t i = 0; i < clip.frames - 1; ++i)
        EXPECT_NE(list.Entry(i).flag, TimeCodeSync::NotExamined) << i;
    EXPECT_EQ(list.Entry(0).flag, TimeCodeSync::Examined);
    for (int32_t cut : clip.cuts)
        EXPECT_GT(list.Entry(cut).difference, 20u * 10) << cut;
}

// On two cores the pictures are made on the decoding thread: the same marks and differences as
// with helper threads, in any number.
TEST_P(CutClips, FullScanOnTheDecodingThreadEqualsTheOneWithHelpers)
{
    std::vector<std::vector<FrameMark>> scans;
    for (int workers : {-1, 1, 3}) {
        SCOPED_TRACE(workers);
        request.workers = workers;
        TTimeCodeSyncList list;
        generate(list, clip.frames);
        const ScanResult r = fullScan(list);
        EXPECT_EQ(r.lastFrame, clip.frames - 1);
        EXPECT_EQ(marked(list), clip.cuts);
        scans.push_back(r.marks);
    }
    for (size_t i = 1; i < scans.size(); ++i) {
        ASSERT_EQ(scans[i].size(), scans[0].size());
        for (size_t k = 0; k < scans[0].size(); ++k) {
            EXPECT_EQ(scans[i][k].index, scans[0][k].index);
            EXPECT_EQ(scans[i][k].flag, scans[0][k].flag) << scans[0][k].index;
            EXPECT_EQ(scans[i][k].difference, scans[0][k].difference) << scans[0][k].index;
        }
    }
}

TEST_P(CutClips, SearchesFindTheCutsAndAgreeWithTheFullScan)
{
    TTimeCodeSyncList scanned;
    generate(scanned, clip.frames);
    fullScan(scanned);
    const std::vector<TimeCodeSync> reference = scanned.Entries();

    // Forward from the start over an unexamined list: each cut in turn, the last jump skipped.
    TTimeCodeSyncList list;
    generate(list, clip.frames);
    int32_t at = 0;
    int32_t lastJump = -1;
    for (int32_t cut : clip.cuts) {
        const ScanResult r =
            GotoNextSceneChange(request, SceneSearchFrom(list, at, lastJump), true, stop, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.found, cut);
        ApplyScan(r, list);
        at = lastJump = r.found;
    }
    // Past the last cut: nothing found, the search ends on the last frame.
    const ScanResult end =
        GotoNextSceneChange(request, SceneSearchFrom(list, at, lastJump), true, stop, progress);
    EXPECT_EQ(end.found, -1);
    EXPECT_EQ(end.lastFrame, clip.frames - 1);
    ApplyScan(end, list);
    for (int32_t i = 7; i < clip.frames - 1; ++i) {
        EXPECT_EQ(list.Entry(i).flag, reference[size_t(i)].flag) << i;
        EXPECT_EQ(list.Entry(i).difference, reference[size_t(i)].difference) << i;
    }

    // Backward from the end over a fresh list, window by window.
    TTimeCodeSyncList back;
    generate(back, clip.frames);
    at = clip.frames - 1;
    lastJump = -1;
    for (auto cut = clip.cuts.rbegin(); cut != clip.cuts.rend(); ++cut) {
        const ScanResult r =
            GotoPreviousSceneChange(request, SceneSearchFrom(back, at, lastJump), stop, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.found, *cut);
        ApplyScan(r, back);
        for (const FrameMark &m : r.marks) {
            if (m.index >= 7) {
                EXPECT_EQ(m.flag, reference[size_t(m.index)].flag) << m.index;
                EXPECT_EQ(m.difference, reference[size_t(m.index)].difference) << m.index;
            }
        }
        at = lastJump = r.found;
    }
    const ScanResult first =
        GotoPreviousSceneChange(request, SceneSearchFrom(back, at, lastJump), stop, progress);
    EXPECT_EQ(first.found, -1);
    EXPECT_EQ(first.lastFrame, 0);
}

// From the frame before the cut last jumped to (where a seek or a step back leaves the clip) the
// next search passes over that cut to the following one, whether the list has it marked already
// or the search decodes it afresh.
TEST_P(CutClips, NextSearchFromJustBeforeTheLastJumpGoesOnToTheFollowingCut)
{
    for (const bool scanned : {false, true}) {
        SCOPED_TRACE(scanned ? "a scanned list" : "an unexamined list");
        TTimeCodeSyncList list;
        generate(list, clip.frames);
        if (scanned)
            fullScan(list);
        const int32_t cut = clip.cuts[0];
        const ScanResult r =
            GotoNextSceneChange(request, SceneSearchFrom(list, cut - 1, cut), true, stop, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.found, clip.cuts[1]) << "the cut last jumped to came back";
    }
}

TEST_P(CutClips, MarkedEntriesAnswerWithoutDecoding)
{
    TTimeCodeSyncList list;
    generate(list, clip.frames);
    fullScan(list);
    const int32_t cut = clip.cuts[0];
    struct Case
    {
        int32_t from;
        int32_t lastJump;
        bool forward;
        int32_t found;
    };
    const Case cases[] = {
        {0, -1, true, cut},
        {cut - 1, -1, true, cut},
        {cut, cut, true, clip.cuts[1]},
        // The frame before the one shown is the previous change.
        {cut + 1, -1, false, cut},
        {cut + 1, cut, false, -1},
        {clip.frames - 1, -1, false, clip.cuts.back()},
    };
    for (const Case &c : cases) {
        progress = -1;
        const SceneSearch s = SceneSearchFrom(list, c.from, c.lastJump);
        const ScanResult r = c.forward ? GotoNextSceneChange(request, s, true, stop, progress)
                                       : GotoPreviousSceneChange(request, s, stop, progress);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.found, c.found) << c.from << (c.forward ? " forward" : " back");
        EXPECT_TRUE(r.marks.empty());
        EXPECT_EQ(progress.load(), -1) << "nothing decoded";
        if (c.found >= 0) {
            EXPECT_EQ(FindSceneChangeNear(s.flags, c.found + 2, 3), c.found);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grab, CutClips, ::testing::ValuesIn(CutClipTable), [](const auto &info) {
    return QFileInfo(QString::fromLatin1(info.param.name)).completeBaseName().toStdString();
});

// The backward search decodes two-second windows (50 frames here) back from the frame shown.
// Cuts at 20, 75 and 126 of 150 frames, and searches from frames that put a cut on the first or
// the last frame of a window, on the frame before the one shown, or just out of reach.
TEST(FrameGrabber, BackwardSearchFindsCutsOnTheEdgesOfItsWindows)
{
    const CutClip edges{
        "edges.avi",
        "96x72",
        {{"color=c=red", 20}, {"color=c=blue", 55}, {"color=c=green", 51}, {"color=c=white", 24}},
        "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p"};
    const Made clip = makeCutClip(edges);
    ASSERT_FALSE(clip.path.isEmpty());
    const GrabRequest request = requestFor(clip.path, clip.frames);
    {
        TTimeCodeSyncList scanned;
        generate(scanned, clip.frames);
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        ApplyScan(ScanVideoAndAudioStreams(request, false, stop, progress), scanned);
        ASSERT_EQ(marked(scanned), (std::vector<int32_t>{20, 75, 126}));
    }
    struct Case
    {
        int32_t current;
        int32_t lastJump;
        int32_t found;
        int32_t lastFrame; // where the search ends when it finds nothing
    };
    const Case cases[] = {
        {125, -1, 75, -1},  // the first frame of the first window
        {126, -1, 75, -1},  // the last frame of the second window
        {127, -1, 126, -1}, // the frame before the one shown
        {149, -1, 126, -1}, // from the last frame
        {71, -1, 20, -1},   // the last frame of the second window, which starts at frame 1
        {76, 75, 20, -1},   // the last jump is passed over
        {20, -1, -1, 0},    // nothing before the first cut: the search ends on the first frame
        {0, -1, -1, 0},
    };
    for (const Case &c : cases) {
        TTimeCodeSyncList list;
        generate(list, clip.frames);
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        const ScanResult r = GotoPreviousSceneChange(
            request, SceneSearchFrom(list, c.current, c.lastJump), stop, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.found, c.found) << "back from " << c.current;
        if (c.found < 0) {
            EXPECT_EQ(r.lastFrame, c.lastFrame) << "back from " << c.current;
        }
    }
    // Forward: a cut right after the frame shown, and nothing after the last cut, which ends
    // on the last frame.
    const Case forward[] = {{125, -1, 126, -1}, {19, -1, 20, -1}, {126, 126, -1, 149}};
    for (const Case &c : forward) {
        TTimeCodeSyncList list;
        generate(list, clip.frames);
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        const ScanResult r = GotoNextSceneChange(
            request, SceneSearchFrom(list, c.current, c.lastJump), true, stop, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.found, c.found) << "forward from " << c.current;
        if (c.found < 0) {
            EXPECT_EQ(r.lastFrame, c.lastFrame) << "forward from " << c.current;
        }
    }
}

// The detector's tiles worked out pixel by pixel: each pixel of a planar YUV frame converted with
// the BT.601 matrix (as the scan's conversion does), then averaged per 8 x 8 block from the
// bottom row, blue, green, red.
std::vector<double> tileColours(const AVFrame &f)
{
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(f.format));
    const int depth = desc->comp[0].depth;
    const bool full = f.color_range == AVCOL_RANGE_JPEG || f.format == AV_PIX_FMT_YUVJ420P;
    auto sample = [&](int plane, int x, int y) {
        const uint8_t *row = f.data[plane] + ptrdiff_t(y) * f.linesize[plane];
        const double v = depth > 8 ? reinterpret_cast<const uint16_t *>(row)[x] : row[x];
        return v / double(1 << (depth - 8));
    };
    const int tilesX = f.width / 8, tilesY = f.height / 8;
    std::vector<double> tiles;
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            double b = 0, g = 0, r = 0;
            for (int y = f.height - 8 - 8 * ty; y < f.height - 8 * ty; ++y) {
                for (int x = 8 * tx; x < 8 * tx + 8; ++x) {
                    const int cx = x >> desc->log2_chroma_w, cy = y >> desc->log2_chroma_h;
                    const double u = sample(1, cx, cy) - 128, v = sample(2, cx, cy) - 128;
                    const double l = full ? sample(0, x, y) : (sample(0, x, y) - 16) * 255 / 219;
                    const double c = full ? 1.0 : 255.0 / 224;
                    b += std::clamp(l + c * 1.772 * u, 0.0, 255.0);
                    g += std::clamp(l - c * (0.344136 * u + 0.714136 * v), 0.0, 255.0);
                    r += std::clamp(l + c * 1.402 * v, 0.0, 255.0);
                }
            }
            tiles.insert(tiles.end(), {b / 64, g / 64, r / 64});
        }
    }
    return tiles;
}

// The scan makes the detector's tiles without converting the full-size picture: they must be the
// full picture's tile colours whatever the clip's chroma layout, sample depth and range, on a
// clip whose height leaves a top remainder, also one that splits its chroma rows. The source is
// desaturated so that no pixel clips and averages commute with the conversion.
TEST(FrameGrabber, ScanTilesAreTheColoursOfTheFullPicture)
{
    struct Case
    {
        const char *name;
        const char *size;
        const char *encode;
        double worst; // rounding at another step of the conversion
    };
    const Case cases[] = {
        {"tiles420.mp4", "320x244", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", 3},
        {"tiles422.mkv", "328x200", "-c:v ffv1 -pix_fmt yuv422p", 3},
        {"tiles444.mkv", "200x164", "-c:v ffv1 -pix_fmt yuv444p", 3},
        {"tilesj420.avi", "176x120", "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p", 3},
        {"tiles10bit.mkv", "160x120", "-c:v ffv1 -pix_fmt yuv420p10le", 3},
        // A chroma sample spans 4 x 4 pixels: dark pixels beside colour clip at black.
        {"tiles410.mkv", "160x128", "-c:v ffv1 -pix_fmt yuv410p", 8},
        {"tiles410top.mkv", "160x130", "-c:v ffv1 -pix_fmt yuv410p", 8},
        // Rows wider than the blocks the planes are summed in, ending inside one, and a top
        // remainder that splits the chroma rows.
        {"tileswide.mkv", "1096x89", "-c:v ffv1 -pix_fmt yuv420p", 3},
        {"tileswide10bit.mkv", "1000x97", "-c:v ffv1 -pix_fmt yuv420p10le", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeClip(
            c.name,
            QStringLiteral("testsrc2=s=%1:r=25:d=0.2,hue=s=0.3").arg(QString::fromLatin1(c.size)),
            QString::fromLatin1(c.encode));
        ASSERT_FALSE(path.isEmpty());
        std::atomic<bool> stop{false};

        std::map<int64_t, std::vector<uint8_t>> scanned;
        ScanRunner runner(2);
        ASSERT_TRUE(runner.open(path, L25, L25));
        ASSERT_TRUE(runner.run(0, -1, stop, [&](const ScanRunner::Picture &p) {
            if (p.tiles)
                scanned[p.index] = *p.tiles;
            return true;
        }));

        // Made on the decoding thread: the same bytes.
        std::map<int64_t, std::vector<uint8_t>> here;
        ScanRunner inlined(-1);
        ASSERT_TRUE(inlined.open(path, L25, L25));
        ASSERT_TRUE(inlined.run(0, -1, stop, [&](const ScanRunner::Picture &p) {
            if (p.tiles)
                here[p.index] = *p.tiles;
            return true;
        }));
        EXPECT_EQ(here, scanned);

        std::map<int64_t, std::vector<double>> expected;
        ScanRunner decoded(1);
        ASSERT_TRUE(decoded.open(path, L25, L25));
        ASSERT_TRUE(decoded.frames(0, -1, stop, [&](const AVFrame &f, int64_t index) {
            expected[index] = tileColours(f);
            return true;
        }));

        ASSERT_EQ(scanned.size(), 5u);
        ASSERT_EQ(expected.size(), 5u);
        for (const auto &[index, tiles] : scanned) {
            const std::vector<double> &want = expected[index];
            ASSERT_EQ(tiles.size(), want.size()) << index;
            ASSERT_FALSE(tiles.empty());
            double worst = 0, sum = 0;
            for (size_t i = 0; i < tiles.size(); ++i) {
                const double d = std::abs(tiles[i] - want[i]);
                worst = std::max(worst, d);
                sum += d;
            }
            EXPECT_LE(worst, c.worst) << "frame " << index;
            // No bias: another tile or colour, or means cut off instead of rounded, are off
            // further on average.
            EXPECT_LE(sum / double(tiles.size()), 0.6) << "frame " << index;
        }
    }
}

TEST(FrameGrabber, AutodetectRunsOnTheScannedList)
{
    const Made clip = makeCutClip(CutClipTable[0]);
    GrabRequest request = requestFor(clip.path, clip.frames);
    request.autodetect = true;
    request.autodetectMultiplier = 4.0;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> progress{-1};
    const ScanResult r = ScanVideoAndAudioStreams(request, false, stop, progress);
    TTimeCodeSyncList withAuto, byHand;
    generate(withAuto, clip.frames);
    generate(byHand, clip.frames);
    ApplyScan(r, withAuto);
    ScanResult plain = r;
    plain.autodetect = false;
    ApplyScan(plain, byHand);
    byHand.DetectSceneChanges(4.0);
    EXPECT_EQ(withAuto.Entries(), byHand.Entries());
}

TEST(FrameGrabber, StopFlagEndsAScanWithWhatItHas)
{
    const Made clip = makeCutClip(CutClipTable[1]);
    GrabRequest request = requestFor(clip.path, clip.frames);
    ASSERT_FALSE(clip.path.isEmpty());
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<int32_t> progress{-1};
    std::thread watcher([&] {
        while (progress.load() < 10 && !done.load()) {
        }
        stop = true;
    });
    const ScanResult r = ScanVideoAndAudioStreams(request, false, stop, progress);
    done = true;
    watcher.join();
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.stopped);
    EXPECT_GE(r.lastFrame, 10);
    EXPECT_LT(r.lastFrame, clip.frames - 1);
    ASSERT_FALSE(r.marks.empty());
    EXPECT_EQ(r.marks.back().index, r.lastFrame);

    // A search stopped before it starts finds nothing and says so.
    TTimeCodeSyncList list;
    generate(list, clip.frames);
    const ScanResult back =
        GotoPreviousSceneChange(request, SceneSearchFrom(list, 60, -1), stop, progress);
    EXPECT_TRUE(back.stopped);
    EXPECT_EQ(back.found, -1);
}

TEST(FrameGrabber, ThumbnailsShowTheirFramesAndTheLastSlotGetsOne)
{
    struct Case
    {
        const char *clip;
        int32_t start;
        int32_t count;
        QSize size;
    };
    const Case cases[] = {
        {"h264.mp4", 10, 5, QSize()},
        {"h264.mp4", 47, 12, QSize(96, 72)},
        {"mjpeg.avi", 0, 1, QSize(160, 120)},
        {"mpeg2.ts", 60, 6, QSize()},
        // Key frames every 25 frames, pictures in another order than shown.
        {"mpeg2.ts", 24, 3, QSize(80, 60)},
        {"mpeg2.ts", 74, 2, QSize(80, 60)},
    };
    for (const Case &c : cases) {
        const QString path = Fixture::clipPath(c.clip);
        ASSERT_FALSE(path.isEmpty());
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        const ThumbnailResult r =
            GrabThumbnails(requestFor(path, 250), c.start, c.count, c.size, stop, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.taken);
        ASSERT_EQ(r.thumbnails.size(), size_t(c.count));
        for (int32_t slot = 0; slot < c.count; ++slot) {
            const Thumbnail &t = r.thumbnails[size_t(slot)];
            const int32_t frame = ThumbnailFrame(c.start, c.count, slot);
            ASSERT_FALSE(t.image.isNull()) << c.clip << " slot " << slot;
            EXPECT_EQ(t.frame, frame) << c.clip << " slot " << slot;
            EXPECT_EQ(t.image.size(), c.size.isValid() ? c.size : QSize(320, 240));
            EXPECT_EQ(Fixture::readFrameNumber(t.image.constBits(), int(t.image.bytesPerLine()), 4,
                                               t.image.width(), t.image.height()),
                      frame)
                << c.clip << " slot " << slot;
        }
    }
    // Slots 0, 1 and 2 show frames 0, 1, 3; 3 and 4 show 4 and 5.
    const int32_t expected[] = {0, 1, 3, 4, 5};
    for (int32_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(ThumbnailFrame(0, 5, slot), expected[slot]);
}

// The frame in every slot, written out: the middle slot skips one frame, and at the end of the
// clip the slots past its last frame stay empty (frame -1, no picture).
TEST(FrameGrabber, EverySlotShowsExactlyItsFrameUpToTheClipsEnd)
{
    struct Case
    {
        int32_t start;
        int32_t count;
        std::vector<int32_t> frames;
    };
    const Case cases[] = {
        {0, 1, {1}},
        {0, 2, {0, 2}},
        {30, 4, {30, 31, 33, 34}},
        {100, 7, {100, 101, 102, 104, 105, 106, 107}},
        // Across the groups of pictures (key frames every 50): the last frame of a group, the
        // first of the next, and a run over the edge.
        {48, 4, {48, 49, 51, 52}},
        {49, 2, {49, 51}},
        {150, 1, {151}},
        {199, 3, {199, 201, 202}},
        {245, 4, {245, 246, 248, 249}}, // the last slot gets the clip's last frame
        {246, 5, {246, 247, 249, -1, -1}},
        {249, 3, {249, -1, -1}},
    };
    const QString path = Fixture::clipPath("h264.mp4"); // 250 frames
    ASSERT_FALSE(path.isEmpty());
    for (const Case &c : cases) {
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        const ThumbnailResult r =
            GrabThumbnails(requestFor(path, 250), c.start, c.count, QSize(80, 60), stop, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.thumbnails.size(), c.frames.size());
        for (size_t slot = 0; slot < c.frames.size(); ++slot) {
            const Thumbnail &t = r.thumbnails[slot];
            const int32_t want = c.frames[slot];
            EXPECT_EQ(t.frame, want) << "from " << c.start << " slot " << slot;
            if (want < 0) {
                EXPECT_TRUE(t.image.isNull()) << "from " << c.start << " slot " << slot;
                continue;
            }
            ASSERT_FALSE(t.image.isNull()) << "from " << c.start << " slot " << slot;
            EXPECT_EQ(Fixture::readFrameNumber(t.image.constBits(), int(t.image.bytesPerLine()), 4,
                                               t.image.width(), t.image.height()),
                      want)
                << "from " << c.start << " slot " << slot;
            EXPECT_EQ(ThumbnailFrame(c.start, c.count, int32_t(slot)), want);
        }
    }
}

TEST(FrameGrabber, DroppedFramePassLeavesExactlyTheMissingFrames)
{
    const char *const encodes[][2] = {
        {"gaps.mkv", "-fps_mode passthrough -c:v mjpeg -pix_fmt yuvj420p"},
        {"gaps.mp4", "-fps_mode passthrough -c:v libx264 -preset ultrafast -bf 2 -pix_fmt yuv420p"},
    };
    for (const auto &e : encodes) {
        const QString path = makeClip(
            e[0], QStringLiteral("testsrc2=s=176x144:r=25:d=2,select='not(eq(n\\,10)+eq(n\\,11))'"),
            QString::fromLatin1(e[1]));
        ASSERT_FALSE(path.isEmpty());
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        const DroppedFrameResult r = CheckForDroppedFrames(requestFor(path, 50), stop, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        TTimeCodeSyncList list;
        generate(list, 50);
        ApplyDroppedFrames(r, list);
        std::vector<int32_t> missing;
        for (int32_t i = 0; i < 50; ++i)
            if (list.Entry(i).flag == TimeCodeSync::NotExamined)
                missing.push_back(i);
        EXPECT_EQ(missing, (std::vector<int32_t>{10, 11})) << e[0];
    }
}

TEST(FrameGrabber, FailuresSayWhy)
{
    std::atomic<bool> stop{false};
    std::atomic<int32_t> progress{-1};
    const QString junk = Fixture::writeFile("grab-junk.mp4", QByteArray(3000, 'x'));
    const ScanResult r = ScanVideoAndAudioStreams(requestFor(junk, 10), false, stop, progress);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("grab-junk.mp4"))) << r.error.toStdString();
    EXPECT_FALSE(ScanVideoAndAudioStreams(requestFor(junk, 0), false, stop, progress).ok);
    EXPECT_FALSE(GotoNextSceneChange(requestFor(junk, 0), {}, true, stop, progress).ok);
    EXPECT_FALSE(CheckForDroppedFrames(requestFor(junk, 10), stop, progress).ok);
    EXPECT_FALSE(GrabThumbnails(requestFor(junk, 10), 0, 3, {}, stop, progress).ok);
    EXPECT_FALSE(GrabThumbnails(requestFor(junk, 10), 0, 0, {}, stop, progress).ok);
}

// Every frame operation on a clip while FFmpeg cannot be loaded: each fails, saying what is
// missing. What went wrong, or empty.
QString grabsWhileFfmpegCannotBeLoaded()
{
    qputenv("MQ_FFMPEG_UNLOADABLE", "avformat");
    std::atomic<bool> stop{false};
    std::atomic<int32_t> progress{-1};
    const GrabRequest request = requestFor(Fixture::clipPath("h264.mp4"), 250);
    SceneSearch search;
    search.flags.assign(250, 0);
    search.current = 200;
    const std::pair<const char *, QString> said[] = {
        {"full scan", ScanVideoAndAudioStreams(request, false, stop, progress).error},
        {"next scene", GotoNextSceneChange(request, search, true, stop, progress).error},
        {"previous scene", GotoPreviousSceneChange(request, search, stop, progress).error},
        {"dropped frames", CheckForDroppedFrames(request, stop, progress).error},
        {"thumbnails", GrabThumbnails(request, 0, 3, {}, stop, progress).error},
    };
    QString problems;
    for (const auto &[operation, error] : said)
        if (!error.contains(QStringLiteral(
                "\"h264.mp4\" could not be read: FFmpeg could not be loaded: avformat: ")))
            problems += QString::fromLatin1(operation) + QStringLiteral(": ") + error + '\n';
    return problems;
}

// In a process of its own, so FFmpeg is not loaded before.
TEST(FrameGrabber, EveryOperationOnAClipSaysWhenFfmpegCannotBeLoaded)
{
    Mq::Testing::ExpectNothingWrongInAFreshProcess(grabsWhileFfmpegCannotBeLoaded);
}

} // namespace
} // namespace Mq::Media
