// SPDX-License-Identifier: GPL-3.0-or-later
// The video transport the window's controllers share: play, stop (with the thumbnails around the
// stop position and the end of a recording), live input, cues set from a thumbnail, and whether
// the clip has played since video cache mode went on. It is built before the mode, timing, cue
// and video controllers, which receive it in their constructors; what happens further up (the
// recording's status window, the tool bar's clip length, a new layout) is announced by signals.
//
// Everything in TransportContext is the window's and must outlive the transport. GUI thread only.
#pragma once

#include "dialogs.h"

#include <QGuiApplication>
#include <QList>
#include <QObject>

#include <functional>

class QLabel;
class QWidget;

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class CommandRegistry;
class DocumentHolder;
class EditorBridge;
class FileCommands;
class IVideoHandler;
class Preferences;
class Stage;
class VideoHandlerHolder;
struct ModeFlags;

struct TransportContext
{
    DocumentHolder &document;
    EditorBridge &bridge;
    Stage &stage;
    CommandRegistry &commands;
    ModeFlags &modes;
    const Preferences &preferences;
    Platform::Prompts::Prompts &prompts;
    VideoHandlerHolder &video;
    VideoDialogs &dialogs;
    FileCommands &files; // the editor's text is stored before a thumbnail sets cues
};

class VideoTransport : public QObject
{
    Q_OBJECT

public:
    // Who ran the stop command: the Stop and Play items remember the stop frame.
    enum class Sender { Other, StopItem, PlayItem };

    explicit VideoTransport(const TransportContext &context);
    ~VideoTransport() override;

    // The operations are virtual so that a controller's test can record what it asked for.
    // The handler plays and the clip counts as played.
    virtual void Play();
    // Video > Play: plays, or stops while the clip plays (guard: video cache mode, no recording).
    virtual void PlayClick();
    // Stops the clip and shows the thumbnails around the stop position; a recording ends, and
    // the recorded clip plays from its first frame.
    virtual void Stop(Sender sender = Sender::Other);
    // The engine ended the recording itself (text: why). The status window closes at once; then,
    // from the event loop, the subtitler is told why and the take opens as after Stop.
    void RecordingStopped(const QString &text);
    // Live input from the capture device on a new handler.
    virtual void LiveInput();
    // Record and live input without a capture device: says so.
    void SayNoCaptureDevice();
    // A thumbnail (0..11) or the mode panel (-1) was clicked: cues from its frame, the clip on it.
    virtual void ThumbnailClick(int thumbnail);
    // The clip is on show: the tool bar's clip length follows.
    void ClipShown() { emit clipShown(); }

    // Video has been played since video cache mode was switched on.
    bool VideoPlayed() const;
    // Modes > Video cache mode was switched: the played flag starts afresh.
    void CacheModeSwitched();

    // In video cache mode the keypad drives the video: the editor and the cue boxes type none of
    // its digits.
    void KeypadDrivesVideo(bool on);

    // The twelve thumbnails on parent, made once; each click runs ThumbnailClick.
    void MakeThumbnails(QWidget *parent);
    const QList<QLabel *> &Thumbnails() const { return m_thumbnails; }
    // Hides the thumbnails and shows the preview boxes again (before the video moves).
    void UpdateVideoAndPreviewControls();
    // True while a thumbnail click reloads the subtitle: the clip must not follow it.
    bool FollowSuppressed() const { return m_followSuppressed; }

    // Test seam: the keys held at a thumbnail click.
    std::function<Qt::KeyboardModifiers()> KeyModifiers = [] {
        return QGuiApplication::keyboardModifiers();
    };

signals:
    // A recording ended (stopped, or gone in the engine): its status window closes and the main
    // timer runs again.
    void recordingEnded();
    // The recorded clip is open and plays: its length is shown at once.
    void recordingOpened();
    void clipShown();
    // The thumbnails are about to be placed: the window lays itself out.
    void relayoutWanted();

private:
    IVideoHandler *handler() const;
    // Guard V: video cache mode, no recording and a handler; the handler or null.
    IVideoHandler *guardV() const;
    void focusEditor();
    void endRecording();
    // The take just recorded plays from its first frame, its time codes offered for adjusting.
    void openTake(IVideoHandler &v);
    void showThumbnails(IVideoHandler &v, int64_t p);
    void setCuesFromFrame(int32_t frame);
    bool upperOff() const;
    bool lowerOff() const;

    TransportContext m_c;
    QList<QLabel *> m_thumbnails;
    bool m_played = false;
    bool m_followSuppressed = false;
};

} // namespace Mq::App
