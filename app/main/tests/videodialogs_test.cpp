// SPDX-License-Identifier: GPL-3.0-or-later
// The video settings, the clip manager, "Adjust timecode" and the capture driver's items as the
// running editor opens them from its menus.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/timingcommands.h>
#include <app/mainwindow/commands/videocommands.h>
#include <app/mainwindow/commands/videotoolbar.h>
#include <app/mainwindow/mainwindow.h>
#include <app/startup/videohandler.h>
#include <app/video/videohandler.h>
#include <core/framerate.h>
#include <core/messagecenter.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>
#include <media/engine/capturedevices.h>
#include <media/engine/videoengine.h>
#include <platform/help/helpwindow.h>
#include <platform/registry/hive.h>
#include <tests/support/freshprocess.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;

namespace {

class EditorRun final : public Testing::EditorRun
{
public:
    using Testing::EditorRun::EditorRun;
    // The editor's settings store, read and written beside it.
    Mq::Core::TRegistryManager &store() { return m_store; }

private:
    Mq::Platform::Registry::Hive m_hive{m_settings.path()};
    Mq::Core::TRegistryManager m_store{m_hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true};
};

template <typename T> T *child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A 160 x 120 MJPEG clip of seconds at rate, made by ffmpeg; false when it could not be made.
bool makeClip(const QString &path, int rate, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         QStringLiteral("testsrc2=size=160x120:rate=%1:duration=%2").arg(rate).arg(seconds), "-c:v",
         "mjpeg", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Video configuration's answer: device as the video device, then Ok.
ModalAnswers::Answer chooseVideoDevice(const QString &device)
{
    return {QStringLiteral("VideoSettingsDialog"), [device](QWidget &w) {
                child<QComboBox>(w, "VideoDeviceCombo")->setCurrentText(device);
                child<QPushButton>(w, "OkButton")->click();
                return true;
            }};
}

struct MessageCount final : Mq::Core::IMessageSubscriber
{
    explicit MessageCount(Mq::Core::TSimpleMsgObj &m) { m.Subscribe(this); }
    void onMessage(int, Mq::Core::TSimpleMsgObj &) override { ++count; }
    int count = 0;
};

// The editor started with videoDevice and the test sound device, recording into folder's
// "take.avi".
std::function<void(Mq::Core::TRegistryManager &)> captureSettings(const QString &folder,
                                                                  const QString &videoDevice)
{
    return [folder, videoDevice](Mq::Core::TRegistryManager &store) {
        store.Write(QStringLiteral("VideoDevice"), videoDevice);
        store.Write(QStringLiteral("AudioDevice"), Mq::Media::TestAudioDeviceName);
        store.Write(QStringLiteral("Videocapture directory"), folder + "/");
        store.Write(QStringLiteral("Videocapture file"), QStringLiteral("take.avi"));
    };
}

// An editor on the test capture device, its clips in its own folder.
class CaptureRun
{
public:
    QTemporaryDir clips;
    EditorRun e{captureSettings(clips.path(), Mq::Media::TestVideoDeviceName)};
    QString clip(const char *name) const { return clips.filePath(QString::fromLatin1(name)); }
};

void useTestDevice(EditorRun &e)
{
    e.trigger("ModesRecordmode");
}

Video::TVideoHandler *handler(EditorRun &e)
{
    return dynamic_cast<Video::TVideoHandler *>(e.app->video().get());
}

// Starts recording from Video > Record and lets it run for a second of frames.
void startRecording(EditorRun &e)
{
    useTestDevice(e);
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    ASSERT_TRUE(handler(e) && handler(e)->HasCaptureDevice());
    e.trigger("VideoRecord");
    ASSERT_TRUE(e.window().Modes().Recording);
    ASSERT_EQ(handler(e)->PlayState(), 1);
    QElapsedTimer clock;
    clock.start();
    while (handler(e)->engine()->GetRecordedFrameCount() < 25 && clock.elapsed() < 30000)
        QTest::qWait(10);
    ASSERT_GE(handler(e)->engine()->GetRecordedFrameCount(), 25);
}

QWidget *statusWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "TRecordingStatus" && w->isVisible())
            return w;
    return nullptr;
}

// Starts recording and finds its status window.
void startRecording(EditorRun &e, QWidget *&status)
{
    startRecording(e);
    if (testing::Test::HasFatalFailure())
        return;
    status = statusWindow();
    ASSERT_NE(status, nullptr);
}

// Ends the recording through stop, answering the "Adjust timecode" it offers with Cancel; gives
// the windows answered.
QStringList stopCancellingAdjust(EditorRun &e, const std::function<void()> &stop = {})
{
    ModalAnswers adjust({{QStringLiteral("TPostCaptureConfig"), [](QWidget &w) {
                              child<QPushButton>(w, "CancelButton")->click();
                              return true;
                          }}});
    if (stop)
        stop();
    else
        e.trigger("VideoStop");
    return adjust.answered;
}

