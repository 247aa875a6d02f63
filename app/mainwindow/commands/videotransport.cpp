// SPDX-License-Identifier: GPL-3.0-or-later
#include "videotransport.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../session.h"
#include "../stage.h"
#include "../subtitleeditor.h"
#include "filecommands.h"
#include "fileids.h"
#include "videocues.h"
#include "windowids.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <core/memmanager.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace Mq::App {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

constexpr int ThumbnailCount = 12;

// Runs a thumbnail's click.
class ClickFilter final : public QObject
{
public:
    ClickFilter(QObject *parent, std::function<void()> click)
        : QObject(parent), m_click(std::move(click))
    {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_click;
};

} // namespace

VideoTransport::VideoTransport(const TransportContext &context) : m_c(context) {}

VideoTransport::~VideoTransport() = default;

IVideoHandler *VideoTransport::handler() const
{
    return m_c.video.get();
}

IVideoHandler *VideoTransport::guardV() const
{
    if (!m_c.modes.VideoCacheMode || m_c.modes.Recording)
        return nullptr;
    return handler();
}

bool VideoTransport::VideoPlayed() const
{
    return m_played && m_c.modes.VideoCacheMode;
}

void VideoTransport::CacheModeSwitched()
{
    if (!m_c.modes.VideoCacheMode)
        m_played = false;
}

void VideoTransport::focusEditor()
{
    QWidget *editor = m_c.stage.editor()->widget();
    if (editor->isVisible())
        editor->setFocus(Qt::OtherFocusReason);
}

bool VideoTransport::upperOff() const
{
    return m_c.commands.action(Cmd::SetupUpperWindow).isChecked();
}

bool VideoTransport::lowerOff() const
{
    return m_c.commands.action(Cmd::SetupLowerWindow).isChecked();
}

void VideoTransport::SayNoCaptureDevice()
{
    m_c.prompts.message(
        Kind::Information,
        QStringLiteral("No capture device is in use, so there is nothing to record or show live. "
                       "Choose one in Setup > Video configuration."),
        Button::Ok);
}

void VideoTransport::KeypadDrivesVideo(bool on)
{
    static_cast<SubtitleEditor *>(m_c.stage.editor())->Model().SetAllowNumpad(!on);
    for (Core::Widgets::TTCEdit *box : m_c.stage.cueBoxes())
        box->SetAllowNumpad(!on);
}

void VideoTransport::MakeThumbnails(QWidget *parent)
{
    if (!m_thumbnails.isEmpty())
        return;
    for (int i = 0; i < ThumbnailCount; ++i) {
        auto *image = new QLabel(parent);
        image->setObjectName(QStringLiteral("Thumbnail%1").arg(i));
        image->hide();
        image->installEventFilter(new ClickFilter(image, [this, i] { ThumbnailClick(i); }));
        m_thumbnails << image;
    }
}

void VideoTransport::Play()
{
    if (IVideoHandler *v = handler()) {
        v->Play();
        m_played = true;
    }
}

void VideoTransport::PlayClick()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    const Media::EngineState state = v->PlayState();
    if (state == Media::StateReady) {
        Stop(Sender::PlayItem);
        return;
    }
    UpdateVideoAndPreviewControls();
    focusEditor();
    v->Play();
    m_played = true;
    if (state == Media::StatePreview || state == Media::StateNoGraph)
        emit clipShown();
}

void VideoTransport::Stop(Sender sender)
{
    IVideoHandler *v = handler();
    if (!m_c.modes.VideoCacheMode || !v)
        return;
    const Media::EngineState state = v->PlayState();
    if (!v->StopVideo()) {
        // A recording the engine no longer runs must not leave the editor without its timer
        // and its commands.
        if (m_c.modes.Recording && v->PlayState() != Media::StateRecording)
            endRecording();
        return;
    }
    int64_t p = v->GetCurrentPosition();
    const int64_t d = v->GetFrameDuration();
    if (state == Media::StateReady && d > 0) {
        // The subtitler's reaction time: the picture they meant came a little earlier.
        const int32_t recut = m_c.preferences.AutoRecutFramesMs();
        if (recut > 0)
            p = std::max<int64_t>(0, p - int64_t(Core::MsToFrames(recut)) * d);
    }
    focusEditor();
    // A recording the engine had to end itself (a failed write, a device gone) is over too.
    if (state == Media::StateRecording || m_c.modes.Recording) {
        endRecording();
        openTake(*v);
    } else {
        // The recording had ended in the engine already (a device or the disk gave out).
        if (m_c.modes.Recording)
            endRecording();
        if (v->EnableStillImages() && d > 0)
            showThumbnails(*v, p);
    }
    // The handler may have gone while the dialogs ran.
    v = handler();
    if (v && (sender == Sender::StopItem || sender == Sender::PlayItem))
        v->SetLastStopFrame(v->GetCurrentFrame());
}

void VideoTransport::openTake(IVideoHandler &v)
{
    // The recording now plays, and cues are taken from its time codes.
    m_c.modes.ClipPlayback = true;
    v.Play();
    v.SeekToFrame(0);
    emit recordingOpened();
    m_c.dialogs.ShowPostCaptureDialog();
    QCoreApplication::processEvents();
}

