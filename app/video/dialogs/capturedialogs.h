// SPDX-License-Identifier: GPL-3.0-or-later
// The recording windows: the clip manager (pick or name the clip to record, start recording), the
// recording status (captured time, dropped frames, free disk space; stops at the planned length)
// and "Adjust timecode" (shift or regenerate a recorded clip's time codes). Each reaches the video
// only through the handler holder, so a replaced handler is used at once; they start and stop
// recording only through the main window's messages. GUI thread only.
#pragma once

#include <app/video/capturemodels.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace Mq::Core {
class TRegistryManager;
class TSimpleMsgObj;
namespace Widgets {
class TTCEdit;
}
} // namespace Mq::Core
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::App {
class VideoHandlerHolder;
}

namespace Mq::App::Video {

class TVideoFileManagerForm final : public QDialog
{
public:
    TVideoFileManagerForm(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    void SetPreferences(VideoHandlerHolder *handler, Core::TRegistryManager *store,
                        Core::TSimpleMsgObj *startRecording);
    QString ClipFolder() const { return m_clipFolder; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateNewClick();
    void OkClick();
    void DeleteClick();
    void startWith(const QString &name);
    // A planned length of at least a minute; otherwise says so and keeps the window open.
    bool durationAccepted();

    Platform::Prompts::Prompts &m_prompts;
    VideoHandlerHolder *m_handler = nullptr;
    Core::TRegistryManager *m_store = nullptr;
    Core::TSimpleMsgObj *m_startRecording = nullptr;
    QString m_clipFolder;
    QLineEdit *m_newFile = nullptr;
    QSpinBox *m_duration = nullptr;
    QListWidget *m_files = nullptr;
};

class TRecordingStatus final : public QDialog
{
public:
    explicit TRecordingStatus(QWidget *parent = nullptr);

    void SetPreferences(VideoHandlerHolder *handler, Core::TSimpleMsgObj *stopVideo);
    // The recording has ended: the window closes. Escape and the window's own close do not
    // close it while the recording runs; Stop is the way out.
    void Finish();
    // One refresh, as the 1-second timer runs it.
    void Tick();
    // Test seam: milliseconds since the window showed, by a monotonic clock started then.
    std::function<int64_t()> Elapsed = [this] { return m_clock.elapsed(); };

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    // Raises the window above the editor's whenever the editor becomes active.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopRecording();
    bool m_finishing = false;

    VideoHandlerHolder *m_handler = nullptr;
    Core::TSimpleMsgObj *m_stopVideo = nullptr;
    RecordingProgress m_progress;
    QString m_clipFolder;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QLabel *m_recordingTime = nullptr;
    QLabel *m_recorded = nullptr;
    QLabel *m_dropped = nullptr;
    QLabel *m_diskFree = nullptr;
};

class TPostCaptureConfig final : public QDialog
{
public:
    TPostCaptureConfig(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    void SetPreferences(VideoHandlerHolder *handler);
    // The rules, for the window's buttons (and tests); null before SetPreferences.
    TimecodeAdjuster *Adjuster() const { return m_adjuster.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs step on the adjuster after reading the edits, then shows its values.
    void act(const std::function<void(TimecodeAdjuster &)> &step);
    void showValues();

    Platform::Prompts::Prompts &m_prompts;
    VideoHandlerHolder *m_handler = nullptr;
    std::unique_ptr<TimecodeAdjuster> m_adjuster;
    Core::Widgets::TTCEdit *m_from = nullptr;
    Core::Widgets::TTCEdit *m_changeTo = nullptr;
    Core::Widgets::TTCEdit *m_to = nullptr;
    QLabel *m_framesChanged = nullptr;
};

} // namespace Mq::App::Video