// After Stop: the editor is back, the take is whole (one time code per frame in its side file).
void expectWholeTake(CaptureRun &run)
{
    EditorRun &e = run.e;
    EXPECT_FALSE(e.window().Modes().Recording);
    EXPECT_EQ(statusWindow(), nullptr);
    EXPECT_TRUE(e.window().Timing().Timer1()->isActive());
    EXPECT_TRUE(QFileInfo::exists(run.clip("take.txt")));
    ASSERT_NE(handler(e), nullptr);
    EXPECT_GE(handler(e)->GetFrameCount(), 25);
    EXPECT_EQ(handler(e)->GetTimeCodeCount(), handler(e)->GetFrameCount());
}

} // namespace

// While a recording runs the clip manager and the video configuration are refused with a
// message: their Create New, Ok and Delete would replace the clip or the engine underneath it.
TEST(VideoDialogs, ClipManagerAndVideoConfigurationLeaveARunningRecordingAlone)
{
    CaptureRun run;
    EditorRun &e = run.e;
    startRecording(e);
    if (HasFatalFailure())
        return;
    const struct
    {
        const char *command;
        const char *window;
        const char *button;
    } uses[] = {{"VideoVideofilemanager", "TVideoFileManagerForm", "CreateNewButton"},
                {"VideoVideoManagerButton", "TVideoFileManagerForm", "OkButton"},
                {"SetupVideoConfiguration", "VideoSettingsDialog", "OkButton"}};
    for (const auto &use : uses) {
        SCOPED_TRACE(use.command);
        e.prompts.clear();
        // A subtitler who got the window would go on as far as its button.
        ModalAnswers answers({{QString::fromLatin1(use.window), [&use](QWidget &w) {
                                   if (auto *name = w.findChild<QLineEdit *>("NewFileEdit"))
                                       name->setText(QStringLiteral("other"));
                                   if (auto *list = w.findChild<QListWidget *>("FileListBox");
                                       list && list->count() > 0)
                                       list->setCurrentRow(0);
                                   child<QPushButton>(w, use.button)->click();
                                   return true;
                               }}});
        e.trigger(use.command);
        QTest::qWait(50);
        EXPECT_TRUE(answers.answered.isEmpty()) << "the window opened";
        ASSERT_EQ(e.prompts.asked().size(), 1);
        EXPECT_TRUE(e.prompts.asked().first().text.startsWith("A recording is running."));
        EXPECT_TRUE(e.window().Modes().Recording);
        ASSERT_NE(handler(e), nullptr);
        EXPECT_EQ(handler(e)->PlayState(), 1) << "the recording goes on";
        EXPECT_NE(statusWindow(), nullptr);
    }
    stopCancellingAdjust(e);
    expectWholeTake(run);
}

// Every other command a subtitler reaches while recording either works beside the recording or
// is refused with the same message; none ends it, takes its window away or leaves a check mark
// that says otherwise. The file commands work: the subtitles are written while the take runs.
TEST(VideoDialogs, CommandsDuringARecordingWorkOrSayWhyNot)
{
    CaptureRun run;
    EditorRun &e = run.e;
    startRecording(e);
    if (HasFatalFailure())
        return;
    const QString saved = e.work.filePath(QStringLiteral("during.pac"));
    e.dialogs().SaveFileAnswer = [saved](const QString &) { return saved; };
    e.dialogs().OpenFileAnswer = [saved] { return saved; };
    const struct
    {
        const char *command;
        bool refused;
    } uses[] = {
        {"FileSaveAs", false},
        {"FileNew", false},
        {"FileOpen", false},
        {"ModesRecordmode", true},
        {"EditModesFullScreen", true},
        {"FullscreenModeButton", true},
        {"EditModesWordEdit", true},
        {"EditModesDisplayMode", true},
        {"SetupPreferences", true},
        {"VideoVideoPlay", true},
        {"VideoPlayButton", true},
        {"VideoLiveVideoInput", true},
        {"VideoAdjustvideotimecode1", true},
        {"VideoScanVideoContent", true},
        {"VideoScanVideoAndAudioStreams", true},
        {"VideoCorrectCuesToScenechanges", true},
        {"VideoCheckForDroppedFrames", true},
        {"VideoCorrectEverything", true},
        {"SetupOnOff", true},
    };
    // Any window a refused command would have opened is closed at once and noted.
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            modal->close();
        }
    });
    closer.start(10);
    const auto use = [&](QAction &action, bool refused) {
        e.prompts.clear();
        opened.clear();
        const bool checked = action.isChecked();
        action.trigger();
        QTest::qWait(50);
        if (refused) {
            ASSERT_EQ(e.prompts.asked().size(), 1);
            EXPECT_TRUE(e.prompts.asked().first().text.startsWith("A recording is running."))
                << e.prompts.asked().first().text.toStdString();
            EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
            EXPECT_EQ(action.isChecked(), checked) << "the check mark tells the truth";
        } else {
            EXPECT_TRUE(e.prompts.asked().isEmpty());
        }
        EXPECT_TRUE(e.window().Modes().Recording);
        EXPECT_TRUE(e.window().Modes().VideoCacheMode);
        EXPECT_FALSE(e.window().Modes().FullScreen);
        ASSERT_NE(handler(e), nullptr);
        EXPECT_EQ(handler(e)->PlayState(), 1) << "the recording goes on";
        EXPECT_NE(statusWindow(), nullptr);
    };
    for (const auto &[command, refused] : uses) {
        SCOPED_TRACE(command);
        QAction *action = e.window().Commands().find(QString::fromLatin1(command));
        ASSERT_NE(action, nullptr);
        use(*action, refused);
    }
    // The Play button's menu: the clip being recorded, and another folder.
    auto *clips = e.window().findChild<QMenu *>(QStringLiteral("VideoClipMenu"));
    ASSERT_NE(clips, nullptr);
    emit clips->aboutToShow();
    ASSERT_GE(clips->actions().size(), 2);
    for (QAction *item : clips->actions()) {
        SCOPED_TRACE(item->text().toStdString());
        use(*item, true);
    }
    EXPECT_EQ(e.window().Session().FileName, saved);
    EXPECT_TRUE(QFileInfo::exists(saved));
    closer.stop();
    stopCancellingAdjust(e);
    expectWholeTake(run);
}

