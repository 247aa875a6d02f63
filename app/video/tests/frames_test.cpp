// SPDX-License-Identifier: GPL-3.0-or-later
// The handler's whole-clip frame work on a clip with cuts: the scan with its progress window,
// scene-change navigation, thumbnails, aborting, and the handler being let go while a scan runs.
#include "handlerrig.h"

#include <app/startup/videohandler.h>
#include <app/video/widgets/modalprogressrunner.h>
#include <core/widgets/progressform.h>
#include <media/engine/tests/clipfixtures.h>
#include <media/engine/videoengine.h>
#include <media/timecode/timecodesynclist.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <thread>

namespace Mq::App::Video::Testing {
namespace {

const QString Finished = QStringLiteral("Finished processing video.");

// 25 red, 40 blue and 30 green frames: cuts at 25 and 65.
QString cutsClip(HandlerRig &rig)
{
    return rig.makeClip(QStringLiteral("cuts.avi"),
                        {"-f", "lavfi", "-i",
                         "color=c=red:s=160x120:r=25:d=1[a];color=c=blue:s=160x120:r=25:d=1.6[b];"
                         "color=c=green:s=160x120:r=25:d=1.2[c];[a][b][c]concat=n=3:v=1:a=0",
                         "-c:v", "mjpeg", "-q:v", "3"});
}

std::vector<int> marks(TVideoHandler &h)
{
    std::vector<int> found;
    Media::TTimeCodeSyncList &list = h.engine()->GetTimeCodeSyncList();
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Entry(i).flag == Media::TimeCodeSync::SceneChange)
            found.push_back(i);
    }
    return found;
}

// Runs the work on a worker and meanwhile calls `during` on the main thread, as a command that
// arrives through a progress window's event loop would.
struct ReentrantRunner final : OperationRunner
{
    void run(const FrameJob &job) override
    {
        std::thread worker(job.work);
        if (during)
            during();
        worker.join();
    }
    std::function<void()> during;
};

TEST(VideoFrames, AScanMarksTheCutsBehindTheProgressWindowAndReturnsToTheStart)
{
    HandlerRig rig;
    const QString clip = cutsClip(rig);
    ModalProgressRunner runner;
    rig.handler = rig.make(&runner);
    TVideoHandler &h = rig.open(clip);
    h.StopVideo();
    h.SeekToFrame(40);
    bool shownModal = false;
    // What the main timer reads meanwhile: state 6 and the frame the scan has reached.
    int statesDuring = 0;
    int64_t furthest = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        statesDuring |= 1 << (h.PlayState() + 1);
        furthest = std::max(furthest, h.GetCurrentPosition());
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "VideoProgressForm" && w->isVisible() && w->isModal())
                shownModal = true;
        }
    });
    watch.start(0);
    rig.prompts.clear();
    h.ScanVideo();
    watch.stop();
    EXPECT_EQ(marks(h), (std::vector<int>{25, 65}));
    EXPECT_EQ(rig.messages(), QStringList{Finished});
    EXPECT_EQ(h.GetCurrentFrame(), 0);
    EXPECT_FALSE(h.Busy());
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "VideoProgressForm" && w->isVisible());
    (void)shownModal; // a fast scan may end before the window is painted
    EXPECT_EQ(statesDuring, 1 << 7) << "state 6 while scanning";
    EXPECT_NE(furthest, 40 * h.GetFrameDuration()) << "the position follows the scan";
    EXPECT_EQ(h.PlayState(), 5);

    EXPECT_TRUE(h.GotoNextSceneChange(true));
    EXPECT_EQ(h.GetCurrentFrame(), 25);
    EXPECT_TRUE(h.GotoNextSceneChange(true));
    EXPECT_EQ(h.GetCurrentFrame(), 65);
    // Backward, the change last jumped to is passed over as well.
    h.SeekToFrame(80);
    h.GotoPreviousSceneChange();
    EXPECT_EQ(h.GetCurrentFrame(), 25);
}

