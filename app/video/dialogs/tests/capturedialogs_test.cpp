// SPDX-License-Identifier: GPL-3.0-or-later
// The recording windows: the clip manager over a clip folder (listing, naming, overwriting,
// deleting), the recording status's lines and its stop at the planned length, and "Adjust
// timecode" on a real clip's time-code list and side file.
#include "dialogshots.h"

#include <app/startup/videohandler.h>
#include <app/video/capturemodels.h>
#include <app/video/dialogs/capturedialogs.h>
#include <app/video/tests/handlerrig.h>
#include <core/messagecenter.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>
#include <media/engine/videoengine.h>
#include <media/timecode/timecodesynclist.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Mq::App;
using namespace Mq::App::Video;
using Mq::App::Video::Testing::SaveShot;
using Mq::Platform::Prompts::Button;
using Mq::Platform::Prompts::TestPrompts;

namespace {

struct CaptureFake final : IVideoHandler
{
    Mq::Media::EngineState state = Mq::Media::StateStopped;
    Mq::Media::EngineState PlayState() const override { return state; }
    void Stop() override {}
    void StartPreview() override {}
    void GenerateTimeCodes() override {}
    bool HasFrameOfTimeCode(int32_t) const override { return false; }
    void SeekToTimeCode(int32_t) override {}
    void SeekToFirstFrame() override {}
    void ResizeVideoWindow() override {}
    void SetCaptureFileName(const QString &name) override { file = name; }
    QString GetCaptureFileName() const override { return file; }
    QString GetCaptureDirectory() const override { return folder; }
    void SetRecordingDuration(int64_t seconds) override { duration = seconds; }
    int64_t GetRecordingDuration() const override { return duration; }
    int32_t GetDroppedFrameCount() const override { return dropped; }
    QString file, folder;
    int64_t duration = -1;
    int32_t dropped = 0;
};

struct MessageCount final : Mq::Core::IMessageSubscriber
{
    explicit MessageCount(Mq::Core::TSimpleMsgObj &m) { m.Subscribe(this); }
    void onMessage(int, Mq::Core::TSimpleMsgObj &) override
    {
        ++count;
        if (then)
            then();
    }
    int count = 0;
    // What the window does on the message.
    std::function<void()> then;
};

struct HolderWithFake
{
    HolderWithFake()
    {
        holder.setFactory([this] {
            auto made = std::make_unique<CaptureFake>();
            fake = made.get();
            return made;
        });
        holder.create();
    }
    VideoHandlerHolder holder;
    CaptureFake *fake = nullptr;
};

template <typename T> T *child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void click(QWidget &w, const char *name)
{
    if (auto *b = child<QAbstractButton>(w, name))
        b->click();
}

QStringList items(QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

struct ClipFolder
{
    ClipFolder()
    {
        for (const char *name : {"a.avi", "b.MPG", "c.mp4", ".hidden.avi"})
            touch(dir.filePath(QString::fromLatin1(name)));
        QDir(dir.path()).mkdir(QStringLiteral("d.avi"));
        store.Write(QStringLiteral("Videocapture directory"), dir.path() + QLatin1Char('/'));
    }
    QTemporaryDir dir;
    std::unique_ptr<Mq::Platform::Registry::Hive> hive = Mq::Platform::Registry::Hive::inMemory();
    Mq::Core::TRegistryManager store{*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false};
};

} // namespace

TEST(ClipManager, ListsClipsAndRecordsOnlyToAPlainNameAfterAskingToOverwrite)
{
    ClipFolder clips;
    HolderWithFake video;
    TestPrompts prompts;
    Mq::Core::TSimpleMsgObj record(10001);
    MessageCount sent(record);
    TVideoFileManagerForm form(prompts);
    form.SetPreferences(&video.holder, &clips.store, &record);
    form.show();
    SaveShot(form, QStringLiteral("clipmanager"));
    auto *list = child<QListWidget>(form, "FileListBox");
    EXPECT_EQ(items(list), (QStringList{"a.avi", "b.MPG"}));

    click(form, "OkButton");
    EXPECT_EQ(prompts.asked().last().text, "Select existing video clip!");
    EXPECT_TRUE(form.isVisible());

    // Names that would leave the folder, hide the clip or name nothing are refused; a name of an
    // existing clip records over it only when the subtitler says so.
    struct Case
    {
        const char *typed;
        QList<Button> answers;
        const char *question; // the last question asked, or null for none
        bool starts;
    };
    const Case cases[] = {
        {"", {}, "Enter a file name for the new clip, without a folder.", false},
        {"../outside", {}, "Enter a file name for the new clip, without a folder.", false},
        {"sub/inside.avi", {}, "Enter a file name for the new clip, without a folder.", false},
        {".avi", {}, "Enter a file name for the new clip, without a folder.", false},
        {"a.mpg", {Button::No}, "Do you want to overwrite: a.avi", false},
        {"talk.mpg", {}, nullptr, true},
    };
    for (const Case &c : cases) {
        prompts.clear();
        for (Button b : c.answers)
            prompts.queue(b);
        child<QLineEdit>(form, "NewFileEdit")->setText(QString::fromLatin1(c.typed));
        click(form, "CreateNewButton");
        QStringList asked;
        for (const auto &p : prompts.asked())
            asked << p.text;
        EXPECT_EQ(asked, c.question ? QStringList{c.question} : QStringList{}) << c.typed;
        EXPECT_EQ(sent.count, c.starts ? 1 : 0) << c.typed;
        EXPECT_EQ(form.isVisible(), !c.starts) << c.typed;
    }
    EXPECT_EQ(video.fake->file, "talk.avi");
    EXPECT_EQ(video.fake->duration, 120 * 60);
}

TEST(ClipManager, OkStartsTheSelectedClipAndDeleteRemovesItAndItsTimeCodes)
{
    ClipFolder clips;
    for (const char *name : {"talk.mpg", "talk.txt", "talk.avi"})
        touch(clips.dir.filePath(QString::fromLatin1(name)));
    HolderWithFake video;
    TestPrompts prompts;
    Mq::Core::TSimpleMsgObj record(10001);
    MessageCount sent(record);
    TVideoFileManagerForm form(prompts);
    form.SetPreferences(&video.holder, &clips.store, &record);
    form.show();
    auto *list = child<QListWidget>(form, "FileListBox");
    list->setCurrentRow(int(items(list).indexOf(QStringLiteral("talk.mpg"))));
    prompts.queue(Button::Yes);
    click(form, "DeleteButton");
    EXPECT_EQ(prompts.asked().last().text, "Delete talk.mpg");
    EXPECT_FALSE(QFileInfo::exists(clips.dir.filePath("talk.mpg")));
    EXPECT_FALSE(QFileInfo::exists(clips.dir.filePath("talk.txt")));
    EXPECT_TRUE(QFileInfo::exists(clips.dir.filePath("talk.avi")));
    EXPECT_EQ(items(list), (QStringList{"a.avi", "b.MPG", "talk.avi"}));
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "talk.avi");
    EXPECT_EQ(sent.count, 0);