void VideoTransport::RecordingStopped(const QString &text)
{
    const bool recording = m_c.modes.Recording;
    if (recording)
        endRecording();
    // The engine is still inside its own call: what follows waits for the event loop.
    QMetaObject::invokeMethod(
        this,
        [this, text, recording] {
            m_c.prompts.message(Kind::Warning, text, Button::Ok);
            IVideoHandler *v = handler();
            if (recording && v && m_c.modes.VideoCacheMode)
                openTake(*v);
        },
        Qt::QueuedConnection);
}

void VideoTransport::endRecording()
{
    m_c.modes.Recording = false;
    emit recordingEnded();
}

void VideoTransport::showThumbnails(IVideoHandler &v, int64_t p)
{
    const QList<QLabel *> &thumbs = m_thumbnails;
    v.SetBusy(true);
    m_c.stage.setUpperBoxesVisible(false);
    m_c.stage.setLowerBoxesVisible(false);
    const int64_t d = v.GetFrameDuration();
    const int n = int(thumbs.size());
    const int h = (n - 1) / 2;
    const int64_t start = std::max(p - h * d, d);
    emit relayoutWanted();
    if (m_c.modes.FullScreen || n == 0) {
        for (QLabel *t : thumbs)
            t->hide();
    } else {
        // Frame numbers of the thumbnails: those before the stop frame, then those after it.
        QList<int32_t> tags;
        for (int i = 0; i <= h; ++i)
            tags << int32_t(start / d - 1 + i);
        for (int j = 1; h + j < n; ++j)
            tags << int32_t((p + j * d) / d);
        // One run of consecutive frames covers them all; each picture goes to the thumbnail
        // that carries its frame number (the stop frame itself stays on the video area).
        const int32_t first = tags.front();
        // Pictures at the size they are shown, so a large clip's frames are not kept whole.
        QSize size;
        for (const QLabel *t : thumbs)
            size = size.expandedTo(t->size());
        // Black to start with: the grab leaves the picture of a frame the clip lacks (a gap of a
        // variable-frame-rate clip) as it was lent, and a new image holds whatever memory held.
        QImage blank;
        if (!size.isEmpty()) {
            blank = QImage(size, QImage::Format_RGB32);
            blank.fill(Qt::black);
        }
        QList<QImage> images(tags.back() - first + 1, blank);
        const bool grabbed = v.GrabThumbnails(images, int64_t(first) * d);
        for (int i = 0; i < n; ++i) {
            QLabel *t = thumbs[i];
            const bool upper = i <= h;
            if ((upper && upperOff()) || (!upper && lowerOff())) {
                t->hide();
                continue;
            }
            t->setProperty("tag", tags[i]);
            const QImage &image = images[tags[i] - first];
            t->setScaledContents(true);
            t->setPixmap(grabbed && !image.isNull() ? QPixmap::fromImage(image) : QPixmap());
            t->show();
            t->raise();
        }
    }
    v.SeekToPosition(p);
    v.SetBusy(false);
}

void VideoTransport::LiveInput()
{
    IVideoHandler *v = guardV();
    if (!v)
        return;
    if (v->Busy()) {
        v->AbortCurrentOperation();
        return;
    }
    // Without a capture device a new handler would only drop the clip that is open.
    if (!v->HasCaptureDevice())
        return SayNoCaptureDevice();
    // The holder hands every new handler to the window, which gives it its surfaces. The old one
    // is never marked busy first: its tear-down would wait for the mark to clear.
    m_c.video.create();
    if (IVideoHandler *fresh = handler()) {
        // Live input has no clip to take cues from; the reader board gives them.
        m_c.modes.ClipPlayback = false;
        fresh->SetPreviewMode();
    }
}

void VideoTransport::UpdateVideoAndPreviewControls()
{
    if (m_c.modes.FullScreen || !m_c.stage.previewBoxes()[0]->widget()->isHidden())
        return;
    for (QLabel *t : m_thumbnails) {
        t->hide();
        t->update();
    }
    m_c.stage.setUpperBoxesVisible(!upperOff());
    m_c.stage.setLowerBoxesVisible(!lowerOff());
}

void VideoTransport::ThumbnailClick(int thumbnail)
{
    IVideoHandler *v = handler();
    if (!v)
        return;
    int32_t frame = 0;
    if (thumbnail < 0) {
        frame = v->GetCurrentFrame();
    } else if (thumbnail < m_thumbnails.size()) {
        bool ok = false;
        frame = m_thumbnails[thumbnail]->property("tag").toInt(&ok);
        if (!ok)
            return;
    } else {
        return;
    }
    if (!m_c.modes.DisplayMode) {
        m_c.files.StoreEditor();
        setCuesFromFrame(frame);
        Core::TMemManager &doc = m_c.document.current();
        const int current = doc.GetCurrent();
        if (current >= 0 && current < doc.Count()) {
            // The clip stays on the clicked frame: the reload must not seek to the in cue.
            m_followSuppressed = true;
            m_c.bridge.HentTekst(current, false);
            m_followSuppressed = false;
            m_c.bridge.HentPreviewTekst(current);
        }
    }
    v = handler();
    if (!v)
        return;
    v->SeekToFrame(frame);
    Stop();
}

void VideoTransport::setCuesFromFrame(int32_t frame)
{
    IVideoHandler *v = handler();
    const int32_t code = v ? v->GetTimeCodeOfFrame(frame) : -1;
    if (code == -1)
        return;
    const Qt::KeyboardModifiers mods = KeyModifiers();
    SetCuesFromFrame(m_c.document.current(), Core::MsToFrames(code),
                     mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                     m_c.preferences.MinimumIntervalMs());
}

} // namespace Mq::App