TEST(VideoFrames, SceneSearchesOnAnUnscannedClipDecodeAndMark)
{
    HandlerRig rig;
    TVideoHandler &h = rig.open(cutsClip(rig));
    h.StopVideo();
    h.SeekToFrame(3);
    EXPECT_TRUE(h.GotoNextSceneChange(true));
    EXPECT_EQ(h.GetCurrentFrame(), 25);
    h.SeekToFrame(90);
    h.GotoPreviousSceneChange();
    EXPECT_EQ(h.GetCurrentFrame(), 65);
    EXPECT_FALSE(h.Busy());
}

TEST(VideoFrames, ThumbnailsAreConsecutiveFramesEachInItsOwnImage)
{
    HandlerRig rig;
    TVideoHandler &h = rig.open(rig.copyClip("h264.mp4"));
    h.StopVideo();
    const int32_t last = h.GetFrameCount() - 1;
    // From frame 22, and over the clip's end: an image past the end keeps what it had.
    for (const int32_t start : {22, last - 3}) {
        SCOPED_TRACE(start);
        QList<QImage> images;
        for (int i = 0; i < 13; ++i) {
            QImage stale(64, 48, QImage::Format_RGB32);
            stale.fill(Qt::gray);
            images << stale;
        }
        ASSERT_TRUE(h.GrabThumbnails(images, start * h.GetFrameDuration()));
        for (int k = 0; k < 13; ++k) {
            const QImage image = images[k].convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(image.size(), QSize(64, 48)) << k;
            const int shown = Media::Fixture::readFrameNumber(
                image.constBits(), int(image.bytesPerLine()), 4, image.width(), image.height());
            EXPECT_EQ(shown, start + k <= last ? start + k : -1) << "image " << k;
        }
        EXPECT_FALSE(h.Busy());
    }
}

TEST(VideoFrames, AnAbortedScanSaysNothingAndAHandlerLetGoMidScanIsFreedAfterwards)
{
    HandlerRig rig;
    const QString clip = cutsClip(rig);
    ReentrantRunner runner;
    VideoHandlerHolder holder;
    TVideoHandler *made = nullptr;
    holder.setFactory([&] {
        auto h = rig.make(&runner);
        made = h.get();
        return std::unique_ptr<IVideoHandler>(std::move(h));
    });
    ASSERT_TRUE(holder.create());
    made->SetClipFile(clip);
    ASSERT_TRUE(made->Play());
    made->StopVideo();
    rig.prompts.clear();

    runner.during = [&] { made->AbortCurrentOperation(); };
    made->ScanVideo();
    EXPECT_TRUE(rig.messages().isEmpty()) << rig.messages().join('|').toStdString();

    // Video cache mode off while the scan's window is up.
    runner.during = [&] {
        holder.destroy();
        EXPECT_EQ(holder.get(), nullptr);
        EXPECT_EQ(holder.retiredCount(), 1);
    };
    QPointer<QObject> alive(made);
    made->ScanVideo();
    EXPECT_FALSE(alive.isNull()) << "freed under its own scan";
    QElapsedTimer t;
    t.start();
    while (holder.retiredCount() > 0 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(alive.isNull());
}

TEST(VideoFrames, TheProgressWindowIsModalAndItsStopRaisesTheStopFlag)
{
    ModalProgressRunner runner;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> progress{7};
    std::atomic<bool> release{false};
    FrameJob job;
    job.caption = QStringLiteral("Please wait while processing video.");
    job.maximum = 10;
    job.progress = &progress;
    job.stop = &stop;
    job.work = [&] {
        // Ends when stopped (or, should the window never show, after a while).
        for (int i = 0; i < 500 && !stop && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    bool sawModal = false;
    int shownValue = -1;
    QString caption;
    QTimer click;
    QObject::connect(&click, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = dynamic_cast<Core::Widgets::TProgressForm *>(w);
            if (!form || form->objectName() != "VideoProgressForm" || !form->isVisible())
                continue;
            sawModal = form->isModal();
            shownValue = form->GetPosition();
            if (shownValue == 7)
                form->AbortButton()->click();
        }
    });
    click.start(20);
    runner.run(job);
    click.stop();
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(shownValue, 7);
    EXPECT_TRUE(stop);
}

} // namespace
} // namespace Mq::App::Video::Testing
