// SPDX-License-Identifier: GPL-3.0-or-later
#include "videokeys.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../session.h"
#include "../stage.h"
#include "timingcommands.h"
#include "videoids.h"
#include "videotransport.h"

#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <core/memmanager.h>
#include <core/timecode.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace Mq::App {

namespace {

// The commands of keypad 1 to 9.
constexpr CommandId KeypadCommands[10] = {
    {nullptr},
    Cmd::VideoGotopreviousscenechange, // 1
    Cmd::VideoChangeSpeedBackward,     // 2
    Cmd::VideoGotoNextSceneChange,     // 3
    Cmd::VideoFastRewind,              // 4
    Cmd::VideoVideoPlay,               // 5
    Cmd::VideoFastForward,             // 6
    Cmd::VideoFramestepback1,          // 7
    Cmd::VideoChangeSpeedForward,      // 8
    Cmd::VideoFramestepforward1,       // 9
};

// The main window sees a key before the control that has the focus, as the window's key preview
// does: the keypad drives the video from a cue box, the notes or the overview as well. Keys of
// the editor go through the window's key commands, which call the same handlers, so the editor is
// left to them.
class WindowKeyPreview final : public QObject
{
public:
    // The filter is parented to the VideoKeys object, so it is deleted with it. QPointer fields
    // become null if the window, the editor or the pressed widget is destroyed first.
    WindowKeyPreview(VideoKeys &video, HeldKeys &held, QWidget *window, QWidget *editor)
        : QObject(&video), m_video(video), m_held(held), m_window(window), m_editor(editor)
    {}

    // Installed on the application, it sees every key event bound for any widget. It returns true
    // only when VideoKeyDown or VideoKeyUp swallows the key; false lets normal delivery continue.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Every other event type passes straight through.
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Non-widget receivers, widgets of other top-level windows and a destroyed window all pass
        // untouched.
        if (!widget || !m_window || widget == m_editor || widget->window() != m_window)
            return false;
        // Only at the first receiver: a key the control leaves travels on to its parents. A
        // release may come to the control that had the focus when the key went down (a video
        // command gives the editor the focus meanwhile).
        QWidget *focus = QApplication::focusWidget();
        // With no focus widget, the window itself counts as the first receiver. Example: with the
        // focus in a cue box, a press reaches the cue box first and then its parent frame; the
        // frame fails this test, so the key is handled once.
        const bool first = widget == (focus ? focus : m_window.data());
        auto *key = static_cast<QKeyEvent *>(event);
        const PhysicalKey physical =
            ClassifyKey(key->key(), key->modifiers(), key->nativeScanCode());
        if (type == QEvent::KeyPress) {
            if (!first)
                return false;
            // The press's receiver is remembered so the matching release is accepted there even
            // after the focus has moved.
            m_pressedAt = widget;
            // HeldKeys is told of every first-receiver press and release, whether or not VideoKeys
            // swallows it.
            m_held.Press(key->key(), physical);
            return m_video.VideoKeyDown(key, physical);
        }
        // A release is handled at the current first receiver or at the widget that took the press;
        // every other stop along the parent chain passes.
        if (!first && widget != m_pressedAt)
            return false;
        // Cleared so a later release is not matched against this widget.
        m_pressedAt = nullptr;
        m_held.Release(key->key(), physical);
        return m_video.VideoKeyUp(key, physical);
    }

private:
    VideoKeys &m_video;
    HeldKeys &m_held;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_pressedAt;
};

} // namespace

VideoKeys::VideoKeys(DocumentHolder &document, EditorBridge &bridge, Stage &stage,
                     CommandRegistry &commands, const ModeFlags &modes, VideoHandlerHolder &video,
                     TimingCommands &timing, VideoTransport &transport)
    : m_document(document), m_bridge(bridge), m_stage(stage), m_commands(commands), m_modes(modes),
      m_video(video), m_timing(timing), m_transport(transport)
{}

VideoKeys::~VideoKeys() = default;

IVideoHandler *VideoKeys::handler() const
{
    return m_video.get();
}

void VideoKeys::setDisplayMode(bool on)
{
    // DisplayMode_Activate is called for both directions, so it runs only when the flag differs
    // from on; asking for the current state does nothing.
    if (m_modes.DisplayMode != on)
        m_timing.DisplayMode_Activate();
}

void VideoKeys::PreviewWindowKeys(QWidget *window)
{
    // The editor widget is captured once, at install time.
    qApp->installEventFilter(
        new WindowKeyPreview(*this, m_timing.Held(), window, m_stage.editor()->widget()));
}