// The status window outlives Escape and its own close while recording, sits at the screen's top
// right corner (clear of the questions centred over the editor) and is not kept above them; its
// Stop ends the recording properly.
TEST(VideoDialogs, RecordingStatusClosesOnlyThroughStop)
{
    CaptureRun run;
    EditorRun &e = run.e;
    QWidget *status = nullptr;
    startRecording(e, status);
    if (HasFatalFailure())
        return;
    QTest::keyClick(status, Qt::Key_Escape);
    EXPECT_TRUE(status->isVisible());
    status->close();
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(e.window().Modes().Recording);
    EXPECT_FALSE(status->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect area = e.window().screen()->availableGeometry();
    const QRect frame = status->frameGeometry();
    EXPECT_TRUE(area.contains(frame));
    EXPECT_EQ(frame.right(), area.right());
    EXPECT_EQ(frame.top(), area.top());
    EXPECT_FALSE(frame.contains(e.window().frameGeometry().center()));

    EXPECT_EQ(
        stopCancellingAdjust(e, [status] { child<QPushButton>(*status, "StopButton")->click(); }),
        QStringList{"TPostCaptureConfig"});
    expectWholeTake(run);
}

// The status window is no transient of the editor's window: a window manager minimises the window
// a transient belongs to along with it.
TEST(VideoDialogs, TheRecordingStatusWindowMinimisesAlone)
{
    CaptureRun run;
    EditorRun &e = run.e;
    QWidget *status = nullptr;
    startRecording(e, status);
    if (HasFatalFailure())
        return;
    ASSERT_NE(status->windowHandle(), nullptr);
    EXPECT_EQ(status->windowHandle()->transientParent(), nullptr);
    status->showMinimized();
    QTest::qWait(50);
    EXPECT_FALSE(e.window().isMinimized());
    EXPECT_TRUE(e.window().Modes().Recording);
    stopCancellingAdjust(e);
    expectWholeTake(run);
    // The next recording shows it again, not left minimised.
    e.trigger("VideoRecord");
    ASSERT_TRUE(e.window().Modes().Recording);
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(status->isMinimized());
    stopCancellingAdjust(e);
    EXPECT_FALSE(e.window().Modes().Recording);
}

// Closing the editor while recording asks first: No keeps recording, Yes stops the recording
// properly before the editor closes.
TEST(VideoDialogs, ClosingTheEditorWhileRecordingAsksFirst)
{
    CaptureRun run;
    EditorRun &e = run.e;
    startRecording(e);
    if (HasFatalFailure())
        return;
    e.prompts.clear();
    e.prompts.queue(Mq::Platform::Prompts::Button::No);
    e.window().close();
    ASSERT_FALSE(e.prompts.asked().isEmpty());
    EXPECT_EQ(e.prompts.asked().first().text,
              "A recording is running. Stop the recording and close?");
    EXPECT_TRUE(e.window().isVisible());
    EXPECT_TRUE(e.window().Modes().Recording);
    ASSERT_NE(handler(e), nullptr);
    EXPECT_EQ(handler(e)->PlayState(), 1);

    e.prompts.clear();
    e.prompts.queue(Mq::Platform::Prompts::Button::Yes);
    e.window().close();
    EXPECT_FALSE(e.window().isVisible());
    EXPECT_FALSE(e.window().Modes().Recording);
    EXPECT_EQ(statusWindow(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(run.clip("take.txt")));
    EXPECT_GT(QFileInfo(run.clip("take.avi")).size(), 0);
}

// The clip open in video cache mode cannot be deleted from the clip manager; another one can.
TEST(VideoDialogs, ClipManagerKeepsTheClipInUse)
{
    CaptureRun run;
    EditorRun &e = run.e;
    for (const char *name : {"take.avi", "old.avi"}) {
        ASSERT_TRUE(makeClip(run.clip(name), 25, 1));
    }
    useTestDevice(e);
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    for (const char *name : {"take.avi", "old.avi"}) {
        SCOPED_TRACE(name);
        e.prompts.clear();
        e.prompts.queue(Mq::Platform::Prompts::Button::Yes);
        ModalAnswers answers({{QStringLiteral("TVideoFileManagerForm"), [name](QWidget &w) {
                                   auto *list = child<QListWidget>(w, "FileListBox");
                                   const auto found =
                                       list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
                                   if (found.isEmpty())
                                       return true;
                                   list->setCurrentItem(found.first());
                                   child<QPushButton>(w, "DeleteButton")->click();
                                   return true;
                               }}});
        e.trigger("VideoVideofilemanager");
        EXPECT_EQ(answers.answered, QStringList{"TVideoFileManagerForm"});
        ASSERT_FALSE(e.prompts.asked().isEmpty());
        const bool inUse = QByteArray(name) == "take.avi";
        EXPECT_EQ(QFileInfo::exists(run.clip(name)), inUse);
        if (inUse)
            EXPECT_EQ(e.prompts.asked().first().text,
                      "take.avi is the clip in use and cannot be deleted.");
    }
}

// A configured capture device that is not there is said once, when video cache mode first needs
// it; not at start, not again on Record or on the next switch into the mode. The mode plays the
// clip instead.
TEST(VideoDialogs, AMissingCaptureDeviceIsSaidOnce)
{
    QTemporaryDir clips;
    EditorRun e(captureSettings(clips.path(), QStringLiteral("ATI unplugged")));
    EXPECT_TRUE(e.prompts.asked().isEmpty()) << "said at start";
    // What the subtitler is told about the device (the clip's own messages aside).
    const auto said = [&e] {
        QStringList texts;
        for (const auto &p : e.prompts.asked())
            if (p.text.contains("capture device") || p.text.contains("recording"))
                texts << p.text;
        return texts;
    };
    e.trigger("ModesRecordmode");
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    e.trigger("VideoRecord");
    e.trigger("VideoRecordButton");
    // Out of the mode and back in.
    e.trigger("ModesRecordmode");
    QElapsedTimer clock;
    clock.start();
    while (e.window().Modes().VideoCacheMode && clock.elapsed() < 5000)
        QTest::qWait(10);
    while (!e.enabled("ModesRecordmode") && clock.elapsed() < 5000)
        QTest::qWait(10);
    e.trigger("ModesRecordmode");
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    const QStringList texts = said();
    ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.first(), "The capture device ATI unplugged was not found, so there is nothing "
                             "to record or show live. Check Setup > Video configuration.");
    EXPECT_FALSE(e.window().Modes().Recording);
    EXPECT_FALSE(e.enabled("VideoRecord"));
}

// "Adjust timecode" in video cache mode on the live picture, where there is no clip and so no
// time code: the Change-to arrow reports no offset (it would count from the -1 of a missing time
// code), and neither does Generate.
TEST(VideoDialogs, AdjustTimecodeWithoutTimeCodesReportsNoOffset)
{
    CaptureRun run;
    EditorRun &e = run.e;
    useTestDevice(e);
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    ASSERT_NE(handler(e), nullptr);
    ASSERT_EQ(handler(e)->GetTimeCodeCount(), 0);
    QStringList lines;
    ModalAnswers answers({{QStringLiteral("TPostCaptureConfig"), [&](QWidget &w) {
                               auto *label = child<QLabel>(w, "FramesChanged");
                               child<QToolButton>(w, "ChangeToUp")->click();
                               child<QToolButton>(w, "ChangeToUp")->click();
                               lines << label->text();
                               e.prompts.queue(Mq::Platform::Prompts::Button::Yes);
                               child<QPushButton>(w, "GenerateButton")->click();
                               lines << label->text();
                               child<QPushButton>(w, "CancelButton")->click();
                               return true;
                           }}});
    e.trigger("VideoAdjustvideotimecode1");
    ASSERT_EQ(answers.answered, QStringList{"TPostCaptureConfig"});
    EXPECT_EQ(lines, (QStringList{"", ""})) << lines.join(" | ").toStdString();
}

TEST(VideoDialogs, VideoConfigurationWritesOnOkOnlyAndTurnsThumbnailsOn)
{
    EditorRun e;
    ModalAnswers cancel({{QStringLiteral("VideoSettingsDialog"), [](QWidget &w) {
                              child<QSlider>(w, "VideoVolumeTrackbar")->setValue(30);
                              child<QPushButton>(w, "CancelButton")->click();
                              return true;
                          }}});
    e.trigger("SetupVideoConfiguration");
    EXPECT_EQ(cancel.answered, QStringList{"VideoSettingsDialog"});
    EXPECT_EQ(e.store().ReadInt(QStringLiteral("VideoClipVolume")), 100);
    EXPECT_FALSE(e.window().Modes().VideoCacheMode);

    ModalAnswers ok({{QStringLiteral("VideoSettingsDialog"), [](QWidget &w) {
                          child<QSlider>(w, "VideoVolumeTrackbar")->setValue(30);
                          child<QCheckBox>(w, "EnableStillImages")->setChecked(true);
                          child<QPushButton>(w, "OkButton")->click();
                          return true;
                      }}});
    e.trigger("SetupVideoConfiguration");
    EXPECT_EQ(ok.answered, QStringList{"VideoSettingsDialog"});
    EXPECT_EQ(e.store().ReadInt(QStringLiteral("VideoClipVolume")), 30);
    EXPECT_TRUE(e.store().ReadBoolean(QStringLiteral("StillImages")));
    // The new settings take effect through video cache mode, with the thumbnails made.
    EXPECT_TRUE(e.window().Modes().VideoCacheMode);
    EXPECT_EQ(e.window().EditModes().Thumbnails().size(), 12);
}

TEST(VideoDialogs, ACaptureDeviceChosenInVideoConfigurationIsUsedAtOnce)
{
    EditorRun e;
    ModalAnswers ok({chooseVideoDevice(QStringLiteral("ATI test (lavfi)"))});
    e.trigger("SetupVideoConfiguration");
    ASSERT_EQ(ok.answered, QStringList{"VideoSettingsDialog"});
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    // Video cache mode opens on the device's live picture, with recording offered.
    EXPECT_TRUE(e.prompts.asked().isEmpty());
    EXPECT_TRUE(e.enabled("VideoRecord"));
    EXPECT_TRUE(e.enabled("VideoVideofilemanager"));
}

// A capture device that stops after three seconds, as a card unplugged does.
void registerEndingDevice()
{
    static const bool registered = [] {
        Mq::Media::RegisterVideoCaptureSource(
            {QStringLiteral("ATI ending (lavfi)"),
             QStringLiteral("lavfi"),
             QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=3,realtime"),
             {},
             {}});
        return true;
    }();
    (void)registered;
}

// Video cache mode without a capture device takes the capture buttons off the video tool bar; a
// device chosen later in Video configuration brings them all back at once, not at the next start.
TEST(VideoDialogs, ACaptureDeviceChosenLaterPutsItsButtonsOnTheToolBar)
{
    EditorRun e;
    const char *buttons[] = {"VideoRecordButton", "VideoLiveButton", "VideoVideoManagerButton"};
    e.trigger("ModesRecordmode");
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    for (const char *name : buttons)
        EXPECT_FALSE(e.window().Commands().find(QString::fromLatin1(name))->isVisible()) << name;
    e.trigger("ModesRecordmode");
    QElapsedTimer waited;
    waited.start();
    while (e.window().Modes().VideoCacheMode && waited.elapsed() < 10000)
        QTest::qWait(20);
    ModalAnswers ok({chooseVideoDevice(QStringLiteral("ATI test (lavfi)"))});
    e.trigger("SetupVideoConfiguration");
    ASSERT_EQ(ok.answered, QStringList{"VideoSettingsDialog"});
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    for (const char *name : buttons) {
        QAction *button = e.window().Commands().find(QString::fromLatin1(name));
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_TRUE(button->isEnabled()) << name;
    }
}

TEST(VideoDialogs, ARecordingWhoseDeviceStopsEndsAndTheSubtitlerIsTold)
{
    registerEndingDevice();
    EditorRun e;
    e.store().Write(QStringLiteral("Videocapture directory"), e.work.path() + "/");
    ModalAnswers ok({chooseVideoDevice(QStringLiteral("ATI ending (lavfi)"))});
    e.trigger("SetupVideoConfiguration");
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    // As after Stop, the time codes are offered for adjusting; closed unchanged here.
    ModalAnswers adjust({{QStringLiteral("TPostCaptureConfig"), [](QWidget &w) {
                              w.close();
                              return true;
                          }}});
    e.prompts.clear();
    e.trigger("VideoRecord");
    ASSERT_TRUE(e.window().Modes().Recording) << "the recording started";
    QElapsedTimer waited;
    waited.start();
    while ((e.window().Modes().Recording || adjust.answered.isEmpty()) && waited.elapsed() < 15000)
        QTest::qWait(50);
    EXPECT_FALSE(e.window().Modes().Recording) << "the window still records";
    EXPECT_EQ(adjust.answered, QStringList{"TPostCaptureConfig"});
    QStringList said;
    for (const auto &asked : e.prompts.asked())
        said << asked.text;
    EXPECT_TRUE(said.join('\n').contains(
        QStringLiteral("The recording was stopped. The capture device stopped: End of file")))
        << said.join('\n').toStdString();
    QWidget *status = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TRecordingStatus"))
            status = w;
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isVisible()) << "the status window is closed";
    // The recording is the clip now, its time codes beside it.
    const QString clip = e.store().Read(QStringLiteral("Videocapture file"));
    EXPECT_TRUE(QFileInfo::exists(e.work.filePath(QFileInfo(clip).completeBaseName() + ".txt")))
        << clip.toStdString() << ": "
        << QDir(e.work.path()).entryList(QDir::Files).join(' ').toStdString();
}

