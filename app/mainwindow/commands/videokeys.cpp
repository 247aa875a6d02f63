// SPDX-License-Identifier: GPL-3.0-or-later
// The keypad transport of video cache mode: keypad 1 to 9 run video commands, some of them also
// switch display mode, and Page Up and Down in display mode move the clip with the subtitle.
#include "../editorbridge.h"
#include "../session.h"
#include "../stage.h"
#include "timingcommands.h"
#include "videocommands.h"

#include <app/startup/documentholder.h>
#include <core/memmanager.h>
#include <core/timecode.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>

namespace Mq::App {

namespace {

// The commands of keypad 1 to 9.
constexpr const char *KeypadCommands[10] = {
    nullptr,
    "VideoGotopreviousscenechange", // 1
    "VideoChangeSpeedBackward",     // 2
    "VideoGotoNextSceneChange",     // 3
    "VideoFastRewind",              // 4
    "VideoVideoPlay",               // 5
    "VideoFastForward",             // 6
    "VideoFramestepback1",          // 7
    "VideoChangeSpeedForward",      // 8
    "VideoFramestepforward1",       // 9
};

} // namespace

void VideoCommands::videoKeypadCommand(int digit)
{
    if (digit < 1 || digit > 9)
        return;
    if (QAction *a = m_c.commands.action(QString::fromLatin1(KeypadCommands[digit])))
        a->trigger();
}

bool VideoCommands::VideoKeyDown(QKeyEvent *event, PhysicalKey physical)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ShiftModifier || !handler() || !m_c.modes.VideoCacheMode)
        return false;
    const int digit = KeypadDigit(physical);
    const bool transport = digit >= 1 && digit <= 9;
    const bool altOnly = mods == Qt::AltModifier;
    auto switchingAllowed = [this] {
        IVideoHandler *v = handler();
        return v && !v->DisableDisplayModeActivation();
    };
    auto leave = [this] {
        if (m_c.modes.DisplayMode && LeaveDisplayMode)
            LeaveDisplayMode();
    };
    auto enter = [this] {
        if (!m_c.modes.DisplayMode && EnterDisplayMode)
            EnterDisplayMode();
    };
    if ((digit == 8 || digit == 2) && switchingAllowed())
        altOnly ? leave() : enter();
    if (transport)
        videoKeypadCommand(digit);
    const int key = event->key();
    if (!transport && physical == PhysicalKey::Other && m_c.modes.ClipPlayback &&
        m_c.modes.DisplayMode && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        Core::TMemManager &doc = m_c.document.current();
        const int current = doc.GetCurrent();
        const int target = key == Qt::Key_PageUp ? current - 1 : current + 1;
        if (target < 0 || target >= doc.Count())
            return true;
        doc.SetCurrent(target);
        m_c.bridge.HentTekst(target, false);
        m_c.bridge.HentPreviewTekst(target);
        const int32_t in = doc.GetTime(target, 1);
        const int32_t running = m_c.timing.Clock().GetRunningTime();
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
        QCoreApplication::processEvents();
        return true;
    }
    if (digit >= 4 && digit <= 9 && switchingAllowed()) {
        if (altOnly) {
            leave();
        } else if (digit == 5) {
            IVideoHandler *v = handler();
            const bool playing = v && v->PlayState() == 0;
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

bool VideoCommands::VideoKeyUp(QKeyEvent *event, PhysicalKey physical)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    IVideoHandler *v = handler();
    const int key = event->key();
    if (v && v->EnableStillImages() && physical == PhysicalKey::Other &&
        (key == Qt::Key_PageUp || key == Qt::Key_PageDown) && mods != Qt::ControlModifier &&
        !m_c.modes.DisplayMode && m_c.stage.editor()->widget()->hasFocus())
        VideoStopClick();
    const int digit = KeypadDigit(physical);
    return m_c.modes.VideoCacheMode && digit >= 1 && digit <= 9 &&
           mods != (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void VideoCommands::MovedToEnd()
{
    IVideoHandler *v = handler();
    if (!v || !m_c.modes.VideoCacheMode || !m_c.modes.ClipPlayback || !m_c.modes.DisplayMode)
        return;
    const Core::TMemManager &doc = m_c.document.current();
    const int current = doc.GetCurrent();
    if (current < 0 || current >= doc.Count())
        return;
    v->SeekToTimeCode(doc.GetTime(current, 1));
    v->Play();
}

} // namespace Mq::App
