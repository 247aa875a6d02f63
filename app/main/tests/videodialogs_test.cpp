// SPDX-License-Identifier: GPL-3.0-or-later
// The video settings, the clip manager, "Adjust timecode" and the capture driver's items as the
// running editor opens them from its menus.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/videocommands.h>
#include <app/mainwindow/mainwindow.h>
#include <app/startup/videohandler.h>
#include <core/messagecenter.h>
#include <core/settings/registrymanager.h>
#include <media/engine/capturedevices.h>
#include <platform/registry/hive.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;

namespace {

class EditorRun final : public Testing::EditorRun
{
public:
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

struct MessageCount final : Mq::Core::IMessageSubscriber
{
    explicit MessageCount(Mq::Core::TSimpleMsgObj &m) { m.Subscribe(this); }
    void onMessage(int, Mq::Core::TSimpleMsgObj &) override { ++count; }
    int count = 0;
};

} // namespace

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
    ModalAnswers ok({{QStringLiteral("VideoSettingsDialog"), [](QWidget &w) {
                          child<QComboBox>(w, "VideoDeviceCombo")
                              ->setCurrentText(QStringLiteral("ATI test (lavfi)"));
                          child<QPushButton>(w, "OkButton")->click();
                          return true;
                      }}});
    e.trigger("SetupVideoConfiguration");
    ASSERT_EQ(ok.answered, QStringList{"VideoSettingsDialog"});
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    // Video cache mode opens on the device's live picture, with recording offered.
    EXPECT_TRUE(e.prompts.asked().isEmpty());
    EXPECT_TRUE(e.enabled("VideoRecord"));
    EXPECT_TRUE(e.enabled("VideoVideofilemanager"));
}

TEST(VideoDialogs, ARecordingWhoseDeviceStopsEndsAndTheSubtitlerIsTold)
{
    // A capture device that stops after three seconds, as a card unplugged does.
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
    EditorRun e;
    e.store().Write(QStringLiteral("Videocapture directory"), e.work.path() + "/");
    ModalAnswers ok({{QStringLiteral("VideoSettingsDialog"), [](QWidget &w) {
                          child<QComboBox>(w, "VideoDeviceCombo")
                              ->setCurrentText(QStringLiteral("ATI ending (lavfi)"));
                          child<QPushButton>(w, "OkButton")->click();
                          return true;
                      }}});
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
    while (e.window().Modes().Recording && waited.elapsed() < 15000)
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

TEST(VideoDialogs, ClipManagerListsTheClipFolderAndStartsRecordingANewClip)
{
    EditorRun e;
    QDir folder(e.work.path());
    for (const char *name : {"a.avi", "b.mpg", "c.txt"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    e.store().Write(QStringLiteral("Videocapture directory"), e.work.path() + "/");
    MessageCount record(e.window().Message(10001));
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

TEST(VideoDialogs, AdjustVideoTimeCodeShiftsTheClipAndSavesItsTimeCodes)
{
    EditorRun e;
    const QString clip = e.work.filePath(QStringLiteral("tape.avi"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=160x120:rate=25:duration=2", "-c:v", "mjpeg", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    e.store().Write(QStringLiteral("Videocapture directory"), e.work.path() + "/");
    e.store().Write(QStringLiteral("Videocapture file"), QStringLiteral("tape.avi"));
    e.trigger("ModesRecordmode");
    ASSERT_TRUE(e.window().Modes().VideoCacheMode);
    // The clip chosen from the Play button's menu plays; Stop holds it.
    VideoCommands &video = e.window().Video();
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
