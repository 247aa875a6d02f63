// SPDX-License-Identifier: GPL-3.0-or-later
// Display mode (live cueing) without widgets: on every tick the search finds the subtitle whose
// cues enclose the running time and shows it through the view; the grabs store cues at once with
// the reaction time taken off, snapped to a scene change while a clip plays, and the minimum
// interval kept to the neighbour.
//
// The engine keeps references to the document holder, the running time, the video-handler holder,
// the preferences, the view and the "Clip playback" mode flag; all must outlive it. Settings are
// read at each grab. Cue arithmetic is in whole frames at the current frame rate. Main thread only.
#pragma once

#include <cstdint>

namespace Mq::App {

class DocumentHolder;
class IRunningTime;
class Preferences;
class VideoHandlerHolder;

// What display mode shows for the running time; the values the window has always used.
enum class DisplayState {
    Undecided = -1, // nothing decided yet: the next step reloads
    Inside = 1,     // inside the subtitle's cues
    AfterOut = 2,   // after its out cue, before the next in cue (or after the last subtitle)
    BeforeFirst = 3,
    NoInCue = 4,  // at a subtitle without in cue
    NoOutCue = 5, // at a subtitle with an in cue and no out cue
};

// What display mode shows; the main window implements it over the editor and its boxes.
class IDisplayModeView
{
public:
    virtual ~IDisplayModeView() = default;
    // The subtitle in the editor, its cue boxes and previews, its number in the window text
    // colour (HentTekst and HentPreviewTekst).
    virtual void ShowSubtitle(int index) = 0;
    // Only the editor and cue boxes reloaded (HentTekst).
    virtual void LoadSubtitle(int index) = 0;
    // Between subtitles: the editor and the in and out boxes empty, number in grey, the upper
    // previews from subtitle above (-1: none) and the lower ones from above + 1.
    virtual void ShowGap(int number, int above) = 0;
    // Character counter and duration box of the subtitle on show.
    virtual void UpdateCounters() = 0;
    // The checked Format mode (1 left, 2 centred, 3 right) and the editor's text type, for a
    // subtitle the grabs append.
    virtual int FormatMode() const = 0;
    virtual bool TeletextEditor() const = 0;
};

class DisplayModeEngine final
{
public:
    DisplayModeEngine(DocumentHolder &document, IRunningTime &runningTime,
                      VideoHandlerHolder &video, const Preferences &preferences,
                      IDisplayModeView &view, const bool &clipPlayback);

    // Undecided and no subtitle decided: the next step reloads.
    void Reset();
    // DisplayModeRun's search and counters (the pointer lock is the window's).
    void Run();
    // Decides for the running time t over subtitles from..to (to may be one past the last);
    // true when a rule decided. Shows the result when (state, index) changed.
    bool FindDisplayedSubtitle(int from, int to, int32_t t);

    void GrabInCue();
    void GrabOutCue();
    void GrabOutAndNextInCue();
    void OverrideGrabInCue();
    void OverrideGrabOutCue();
    void OverrideGrabOutAndInCue();

    int32_t AdjustRunningTimeForSceneChange(int32_t time) const;
    // The previous out cue pulled back so the gap to subtitle index's in cue is at least the
    // minimum interval; no undo step of its own.
    void DisplayMode_CorrectMinimumInterval(int index);
    // An in cue less than five frames above the minimum interval is put on it exactly.
    void PushNextInCue(int index);

    Mq::App::DisplayState DisplayState() const { return m_state; }
    // The mouse's override in-cue grab marks the subtitle as on show.
    void SetDisplayState(Mq::App::DisplayState state) { m_state = state; }
    int DisplayIndex() const { return m_index; }
    int32_t GrabTime() const { return m_grabTime; }
    bool OverrideHeld() const { return m_overrideHeld; }
    void SetOverrideHeld(bool on) { m_overrideHeld = on; }

private:
    // GetDisplayModeGlobalVars; false when there is no running time (no grab then).
    bool readGlobals();
    int32_t minimumIntervalFrames() const;
    int32_t outGrabTime() const;
    void appendFormatted();
    // An in-cue grab after the last subtitle: a new subtitle with that in cue, one undo action.
    void appendWithInCue();
    // The out cue of subtitle index - 1 moved back to keep the minimum interval before the in cue
    // in; -1 when it need not move.
    int32_t previousOutGivingWay(int index, int32_t in) const;
    // The grab time, snapped to a scene change when the clip plays, becomes subtitle index's in
    // cue, and the subtitle before gives way to the minimum interval.
    void setGrabbedInCue(int index);
    // The grab time, snapped likewise, becomes subtitle index's out cue and the in cue of the one
    // after it, when there is one, which then keeps the minimum interval.
    void setGrabbedOutAndNextInCue(int index);
    void show(Mq::App::DisplayState state, int index);

    DocumentHolder &m_document;
    IRunningTime &m_runningTime;
    VideoHandlerHolder &m_video;
    const Preferences &m_prefs;
    IDisplayModeView &m_view;
    const bool &m_clipPlayback;
    Mq::App::DisplayState m_state = Mq::App::DisplayState::Undecided;
    int m_index = -1;
    int32_t m_inCue = -1;
    int32_t m_outCue = -1;
    int32_t m_grabTime = -1;
    bool m_overrideHeld = false;
};

} // namespace Mq::App