// A recording its device ended: the take is closed and its time codes written before anything is
// asked; the status window is gone; the reason comes first, alone, and only then "Adjust
// timecode", on the take as it is. Each message stays up a while with the event loop running, as
// a subtitler reads it.
TEST(VideoDialogs, ARecordingItsDeviceEndedSaysWhyFirstThenOffersTheTake)
{
    registerEndingDevice();
    CaptureRun run;
    EditorRun &e = run.e;
    e.store().Write(QStringLiteral("VideoDevice"), QStringLiteral("ATI ending (lavfi)"));
    useTestDevice(e);
    ASSERT_TRUE(handler(e) && handler(e)->HasCaptureDevice());
    struct Seen
    {
        QString text;
        bool sideFile, statusShown, adjustShown;
    };
    QList<Seen> seen;
    const auto shown = [](const char *name) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return true;
        return false;
    };
    e.prompts.whileAsked = [&](const Mq::Platform::Prompts::Prompt &p) {
        seen << Seen{p.text, QFileInfo::exists(run.clip("take.txt")), shown("TRecordingStatus"),
                     shown("TPostCaptureConfig")};
        QTest::qWait(1500);
    };
    int askedBeforeAdjust = -1;
    int32_t adjustCodes = -1, adjustFrames = -1;
    ModalAnswers adjust({{QStringLiteral("TPostCaptureConfig"), [&](QWidget &w) {
                              askedBeforeAdjust = int(seen.size());
                              if (handler(e)) {
                                  adjustCodes = handler(e)->GetTimeCodeCount();
                                  adjustFrames = handler(e)->GetFrameCount();
                              }
                              w.close();
                              return true;
                          }}});
    e.trigger("VideoRecord");
    ASSERT_TRUE(e.window().Modes().Recording) << "the recording started";
    QElapsedTimer waited;
    waited.start();
    while ((e.window().Modes().Recording || adjust.answered.isEmpty()) && waited.elapsed() < 30000)
        QTest::qWait(50);
    e.prompts.whileAsked = nullptr;
    ASSERT_EQ(adjust.answered, QStringList{"TPostCaptureConfig"});
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.first().text.startsWith(
        QStringLiteral("The recording was stopped. The capture device stopped")))
        << seen.first().text.toStdString();
    for (const Seen &s : seen) {
        SCOPED_TRACE(s.text.toStdString());
        EXPECT_TRUE(s.sideFile) << "the time codes are written before anything is asked";
        EXPECT_FALSE(s.statusShown) << "the status window is closed first";
        EXPECT_FALSE(s.adjustShown) << "no message waits under Adjust timecode";
    }
    EXPECT_EQ(askedBeforeAdjust, seen.size()) << "Adjust timecode comes after the reason";
    EXPECT_GT(adjustFrames, 0);
    EXPECT_EQ(adjustCodes, adjustFrames) << "Adjust timecode sees the take as it is";
    EXPECT_FALSE(e.window().Modes().Recording);
}