void VideoKeys::keypadCommand(int digit)
{
    // KeypadCommands has no command at index 0, so anything outside 1 to 9 returns before the
    // table is read.
    if (digit < 1 || digit > 9)
        return;
    m_commands.action(KeypadCommands[digit]).trigger();
}

bool VideoKeys::VideoKeyDown(QKeyEvent *event, PhysicalKey physical)
{
    // Without the keypad flag, a bare keypad key compares equal to no modifier and Alt+keypad to
    // AltModifier alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Returning false lets the key continue to the focused control.
    if (mods == Qt::ShiftModifier || !handler() || !m_modes.VideoCacheMode)
        return false;
    const int digit = KeypadDigit(physical);
    const bool transport = digit >= 1 && digit <= 9;
    const bool altOnly = mods == Qt::AltModifier;
    auto switchingAllowed = [this] {
        IVideoHandler *v = handler();
        return v && !v->DisableDisplayModeActivation();
    };
    auto leave = [this] { setDisplayMode(false); };
    auto enter = [this] { setDisplayMode(true); };
    // Keypad 8 and 2 set display mode before their command runs: Alt alone leaves it, anything
    // else enters it, when the handler allows switching.
    if ((digit == 8 || digit == 2) && switchingAllowed())
        altOnly ? leave() : enter();
    if (transport)
        keypadCommand(digit);
    const int key = event->key();
    if (!transport && physical == PhysicalKey::Other && m_modes.ClipPlayback &&
        m_modes.DisplayMode && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        Core::TMemManager &doc = m_document.current();
        const int current = doc.GetCurrent();
        const int target = key == Qt::Key_PageUp ? current - 1 : current + 1;
        // At the first or last subtitle the key is still swallowed but nothing moves. Example:
        // current 0 with Page Up gives target -1, which returns true.
        if (target < 0 || target >= doc.Count())
            return true;
        doc.SetCurrent(target);
        m_bridge.HentTekst(target, false);
        m_bridge.HentPreviewTekst(target);
        // The new subtitle's in cue is the position the clip is moved to below.
        const int32_t in = doc.GetTime(target, 1);
        const int32_t running = m_timing.Clock().GetRunningTime();
        IVideoHandler *v = handler();
        if (!v)
            return true;
        if (running > -1) {
            // From the picture on show to the subtitle's in cue, without pausing.
            const int32_t frames = Core::MilisecToFrames(in - running);
            if (frames > 0)
                v->StepForward(false, frames);
            else if (frames < 0)
                v->StepBackward(false, -frames);
        } else {
            v->SeekToTimeCode(in);
            v->Play();
        }
        // Pending events are handled so the new subtitle and picture show before the key returns.
        QCoreApplication::processEvents();
        return true;
    }
    if (digit >= 4 && digit <= 9 && switchingAllowed()) {
        if (altOnly) {
            leave();
        } else if (digit == 5) {
            IVideoHandler *v = handler();
            // This is read after keypad 5's command has run, so StateReady reflects the state the
            // play toggle left behind.
            const bool playing = v && v->PlayState() == Media::StateReady;
            if (playing)
                enter();
            else
                leave();
        } else {
            enter();
        }
    }
    // In video cache mode keypad 9 and 3 are transport keys, never Page Up or Down.
    return transport;
}

bool VideoKeys::VideoKeyUp(QKeyEvent *event, PhysicalKey physical)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    IVideoHandler *v = handler();
    const int key = event->key();
    // Stopping applies only with still images enabled, the editor focused, display mode off, and
    // the modifiers anything but Ctrl alone.
    if (v && v->EnableStillImages() && physical == PhysicalKey::Other &&
        (key == Qt::Key_PageUp || key == Qt::Key_PageDown) && mods != Qt::ControlModifier &&
        !m_modes.DisplayMode && m_stage.editor()->widget()->hasFocus())
        m_transport.Stop();
    const int digit = KeypadDigit(physical);
    // These releases are swallowed to match VideoKeyDown, which swallows the same digits in video
    // cache mode. Only Shift+Ctrl+Alt together lets one through.
    return m_modes.VideoCacheMode && digit >= 1 && digit <= 9 &&
           mods != (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void VideoKeys::MovedToEnd()
{
    IVideoHandler *v = handler();
    if (!v || !m_modes.VideoCacheMode || !m_modes.ClipPlayback || !m_modes.DisplayMode)
        return;
    const Core::TMemManager &doc = m_document.current();
    const int current = doc.GetCurrent();
    // In an empty document the current index is out of range, so no seek happens.
    if (current < 0 || current >= doc.Count())
        return;
    // This seeks to the current subtitle's in cue and plays, as Page Up and Down do when no
    // running time is known.
    v->SeekToTimeCode(doc.GetTime(current, 1));
    v->Play();
}

} // namespace Mq::App