    child<QSpinBox>(form, "DurationEdit")->setValue(30);
    click(form, "OkButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(sent.count, 1);
    EXPECT_EQ(video.fake->file, "talk.avi");
    EXPECT_EQ(video.fake->duration, 30 * 60);
}

// The status lines come from the real time since the window showed: ticks that come late (a busy
// main thread) neither slow the captured time down nor let the recording run long.
TEST(RecordingStatus, ShowsCapturedTimeDropsAndDiskAndStopsAfterThePlannedLength)
{
    QTemporaryDir folder;
    HolderWithFake video;
    video.fake->folder = folder.path() + QLatin1Char('/');
    video.fake->file = QStringLiteral("talk.avi");
    video.fake->dropped = 3;
    video.fake->state = Mq::Media::StateRecording; // the engine records while the window counts
    Mq::Core::TSimpleMsgObj stop(10000);
    MessageCount sent(stop);

    struct Case
    {
        int64_t planned; // seconds
        QList<int64_t> ticksAtMs;
        const char *captured; // the line after the last tick that did not stop
        int stopsAtTick;      // index into ticksAtMs; -1 none
    };
    const Case cases[] = {
        {120 * 60, {1000, 2000, 65000}, "Captured: 1 Min. 5 Sec.", -1},
        {120 * 60, {1000, 7200000, 7201000}, "Captured: 120 Min. 0 Sec.", 2},
        {0, {1000}, "Captured: 0 Min. 0 Sec.", 0},
        // Three ticks, ten seconds: the clock counts, not the ticks.
        {5, {1000, 4000, 10000}, "Captured: 0 Min. 4 Sec.", 2},
        {-1, {1000, 10000}, "Captured: 0 Min. 10 Sec.", -1},
    };
    for (const Case &c : cases) {
        sent.count = 0;
        video.fake->duration = c.planned;
        TRecordingStatus status;
        int64_t now = 0;
        status.Elapsed = [&now] { return now; };
        // The window ends the recording and closes the status.
        sent.then = [&status] { status.Finish(); };
        status.SetPreferences(&video.holder, &stop);
        status.show();
        EXPECT_EQ(status.windowTitle(), "Recording: talk.avi");
        // Never over the messages and questions the recording raises.
        EXPECT_FALSE(status.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        if (c.planned >= 0) {
            EXPECT_EQ(child<QLabel>(status, "RecordingTimeLabel")->text(),
                      QStringLiteral("Recording: %1 minutes").arg(c.planned / 60));
        }
        for (qsizetype i = 0; i < c.ticksAtMs.size(); ++i) {
            now = c.ticksAtMs[i];
            status.Tick();
            EXPECT_EQ(sent.count, i >= c.stopsAtTick && c.stopsAtTick >= 0 ? 1 : 0)
                << c.planned << " tick " << i;
        }
        EXPECT_EQ(status.isVisible(), c.stopsAtTick < 0) << c.planned;
        EXPECT_EQ(child<QLabel>(status, "RecordedTimeLabel")->text(), c.captured) << c.planned;
        if (c.planned == 120 * 60 && c.stopsAtTick < 0) {
            EXPECT_EQ(child<QLabel>(status, "DroppedFramesLabel")->text(), "Frames dropped: 3");
            const qint64 mb = QStorageInfo(folder.path()).bytesAvailable() / 1024 / 1024;
            EXPECT_EQ(child<QLabel>(status, "DiskFreeLabel")->text(),
                      QStringLiteral("Free disk space: %1 mb.").arg(mb));
            SaveShot(status, QStringLiteral("recordingstatus"));
        }
    }

    // Stop sends the stop message; the window closes the status once the recording has ended.
    sent.count = 0;
    TRecordingStatus status;
    sent.then = nullptr;
    status.SetPreferences(&video.holder, &stop);
    status.show();
    click(status, "StopButton");
    EXPECT_EQ(sent.count, 1);
    EXPECT_TRUE(status.isVisible()) << "the recording has not ended yet";
    status.Finish();
    EXPECT_FALSE(status.isVisible());
    sent.then = nullptr;
}

namespace {

// A real handler on a 4 s, 25 fps clip (100 frames) in a holder, as the window holds it.
struct AdjustRig
{
    AdjustRig()
    {
        clip = rig.makeClip(
            QStringLiteral("tape.avi"),
            {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4", "-c:v", "mjpeg"});
        holder.setFactory([this]() -> std::unique_ptr<IVideoHandler> { return rig.make(); });
        holder.create();
        handler()->SetClipFile(clip);
        EXPECT_TRUE(handler()->Play());
        handler()->StopVideo();
        handler()->SeekToFrame(0);
    }
    TVideoHandler *handler() { return static_cast<TVideoHandler *>(holder.get()); }
    QList<int32_t> codes()
    {
        QList<int32_t> all;
        for (int32_t f = 0; f < handler()->GetTimeCodeCount(); ++f)
            all << handler()->GetTimeCodeOfFrame(f);
        return all;
    }
    QString sideFile() const { return ReplaceExtension(clip, QStringLiteral(".txt")); }

    Testing::HandlerRig rig;
    QString clip;
    VideoHandlerHolder holder;
};

} // namespace

TEST(AdjustTimecode, ShiftsTheRangeAndWritesTheSideFileOnlyOnSave)
{
    Testing::FrameRateScope rate(25.0);
    AdjustRig a;
    ASSERT_FALSE(a.clip.isEmpty());
    // The clip comes without time codes: showing the window makes them, from frame 8.
    a.handler()->engine()->GetTimeCodeSyncList().Clear();
    ASSERT_EQ(a.handler()->GetTimeCodeCount(), 0);
    QFile::remove(a.sideFile());

    TestPrompts prompts;
    TPostCaptureConfig form(prompts);
    form.SetPreferences(&a.holder);
    form.show();
    SaveShot(form, QStringLiteral("adjusttimecode"));
    const QList<int32_t> generated = a.codes();
    ASSERT_EQ(generated.size(), 100);
    EXPECT_EQ(generated.front(), Mq::Core::FramesToMilisec(8));
    auto *from = child<Mq::Core::Widgets::TTCEdit>(form, "FromTCEdit");
    auto *to = child<Mq::Core::Widgets::TTCEdit>(form, "ToTCEdit");
    EXPECT_EQ(from->GetMilisecs(), generated.front());
    EXPECT_EQ(to->GetMilisecs(), generated.back());

    // At the ends the arrows stop.
    click(form, "FromDown");
    click(form, "ToUp");
    EXPECT_EQ(from->GetMilisecs(), generated.front());
    EXPECT_EQ(to->GetMilisecs(), generated.back());

    // Apply shifts the loaded list only; Cancel keeps that and writes nothing.
    click(form, "ChangeToUp");
    EXPECT_EQ(child<QLabel>(form, "FramesChanged")->text(), "Timecode adjusted by 1 Frame(s).");
    click(form, "ApplyButton");
    QList<int32_t> shifted = generated;
    for (int32_t &c : shifted)
        c += 40;
    EXPECT_EQ(a.codes(), shifted);
    click(form, "CancelButton");
    EXPECT_FALSE(QFileInfo::exists(a.sideFile()));

    // Change to one frame later and Save: every code in [From, To] moves and the file is written.
    form.show();
    EXPECT_EQ(from->GetMilisecs(), shifted.front());
    click(form, "FromUp");
    click(form, "ChangeToUp");
    click(form, "ChangeToUp");
    click(form, "SaveButton");
    EXPECT_FALSE(form.isVisible());
    QList<int32_t> saved = shifted;
    for (qsizetype i = 1; i < saved.size(); ++i)
        saved[i] += 40;
    EXPECT_EQ(a.codes(), saved);
    ASSERT_TRUE(QFileInfo::exists(a.sideFile()));

    // Change to equal to From: Save only writes the file.
    QFile::remove(a.sideFile());
    form.show();
    click(form, "SaveButton");
    EXPECT_EQ(a.codes(), saved);
    EXPECT_TRUE(QFileInfo::exists(a.sideFile()));
}

// Generate starts a new list at 00:00:00:00, asking for drop frame only at NTSC rates; the last
// offset's line goes with the old list.
TEST(AdjustTimecode, GenerateAsksForDropFrameOnlyAtNtscRates)
{
    AdjustRig a;
    ASSERT_FALSE(a.clip.isEmpty());
    for (double rate : {29.97, 25.0}) {
        Testing::FrameRateScope scope(rate);
        TestPrompts prompts;
        TPostCaptureConfig form(prompts);
        form.SetPreferences(&a.holder);
        form.show();
        // An offset shown before Generate is not the new list's.
        click(form, "ChangeToUp");
        ASSERT_EQ(child<QLabel>(form, "FramesChanged")->text(), "Timecode adjusted by 1 Frame(s).");
        prompts.queue(Button::Yes);
        prompts.queue(Button::No);
        click(form, "GenerateButton");
        EXPECT_EQ(child<QLabel>(form, "FramesChanged")->text().toStdString(), "") << rate;
        QStringList asked;
        for (const auto &p : prompts.asked())
            asked << p.text;
        QStringList expected{"Do you want to generate a new timecode?"};
        if (rate != 25.0)
            expected << "Generate timecodes in SMPTE Drop frame format?";
        EXPECT_EQ(asked, expected) << rate;
        EXPECT_EQ(a.handler()->GetTimeCodeOfFrame(0), 0) << rate;
        EXPECT_EQ(child<Mq::Core::Widgets::TTCEdit>(form, "FromTCEdit")->GetMilisecs(), 0);
        form.reject();
    }
}