TEST(VideoDialogs, ClipManagerListsTheClipFolderAndStartsRecordingANewClip)
{
    EditorRun e;
    QDir folder(e.work.path());
    for (const char *name : {"a.avi", "b.mpg", "c.txt"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    e.store().Write(QStringLiteral("Videocapture directory"), e.work.path() + "/");
    MessageCount record(e.window().Message(WindowMessage::RecordVideo));
    QStringList listed;
    ModalAnswers answers({{QStringLiteral("TVideoFileManagerForm"), [&listed](QWidget &w) {
                               auto *list = child<QListWidget>(w, "FileListBox");
                               for (int i = 0; i < list->count(); ++i)
                                   listed << list->item(i)->text();
                               child<QLineEdit>(w, "NewFileEdit")->setText("talk");
                               child<QPushButton>(w, "CreateNewButton")->click();
                               return true;
                           }}});
    e.trigger("VideoVideofilemanager");
    EXPECT_EQ(answers.answered, QStringList{"TVideoFileManagerForm"});
    EXPECT_EQ(listed, (QStringList{"a.avi", "b.mpg"}));
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(e.store().Read(QStringLiteral("Videocapture file")), "talk.avi");
}

// A duration of 0 minutes would stop the recording at its first second: the clip manager says so
// and stays open, for Create New and for Ok alike. A length of 0 the handler was given anyway
// counts as none given: the recording runs its default length.
TEST(VideoDialogs, ClipManagerRefusesADurationOfNothing)
{
    CaptureRun run;
    EditorRun &e = run.e;
    QFile(run.clip("old.avi")).open(QIODevice::WriteOnly);
    MessageCount record(e.window().Message(WindowMessage::RecordVideo));
    for (const char *button : {"CreateNewButton", "OkButton"}) {
        SCOPED_TRACE(button);
        e.prompts.clear();
        int askedWhileOpen = -1;
        bool stayed = false;
        ModalAnswers answers({{QStringLiteral("TVideoFileManagerForm"), [&](QWidget &w) {
                                   child<QLineEdit>(w, "NewFileEdit")->setText("talk");
                                   child<QListWidget>(w, "FileListBox")->setCurrentRow(0);
                                   child<QSpinBox>(w, "DurationEdit")->setValue(0);
                                   child<QPushButton>(w, button)->click();
                                   askedWhileOpen = int(e.prompts.asked().size());
                                   stayed = w.isVisible();
                                   return true;
                               }}});
        e.trigger("VideoVideofilemanager");
        EXPECT_EQ(answers.answered, QStringList{"TVideoFileManagerForm"});
        EXPECT_EQ(askedWhileOpen, 1);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(record.count, 0) << "no recording of 0 minutes starts";
    }
    useTestDevice(e);
    ASSERT_NE(handler(e), nullptr);
    handler(e)->SetRecordingDuration(0);
    EXPECT_EQ(handler(e)->GetRecordingDuration(), 7200);
}

TEST(VideoDialogs, DriverItemsSayOnceThatThereIsNoCaptureDevice)
{
    EditorRun e;
    for (const char *name : {"SetupVideoSource", "SetupVideoFormat", "SetupVideoDisplay"}) {
        e.prompts.clear();
        e.trigger(name);
        ASSERT_EQ(e.prompts.asked().size(), 1) << name;
        EXPECT_EQ(e.prompts.asked().last().text,
                  "There is no capture device, so there are no device settings to change.")
            << name;
    }
}

namespace {

// The editor with typed text opens a clip from the Play button's menu while FFmpeg cannot be
// loaded, then again once it can. What went wrong, or empty.
QString clipOpenedWhileFfmpegCannotBeLoaded()
{
    qputenv("MQ_FFMPEG_UNLOADABLE", "swscale");
    QTemporaryDir clips;
    if (!makeClip(clips.filePath(QStringLiteral("tape.avi")), 25, 2))
        return QStringLiteral("no clip");
    EditorRun e([&clips](Mq::Core::TRegistryManager &store) {
        store.Write(QStringLiteral("Videocapture directory"), clips.path() + "/");
        store.Write(QStringLiteral("Videocapture file"), QStringLiteral("tape.avi"));
    });
    e.type(QStringLiteral("word"));
    // The typed word, as the editor shows it and as the document will keep it.
    const auto kept = [&e] {
        return e.window().StageArea().editor()->Lines().join('/') + QLatin1Char(' ') +
               QStringList(e.document().At(0).Lines.begin(), e.document().At(0).Lines.end())
                   .join('/') +
               (e.window().Session().Modified ? QStringLiteral(" modified") : QString());
    };
    // What the subtitler has been told, each time a clip failed to open for want of swscale.
    const auto toldWhy = [&e](int times) {
        QStringList said;
        for (const auto &p : e.prompts.asked())
            said << p.text;
        if (said.size() != times)
            return false;
        for (const QString &text : said)
            if (!text.startsWith(QStringLiteral("There was an error playing")) ||
                !text.contains(QStringLiteral("FFmpeg could not be loaded: swscale: ")))
                return false;
        return true;
    };
    const auto told = [&e] {
        QStringList said;
        for (const auto &p : e.prompts.asked())
            said << p.text;
        return said.join(QStringLiteral(" | "));
    };
    // Video cache mode opens the clip set in the settings, the Play button's menu the one chosen.
    e.trigger("ModesRecordmode");
    if (!e.window().Modes().VideoCacheMode)
        return QStringLiteral("no video cache mode");
    if (!toldWhy(1))
        return QStringLiteral("entering video cache mode told: ") + told();
    const QString typed = kept();
    if (typed.count(QStringLiteral("word")) != 2 || !typed.endsWith(QStringLiteral(" modified")))
        return QStringLiteral("the typed word is not kept as unsaved work: ") + typed;
    VideoToolBar &video = e.window().Video().ToolBar();
    const auto playClip = [&]() -> bool {
        video.VideoPlayButtonPopup();
        for (QAction *a : video.ClipMenu()->actions())
            if (a->text() == QStringLiteral("tape.avi")) {
                a->trigger();
                return true;
            }
        return false;
    };
    if (!playClip())
        return QStringLiteral("the clip is not in the Play button's menu");
    if (!toldWhy(2))
        return QStringLiteral("playing the clip told: ") + told();
    if (kept() != typed)
        return QStringLiteral("the typed word changed: ") + typed + QStringLiteral(" -> ") + kept();
    if (handler(e)->PlayState() != Mq::Media::StateNoGraph)
        return QStringLiteral("a clip that failed to open left a graph");
    // Installed meanwhile: the next use loads it, and the clip plays.
    qunsetenv("MQ_FFMPEG_UNLOADABLE");
    if (!playClip())
        return QStringLiteral("the clip left the Play button's menu");
    if (told().count(QStringLiteral("could not be loaded")) != 2)
        return QStringLiteral("the clip played, and told: ") + told();
    if (handler(e)->PlayState() != Mq::Media::StateReady)
        return QStringLiteral("the clip does not play once FFmpeg can be loaded: state %1")
            .arg(handler(e)->PlayState());
    e.trigger("VideoStop");
    return {};
}

} // namespace

// In a process of its own, so FFmpeg is not loaded before: the editor goes on, its text intact.
TEST(VideoDialogs, AClipOpenedWhileFfmpegCannotBeLoadedSaysWhatIsMissingAndTheEditorGoesOn)
{
    Mq::Testing::ExpectNothingWrongInAFreshProcess(clipOpenedWhileFfmpegCannotBeLoaded);
}

TEST(VideoDialogs, AdjustVideoTimeCodeShiftsTheClipAndSavesItsTimeCodes)
{
    EditorRun e;
    const QString clip = e.work.filePath(QStringLiteral("tape.avi"));
    ASSERT_TRUE(makeClip(clip, 25, 2));
    e.store().Write(QStringLiteral("Videocapture directory"), e.work.path() + "/");
    e.store().Write(QStringLiteral("Videocapture file"), QStringLiteral("tape.avi"));
    e.trigger("ModesRecordmode");
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    // The clip chosen from the Play button's menu plays; Stop holds it.
    VideoToolBar &video = e.window().Video().ToolBar();
    video.VideoPlayButtonPopup();
    QAction *item = nullptr;
    for (QAction *a : video.ClipMenu()->actions())
        if (a->text() == "tape.avi")
            item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    e.trigger("VideoStop");
    const QString sideFile = e.work.filePath(QStringLiteral("tape.txt"));
    QFile::remove(sideFile);
    ModalAnswers answers({{QStringLiteral("TPostCaptureConfig"), [](QWidget &w) {
                               child<QToolButton>(w, "ChangeToUp")->click();
                               child<QPushButton>(w, "SaveButton")->click();
                               return true;
                           }}});
    e.trigger("VideoAdjustvideotimecode1");
    EXPECT_EQ(answers.answered, QStringList{"TPostCaptureConfig"});
    EXPECT_TRUE(QFileInfo::exists(sideFile));
}

namespace {

// The page the help window shows; the help windows are closed, so the next F1 starts afresh.
std::string takeHelpPage()
{
    std::string page;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *help = dynamic_cast<Mq::Platform::Help::HelpWindow *>(w)) {
            if (help->isVisible())
                page = help->currentPage().fileName().toStdString();
            help->close();
        }
    }
    return page;
}

// F1 as the subtitler presses it: in window, on its focused child (the window itself if none).
std::string pressF1(QWidget &window, QWidget *target = nullptr)
{
    QApplication::setActiveWindow(&window);
    if (!target)
        target = window.focusWidget() ? window.focusWidget() : &window;
    target->setFocus();
    QTest::keyClick(target, Qt::Key_F1);
    return takeHelpPage();
}

} // namespace

