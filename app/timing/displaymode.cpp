// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaymode.h"

#include "runningtime.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <core/memmanager.h>
#include <core/timecode.h>

#include <algorithm>

namespace Mq::App {

using Core::FramesToMs;
using Core::MsToFrames;

namespace {

// An unset preference box (-1) counts as no time at all, never as minus one frame.
int32_t framesOf(int32_t ms)
{
    return ms < 0 ? 0 : MsToFrames(ms);
}

} // namespace

// Only references are kept, so the document, clock, video holder, preferences and view must
// outlive the engine, and later changes to clipPlayback are seen on each grab.
DisplayModeEngine::DisplayModeEngine(DocumentHolder &document, IRunningTime &runningTime,
                                     VideoHandlerHolder &video, const Preferences &preferences,
                                     IDisplayModeView &view, const bool &clipPlayback)
    : m_document(document), m_runningTime(runningTime), m_video(video), m_prefs(preferences),
      m_view(view), m_clipPlayback(clipPlayback)
{}

// Index -1 and the Undecided state never equal a search result, so the next show() always reaches
// the view.
void DisplayModeEngine::Reset()
{
    m_state = DisplayState::Undecided;
    m_index = -1;
    m_overrideHeld = false;
}

void DisplayModeEngine::Run()
{
    const int32_t t = m_runningTime.GetRunningTime();
    // While the override is held there is no search, but the counters are still updated each tick.
    if (!m_overrideHeld) {
        const int count = m_document.current().Count();
        const int i = m_index;
        // The whole-document search runs to count, one past the last index, and the past-the-end
        // step always matches, so for a non-empty document it cannot miss.
        if (i < 0 || i >= count) {
            FindDisplayedSubtitle(0, count, t);
        } else if (!FindDisplayedSubtitle(std::max(i - 10, 0), std::min(i + 10, count - 1), t)) {
            FindDisplayedSubtitle(0, count, t);
        }
    }
    m_view.UpdateCounters();
}

bool DisplayModeEngine::FindDisplayedSubtitle(int from, int to, int32_t t)
{
    const Core::TMemManager &doc = m_document.current();
    const int count = doc.Count();
    if (count == 0 || from > to)
        return false;
    // The state changes but no view call is made and m_index is kept; returning true stops Run
    // from searching again.
    if (t == -1) {
        // No source: the display stays as it is.
        m_state = DisplayState::AfterOut;
        return true;
    }
    const Core::MQTexts &texts = doc.Texts();
    // The cases are tried in order for each n, and the first subtitle matching one wins. Example:
    // with cues [0,1600] and [2000,3600] and t = 1800, subtitle 0 is AfterOut, because 1600 < 1800
    // < 2000.
    for (int n = std::max(from, 0); n <= to; ++n) {
        const int32_t in = n < count ? texts[n].InCue : -1;
        const int32_t out = n < count ? texts[n].OutCue : -1;
        const int32_t nextIn = n + 1 < count ? texts[n + 1].InCue : -1;
        Mq::App::DisplayState state;
        // Both ends are inclusive: t equal to the out cue is still inside.
        if (out != -1 && in <= t && t <= out)
            state = DisplayState::Inside;
        else if (out != -1 && out < t && (t < nextIn || n == count - 1))
            state = DisplayState::AfterOut;
        else if (n == 0 && (in == -1 || in > t))
            state = DisplayState::BeforeFirst;
        else if (in == -1)
            state = DisplayState::NoInCue;
        else if (out == -1)
            state = DisplayState::NoOutCue;
        else
            continue;
        if (n >= count) {
            // Past the last subtitle (unordered cues): the gap after the last one, so an in-cue
            // grab appends instead of timing a subtitle that does not exist.
            show(DisplayState::AfterOut, count - 1);
        } else {
            show(state, n);
        }
        return true;
    }
    return false;
}

void DisplayModeEngine::show(Mq::App::DisplayState state, int index)
{
    // A tick that finds the same subtitle in the same state causes no view reload.
    if (state == m_state && index == m_index)
        return;
    m_state = state;
    m_index = index;
    m_document.current().SetCurrent(index);
    switch (state) {
    case DisplayState::Inside:
    case DisplayState::NoOutCue:
        m_view.ShowSubtitle(index);
        break;
    case DisplayState::AfterOut:
        // The gap between the subtitle just ended and the next one.
        m_view.ShowGap(index + 1, index);
        break;
    case DisplayState::Undecided:
    case DisplayState::BeforeFirst:
    case DisplayState::NoInCue:
        // The gap before this subtitle.
        m_view.ShowGap(index, index - 1);
        break;
    }
}

// Caches the current subtitle's cues and the grab time; fails without a valid current subtitle or
// without a running time.
bool DisplayModeEngine::readGlobals()
{
    const Core::TMemManager &doc = m_document.current();
    const int current = doc.GetCurrent();
    if (current < 0 || current >= doc.Count())
        return false;
    m_inCue = doc.At(current).InCue;
    m_outCue = doc.At(current).OutCue;
    const int32_t t = m_runningTime.GetRunningTime();
    if (t < 0)
        return false;
    // A reaction time longer than the time so far would give a time before zero.
    m_grabTime = std::max(0, FramesToMs(MsToFrames(t) - framesOf(m_prefs.AutoRecutFramesMs())));
    return true;
}

int32_t DisplayModeEngine::minimumIntervalFrames() const
{
    return framesOf(m_prefs.MinimumIntervalMs());
}

int32_t DisplayModeEngine::AdjustRunningTimeForSceneChange(int32_t time) const
{
    IVideoHandler *video = m_video.get();
    // Snapping happens only during clip playback with a video handler; a scene frame without a
    // time code (-1) keeps the original time.
    if (!m_clipPlayback || !video)
        return time;
    const int32_t frame = video->FindFrameOfTimeCode(time);
    const int32_t scene = video->FindSceneChangeNearDefault(frame);
    const int32_t snapped = video->GetTimeCodeOfFrame(scene);
    return snapped == -1 ? time : snapped;
}

int32_t DisplayModeEngine::outGrabTime() const
{
    const int32_t adjusted = AdjustRunningTimeForSceneChange(m_grabTime);
    // An unsnapped time is used as it stands.
    if (adjusted == m_grabTime)
        return m_grabTime;
    // End the minimum interval before the cut, so the next subtitle can start on it.
    return std::max(0, FramesToMs(MsToFrames(adjusted) - minimumIntervalFrames()));
}

// Returns the out cue the previous subtitle must take so that it ends the minimum interval before
// in, or -1 when the gap is already wide enough or a cue is missing. Example: previous out at
// frame 98, in at 100, interval 4: the gap of 2 is too short, so the out becomes frame 96.
int32_t DisplayModeEngine::previousOutGivingWay(int index, int32_t in) const
{
    const Core::TMemManager &doc = m_document.current();
    if (index <= 0 || index > doc.Count() || in == -1)
        return -1;
    const int32_t out = doc.At(index - 1).OutCue;
    if (out == -1)
        return -1;
    const int32_t m = minimumIntervalFrames();
    const int32_t c = MsToFrames(in);
    return c - MsToFrames(out) < m ? std::max(0, FramesToMs(c - m)) : -1;
}

void DisplayModeEngine::DisplayMode_CorrectMinimumInterval(int index)
{
    Core::TMemManager &doc = m_document.current();
    if (index <= 0 || index >= doc.Count())
        return;
    const int32_t out = previousOutGivingWay(index, doc.At(index).InCue);
    // Only the previous subtitle's out moves, never this in cue.
    if (out != -1)
        doc.InsertTime(index - 1, out, false, 0);
}

void DisplayModeEngine::PushNextInCue(int index)
{
    Core::TMemManager &doc = m_document.current();
    if (index <= 0 || index >= doc.Count())
        return;
    const int32_t out = doc.At(index - 1).OutCue;
    const int32_t in = doc.At(index).InCue;
    if (out == -1 || in == -1)
        return;
    const int32_t m = minimumIntervalFrames();
    const int32_t p = MsToFrames(out);
    // An in cue closer than the interval plus 5 frames to the previous out is set exactly one
    // interval after it: out at frame 100, interval 4, in at 107 (gap 7 < 9) becomes 104, which
    // can move the in cue earlier.
    if (MsToFrames(in) - p < m + 5)
        doc.SetTime(index, FramesToMs(p + m), 1);
}

void DisplayModeEngine::appendFormatted()
{
    Core::TMemManager &doc = m_document.current();
    Core::MQText text = Core::InitMQText();
    // Every alignment entry takes the view's format mode.
    text.Alignment.fill(uint8_t(m_view.FormatMode()));
    text.TextType = m_view.TeletextEditor() ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
    doc.Add(text);
    // A subtitle more is a change: Open and Exit ask about it, and Undo takes it away.
    doc.PushUndo(text, doc.Count() - 1, Core::ukInsert);
    doc.SetCurrent(doc.Count() - 1);
}

void DisplayModeEngine::appendWithInCue()
{
    Core::TMemManager &doc = m_document.current();
    // The undo count before the append marks where the joined steps begin.
    const int first = doc.UndoCount();
    appendFormatted();
    // This is read again because the new subtitle is now current; the grab time is recomputed from
    // the running time.
    readGlobals();
    const int index = doc.GetCurrent();
    // Every step after the append joins it: one Undo takes the whole grab back. The subtitle's
    // own step is recorded last, so Undo finds it current.
    auto join = [&doc, first](int before) {
        // A step is joined only when the SetTime added one and there is an earlier step since the
        // append to join it with.
        if (doc.UndoCount() > before && before > first)
            doc.JoinLastUndoSteps();
    };
    m_grabTime = AdjustRunningTimeForSceneChange(m_grabTime);
    // The previous subtitle's out gives way before the new in is set, so the in-cue step is
    // recorded last.
    const int32_t out = previousOutGivingWay(index, m_grabTime);
    if (out != -1) {
        const int before = doc.UndoCount();
        doc.SetTime(index - 1, out, 0);
        join(before);
    }
    const int before = doc.UndoCount();
    doc.SetTime(index, m_grabTime, 1);
    join(before);
    // Undecided makes the next search's show() notify the view again.
    m_state = DisplayState::Undecided;
    m_view.LoadSubtitle(index);
}

void DisplayModeEngine::setGrabbedInCue(int index)
{
    m_grabTime = AdjustRunningTimeForSceneChange(m_grabTime);
    m_document.current().SetTime(index, m_grabTime, 1);
    m_state = DisplayState::Undecided;
    // The in cue is set first, and then the previous out is pulled back to keep the minimum
    // interval.
    DisplayMode_CorrectMinimumInterval(index);
}

void DisplayModeEngine::setGrabbedOutAndNextInCue(int index)
{
    Core::TMemManager &doc = m_document.current();
    m_grabTime = AdjustRunningTimeForSceneChange(m_grabTime);
    // Out and next in get the same snapped grab time, not outGrabTime; the correction on the next
    // subtitle then pulls this out back by the interval.
    doc.SetTime(index, m_grabTime, 0);
    if (index + 1 < doc.Count()) {
        doc.SetTime(index + 1, m_grabTime, 1);
        DisplayMode_CorrectMinimumInterval(index + 1);
    }
}

void DisplayModeEngine::GrabInCue()
{
    if (!readGlobals())
        return;
    Core::TMemManager &doc = m_document.current();
    // In the gap after the last subtitle, grabbing an in cue appends a new subtitle.
    if (m_state == DisplayState::AfterOut && m_index == doc.Count() - 1) {
        appendWithInCue();
        return;
    }
    // A subtitle that already has an out cue keeps its in cue.
    if (m_outCue != -1)
        return;
    const int current = doc.GetCurrent();
    setGrabbedInCue(current);
    m_view.LoadSubtitle(current);
}

void DisplayModeEngine::GrabOutCue()
{
    // An out cue is grabbed only for a subtitle that has an in cue and no out cue yet.
    if (!readGlobals() || m_outCue != -1 || m_inCue == -1)
        return;
    m_grabTime = outGrabTime();
    Core::TMemManager &doc = m_document.current();
    doc.SetTime(doc.GetCurrent(), m_grabTime, 0);
}

void DisplayModeEngine::GrabOutAndNextInCue()
{
    if (!readGlobals() || m_outCue != -1 || m_inCue == -1)
        return;
    setGrabbedOutAndNextInCue(m_document.current().GetCurrent());
}

void DisplayModeEngine::OverrideGrabInCue()
{
    if (!readGlobals())
        return;
    Core::TMemManager &doc = m_document.current();
    // In the gap after a subtitle, the override times the next one; existing cues are overwritten
    // without checks.
    if (m_state == DisplayState::AfterOut && doc.GetCurrent() + 1 < doc.Count())
        doc.SetCurrent(doc.GetCurrent() + 1);
    const int current = doc.GetCurrent();
    setGrabbedInCue(current);
    PushNextInCue(current);
    m_view.ShowSubtitle(current);
}

void DisplayModeEngine::OverrideGrabOutCue()
{
    if (!readGlobals() || m_inCue == -1)
        return;
    Core::TMemManager &doc = m_document.current();
    const int current = doc.GetCurrent();
    m_grabTime = outGrabTime();
    doc.SetTime(current, m_grabTime, 0);
    // On the last subtitle the current index stays where it is and no gap is shown.
    if (current + 1 < doc.Count()) {
        doc.SetCurrent(current + 1);
        // The gap after the subtitle just ended, as the search shows it.
        m_view.ShowGap(current + 1, current);
        m_state = DisplayState::Undecided;
    }
}

void DisplayModeEngine::OverrideGrabOutAndInCue()
{
    if (!readGlobals())
        return;
    Core::TMemManager &doc = m_document.current();
    const int current = doc.GetCurrent();
    // Without a next subtitle, nothing is changed.
    if (current + 1 >= doc.Count())
        return;
    setGrabbedOutAndNextInCue(current);
    doc.SetCurrent(current + 1);
    m_view.ShowSubtitle(current + 1);
}

} // namespace Mq::App