// F1 in each window the editor opens shows that window's page, in the windows opened as the
// menus open them; the main window's areas show theirs, and display mode its own while it is on.
TEST(HelpKeys, F1InEachWindowOpensItsOwnPage)
{
    CaptureRun run;
    EditorRun &e = run.e;
    takeHelpPage();
    useTestDevice(e);
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    const struct
    {
        const char *command;
        const char *window;
        const char *page;
    } dialogs[] = {
        {"SetupKeyboardconfiguration", "Hotkeys", "hotkeys.html"},
        {"SetupLayoutConfiguration", "LayoutForm", "layout.html"},
        {"VideoVideofilemanager", "TVideoFileManagerForm", "clipmanager.html"},
        {"VideoAdjustvideotimecode1", "TPostCaptureConfig", "adjusttimecode.html"},
        {"SetupVideoConfiguration", "VideoSettingsDialog", "videoconfig.html"},
    };
    for (const auto &dialog : dialogs) {
        SCOPED_TRACE(dialog.command);
        std::string page;
        ModalAnswers answers({{QString::fromLatin1(dialog.window), [&page](QWidget &w) {
                                   page = pressF1(w);
                                   return true;
                               }}});
        e.trigger(dialog.command);
        EXPECT_EQ(answers.answered, QStringList{dialog.window});
        EXPECT_EQ(page, dialog.page);
    }

    // The cue boxes, then the editor in display mode and after it.
    Stage &stage = e.window().StageArea();
    QWidget *editor = stage.editor()->widget();
    EXPECT_EQ(pressF1(e.window(), stage.cueBoxes()[1]), "cues.html");
    e.trigger("EditModesDisplayMode");
    ASSERT_TRUE(e.window().Modes().DisplayMode);
    EXPECT_EQ(pressF1(e.window(), editor), "displaymode.html");
    e.trigger("EditModesDisplayMode");
    ASSERT_FALSE(e.window().Modes().DisplayMode);
    EXPECT_EQ(pressF1(e.window(), editor), "editor.html");

    // The recording window while it records (video cache mode left first: Record starts it).
    e.trigger("ModesRecordmode");
    ASSERT_FALSE(e.window().Modes().VideoCacheMode);
    QWidget *status = nullptr;
    startRecording(e, status);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(pressF1(*status), "recording.html");
    stopCancellingAdjust(e);
    expectWholeTake(run);
}

// A clip's rate adopted on Play becomes the preferences' rate, stored once: the preferences
// window shows it and its Ok keeps it.
TEST(VideoDialogs, AClipRateAdoptedOnPlayIsThePreferencesRate)
{
    CaptureRun run;
    EditorRun &e = run.e;
    ASSERT_TRUE(makeClip(run.clip("take.avi"), 30, 1));
    ASSERT_DOUBLE_EQ(Mq::Core::GetFrameRate(), 25.0);
    useTestDevice(e);
    e.prompts.clear();
    e.prompts.queue(Mq::Platform::Prompts::Button::Yes); // adopt the clip's rate
    e.trigger("VideoVideoPlay");
    ASSERT_FALSE(e.prompts.asked().isEmpty());
    EXPECT_TRUE(e.prompts.asked().first().text.contains("adopt the video file framerate"))
        << e.prompts.asked().first().text.toStdString();
    EXPECT_DOUBLE_EQ(Mq::Core::GetFrameRate(), 30.0);
    EXPECT_EQ(e.app->preferences().FPS, "30.000");
    EXPECT_EQ(e.store().Read(QStringLiteral("Frames pr second string")), "30.000");

    QString shown;
    ModalAnswers answers({{QStringLiteral("PreferencesForm"), [&shown](QWidget &form) {
                               shown = child<QComboBox>(form, "FPS")->currentText();
                               child<QPushButton>(form, "bPrefsOk")->click();
                               return true;
                           }}});
    e.trigger("SetupPreferences");
    EXPECT_EQ(answers.answered.size(), 1);
    EXPECT_EQ(shown, "30.000");
    EXPECT_DOUBLE_EQ(Mq::Core::GetFrameRate(), 30.0);
    EXPECT_EQ(e.store().Read(QStringLiteral("Frames pr second string")), "30.000");
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
}
