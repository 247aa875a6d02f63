// SPDX-License-Identifier: GPL-3.0-or-later
#include "cuecommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../session.h"
#include "../stage.h"
#include "../windowshell.h"
#include "formatids.h"
#include "videotransport.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <app/timing/cuerules.h>
#include <app/timing/displaymode.h>
#include <app/timing/keyrouter.h>
#include <app/timing/runningtime.h>
#include <core/memmanager.h>
#include <core/timecode.h>
#include <core/widgets/progressframe.h>
#include <core/widgets/tcedit.h>

#include <QAction>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>

namespace Mq::App {

CueCommands::CueCommands(const CueContext &context, IRunningTime &runningTime,
                         DisplayModeEngine &engine)
    : m_c(context), m_running(runningTime), m_engine(engine)
{
    // Each of the four boxes gets this object as event filter, so eventFilter sees their focus
    // changes and key presses; box 0 is the previous subtitle's out cue, 1 the in cue, 2 the out
    // cue and 3 the next subtitle's in cue.
    for (int i = 0; i < 4; ++i)
        box(i)->installEventFilter(this);
    // Only the in and out boxes react to text changes, because only they feed the duration box and
    // seek the video.
    for (int i : {1, 2}) {
        connect(box(i), &QLineEdit::textChanged, this, [this, i] { boxChanged(i); });
    }
    // An out-of-range position is replaced by its clamped value and the lambda returns; setValue
    // then calls it again with the clamped value, which passes and relayouts, so the window is
    // laid out once.
    connect(m_c.stage.leftIndent(), &QSlider::valueChanged, this, [this](int position) {
        const int clamped = ClampLeftIndentPosition(position);
        if (clamped != position) {
            m_c.stage.leftIndent()->setValue(clamped);
            return;
        }
        m_c.shell.Relayout();
    });
    // Same as the left indent: the clamped value comes back through this lambda, which then
    // relayouts.
    connect(m_c.stage.rightIndent(), &QSlider::valueChanged, this, [this](int position) {
        const int clamped = ClampRightIndentPosition(position);
        if (clamped != position) {
            m_c.stage.rightIndent()->setValue(clamped);
            return;
        }
        m_c.shell.Relayout();
    });
}

std::span<const CommandDef> CueCommands::Definitions()
{
    // Static storage keeps the returned span valid after the call; the two Select box commands
    // have definitions here but no Click method.
    static constexpr CommandDef commands[] = {
        {Cmd::FormatDeleteCurrentCues, "&Delete current cues"},
        {Cmd::FormatCaptureincue1, "Capture in cue"},
        {Cmd::FormatCaptureoutcue1, "Capture out cue"},
        {Cmd::FormatCaptureOutIncue, "Capture out and in cue"},
        {Cmd::FormatOverrideCaptureInCue, "Override in cue capture"},
        {Cmd::FormatOverrideCaptureOutCue, "Override out cue capture"},
        {Cmd::FormatOverrideCaptureOutInCue, "Override out and in cue capture"},
        {Cmd::FormatFitOutToInCue, "Fit previous out cue to in cue"},
        {Cmd::FormatFitNextInToOutCue, "Fit next in cue to out cue"},
        {Cmd::Textindent, "Text &indent", nullptr, nullptr, Checkable},
        {Cmd::EditSelectInCueBox, "Select in cue box"},
        {Cmd::EditSelectOutCueBox, "Select out cue box"},
    };
    return commands;
}

void CueCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    // Member pointers to the Click methods; the Select box commands are bound separately below.
    const std::pair<CommandId, void (CueCommands::*)()> items[] = {
        {Cmd::FormatDeleteCurrentCues, &CueCommands::FormatDeleteCurrentCuesClick},
        {Cmd::FormatCaptureincue1, &CueCommands::FormatCaptureincue1Click},
        {Cmd::FormatCaptureoutcue1, &CueCommands::FormatCaptureoutcue1Click},
        {Cmd::FormatCaptureOutIncue, &CueCommands::FormatCaptureOutIncueClick},
        {Cmd::FormatOverrideCaptureInCue, &CueCommands::FormatOverrideCaptureInCueClick},
        {Cmd::FormatOverrideCaptureOutCue, &CueCommands::FormatOverrideCaptureOutCueClick},
        {Cmd::FormatOverrideCaptureOutInCue, &CueCommands::FormatOverrideCaptureOutInCueClick},
        {Cmd::FormatFitOutToInCue, &CueCommands::FormatFitOutToInCueClick},
        {Cmd::FormatFitNextInToOutCue, &CueCommands::FormatFitNextInToOutCueClick},
        {Cmd::Textindent, &CueCommands::TextindentClick},
    };
    // The member pointer is copied into each lambda, so every binding keeps its own handler after
    // the array is gone.
    for (const auto &[name, handler] : items)
        commands.bind(name, context, [this, handler = handler] { (this->*handler)(); });
    // Selecting a box only moves the focus; the focus-in default of enterBox then applies as for
    // any other focus change.
    commands.bind(Cmd::EditSelectInCueBox, context, [this] { box(1)->setFocus(); });
    commands.bind(Cmd::EditSelectOutCueBox, context, [this] { box(2)->setFocus(); });
}

Core::Widgets::TTCEdit *CueCommands::box(int index) const
{
    return m_c.stage.cueBoxes()[size_t(index)];
}

int CueCommands::current() const
{
    // The current subtitle's index in the open document; it can be outside the document, which the
    // callers that index it check first.
    return m_c.document.current().GetCurrent();
}

int32_t CueCommands::runningTimeOrSay()
{
    const int32_t t = m_running.GetRunningTime();
    // A negative time means there is none; the status text says so and the callers leave the boxes
    // untouched.
    if (t < 0)
        m_c.shell.ShowStatus(QStringLiteral("No running time: no video and no time-code reader"));
    return t;
}

void CueCommands::setBox(int index, int32_t ms)
{
    // Through the text, as typing would: the box then reads back a whole frame.
    box(index)->SetText(Core::MilisecToString(ms));
}

void CueCommands::FormatDeleteCurrentCuesClick()
{
    // Edit mode only; the cleared boxes are then passed, with the current index, to the bridge's
    // GemTekst.
    if (m_c.modes.DisplayMode)
        return;
    box(1)->Clear();
    box(2)->Clear();
    m_c.bridge.GemTekst(current());
}

void CueCommands::FormatCaptureincue1Click()
{
    // Display mode hands over to the engine's live grab; edit mode writes the running time into
    // the in box.
    if (m_c.modes.DisplayMode) {
        m_engine.GrabInCue();
        return;
    }
    const int32_t t = runningTimeOrSay();
    if (t >= 0)
        setBox(1, t);
}

void CueCommands::FormatCaptureoutcue1Click()
{
    if (m_c.modes.DisplayMode) {
        m_engine.GrabOutCue();
        return;
    }
    const int32_t t = runningTimeOrSay();
    if (t >= 0)
        setBox(2, t);
}

void CueCommands::AppendFormatted()
{
    Core::TMemManager &doc = m_c.document.current();
    Core::MQText text = Core::InitMQText();
    const CommandRegistry &c = m_c.commands;
    // Centered is tested first, so it wins when both Centered and Right are checked; with neither
    // checked the mode is 1.
    const uint8_t mode = c.action(Cmd::FormatModeCentered).isChecked() ? 2
                         : c.action(Cmd::FormatModeRight).isChecked()  ? 3
                                                                       : 1;
    // The one mode goes to every row of the new subtitle.
    text.Alignment.fill(mode);
    text.TextType =
        m_c.stage.editor()->Teletext() ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
    doc.Add(text);
    // A subtitle more is a change: Save writes it, so Exit asks about it and Undo takes it away.
    doc.PushUndo(text, doc.Count() - 1, Core::ukInsert);
}

void CueCommands::FormatCaptureOutIncueClick()
{
    if (m_c.modes.DisplayMode) {
        m_engine.GrabOutAndNextInCue();
        return;
    }
    // Edit mode: the out cue of the current subtitle and the in cue of the next one, both from one
    // running time.
    const int32_t t = runningTimeOrSay();
    if (t < 0)
        return;
    Core::TMemManager &doc = m_c.document.current();
    const int index = current();
    if (index < 0 || index >= doc.Count())
        return;
    // The out box is written first and read back, so the document gets the whole-frame value, not
    // the raw time.
    setBox(2, t);
    doc.SetTime(index, box(2)->GetMilisecs(), 0);
    // On the last subtitle a new one is appended, so index + 1 exists for the next-in write.
    if (index == doc.Count() - 1)
        AppendFormatted();
    // A negative minimum interval counts as 0; for example out 10000 ms and minimum 0 hands
    // FitNextIn 10000 and 0.
    const int32_t minimum = std::max(0, m_c.preferences.MinimumIntervalMs());
    // When FitNextIn has no value, -1 goes to the box.
    setBox(3, FitNextIn(box(2)->GetMilisecs(), minimum).value_or(-1));
    doc.SetTime(index + 1, box(3)->GetMilisecs(), 1);
    m_c.bridge.GemTekst(index);
}

void CueCommands::FormatOverrideCaptureInCueClick()
{
    // The override captures do nothing in edit mode.
    if (m_c.modes.DisplayMode)
        m_engine.OverrideGrabInCue();
}

void CueCommands::FormatOverrideCaptureOutCueClick()
{
    if (m_c.modes.DisplayMode)
        m_engine.OverrideGrabOutCue();
}

void CueCommands::FormatOverrideCaptureOutInCueClick()
{
    if (m_c.modes.DisplayMode)
        m_engine.OverrideGrabOutAndInCue();
}

void CueCommands::FormatFitOutToInCueClick()
{
    const int index = current();
    // The first subtitle has no previous out cue, and -1 means no current subtitle.
    if (m_c.modes.DisplayMode || index <= 0)
        return;
    const auto fitted = FitPreviousOut(box(1)->GetMilisecs(), m_c.preferences.MinimumIntervalMs());
    if (!fitted)
        return;
    // The fitted value goes through the box and is read back, so the previous subtitle gets what
    // the box holds.
    box(0)->SetMilisecs(*fitted);
    m_c.document.current().SetTime(index - 1, box(0)->GetMilisecs(), 0);
    m_c.bridge.GemTekst(index);
}

void CueCommands::FormatFitNextInToOutCueClick()
{
    const int index = current();
    Core::TMemManager &doc = m_c.document.current();
    // Needs an existing next subtitle; unlike the capture of out and in cue, this never appends
    // one.
    if (m_c.modes.DisplayMode || index < 0 || index + 1 >= doc.Count())
        return;
    const auto fitted = FitNextIn(box(2)->GetMilisecs(), m_c.preferences.MinimumIntervalMs());
    if (!fitted)
        return;
    box(3)->SetMilisecs(*fitted);
    doc.SetTime(index + 1, box(3)->GetMilisecs(), 1);
    m_c.bridge.GemTekst(index);
}

bool CueCommands::CaptureKey(PhysicalKey physical)
{
    // In display mode false lets the key go on to its other handling.
    if (m_c.modes.DisplayMode)
        return false;
    // The preference can swap which physical key captures the in cue and which the out cue.
    switch (EditModeCapture(physical, m_c.preferences.cbSwitchInAndOutcueKeys)) {
    case CueCapture::InCue:
        FormatCaptureincue1Click();
        return true;
    case CueCapture::OutCue:
        FormatCaptureoutcue1Click();
        return true;
    case CueCapture::OutAndNextIn:
        FormatCaptureOutIncueClick();
        return true;
    case CueCapture::None:
        break;
    }
    return false;
}

bool CueCommands::eventFilter(QObject *watched, QEvent *event)
{
    const bool in = event->type() == QEvent::FocusIn;
    const bool out = event->type() == QEvent::FocusOut;
    // Focus changes are handled only in edit mode and while the editor is shown; key presses in
    // any box refresh the counter.
    if ((in || out) && !m_c.modes.DisplayMode && !m_c.stage.editor()->widget()->isHidden()) {
        for (int i = 0; i < 4; ++i) {
            if (watched != box(i))
                continue;
            // A focus-out caused by Tab is passed on as itself, which decides the Tab onward from
            // box 3.
            if (in)
                enterBox(i, static_cast<QFocusEvent *>(event)->reason());
            else
                leaveBox(i, static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason);
        }
    } else if (event->type() == QEvent::KeyPress) {
        UpdateCharacterCounter();
    }
    // Events are never consumed here; the box still gets them.
    return QObject::eventFilter(watched, event);
}

void CueCommands::enterBox(int index, Qt::FocusReason reason)
{
    const int32_t minimum = m_c.preferences.MinimumIntervalMs();
    // -1 is an empty box.
    auto empty = [this](int i) { return box(i)->GetMilisecs() == -1; };
    switch (index) {
    case 0:
        if (current() == 0) {
            // The first subtitle has no previous out cue: the box hands the keyboard back to the
            // editor, except to a Tab from the editor, which goes on to the in cue box (sent back,
            // it would leave every cue box out of the subtitler's reach).
            const bool onward = reason == Qt::TabFocusReason;
            QWidget *next = onward ? static_cast<QWidget *>(box(1)) : m_c.stage.editor()->widget();
            // Deferred to the event loop, so the focus moves after the current focus-in has
            // finished; the timer is tied to next and does not fire if that widget is gone.
            QTimer::singleShot(0, next, [next, onward] {
                next->setFocus(onward ? Qt::TabFocusReason : Qt::OtherFocusReason);
            });
        } else if (empty(0))
            box(0)->SetMilisecs(0);
        break;
    case 1:
        if (empty(1))
            box(1)->SetMilisecs(InBoxDefault(box(0)->GetMilisecs(), minimum));
        break;
    case 2:
        // A filled out box is kept as it is; an empty one first gets an in default when box 1 is
        // also empty, so OutBoxDefault always starts from an in time.
        if (!empty(2))
            break;
        if (empty(1))
            box(1)->SetMilisecs(InBoxDefault(box(0)->GetMilisecs(), minimum));
        box(2)->SetMilisecs(OutBoxDefault(box(1)->GetMilisecs()));
        break;
    default:
        // The next in cue default starts from the out box and the minimum interval.
        if (empty(3))
            box(3)->SetMilisecs(NextInBoxDefault(box(2)->GetMilisecs(), minimum));
        break;
    }
}

void CueCommands::leaveBox(int index, bool itself)
{
    Core::TMemManager &doc = m_c.document.current();
    const int cur = current();
    // With no valid current subtitle nothing is written.
    if (cur < 0 || cur >= doc.Count())
        return;
    // What leaving the box checks first, so an invalid time never reaches the document.
    box(index)->Validate();
    auto previousOut = [&] {
        // The first subtitle has no previous one to write to.
        if (cur > 0)
            doc.SetTime(cur - 1, box(0)->GetMilisecs(), 0);
    };
    auto nextIn = [&] {
        // On the last subtitle there is no next one to write to.
        if (cur + 1 < doc.Count())
            doc.SetTime(cur + 1, box(3)->GetMilisecs(), 1);
    };
    switch (index) {
    case 0:
        previousOut();
        break;
    case 1:
        // Leaving the in box also writes box 0, so the previous out cue reaches the document too.
        doc.SetTime(cur, box(1)->GetMilisecs(), 1);
        previousOut();
        break;
    case 2:
        doc.SetTime(cur, box(2)->GetMilisecs(), 0);
        nextIn();
        break;
    default:
        nextIn();
        // Only a Tab out of the next in box moves on: to the notes when visible, else to the
        // editor, deferred like the focus in enterBox.
        if (itself) {
            QWidget *next = m_c.notes && m_c.notes->isVisible() ? static_cast<QWidget *>(m_c.notes)
                                                                : m_c.stage.editor()->widget();
            QTimer::singleShot(0, next, qOverload<>(&QWidget::setFocus));
        }
        break;
    }
}

void CueCommands::boxChanged(int index)
{
    UpdateDurationBox();
    Core::Widgets::TTCEdit *b = box(index);
    IVideoHandler *video = m_c.video.get();
    // Only a box with focus seeks, so text set while another widget has focus moves no video; the
    // clip must have played, and an empty box (-1) is skipped.
    if (video && b->hasFocus() && m_c.transport.VideoPlayed() && !m_c.modes.DisplayMode) {
        const int32_t ms = b->GetMilisecs();
        if (ms >= 0)
            video->SeekToTimeCode(ms);
    }
}

void CueCommands::UpdateDurationBox()
{
    const int32_t in = box(1)->GetMilisecs();
    // While an override is held the end is the running time, so the duration follows the clip.
    int32_t end = m_engine.OverrideHeld() ? m_running.GetRunningTime() : box(2)->GetMilisecs();
    // In display mode an in cue with no out cue yet also measures up to the running time.
    if (in != -1 && end == -1 && m_c.modes.DisplayMode)
        end = m_running.GetRunningTime();
    m_c.stage.durationBox()->setText(DurationText(in, end));
}

void CueCommands::UpdateCharacterCounter()
{
    IEditorControl *editor = m_c.stage.editor();
    const QStringList lines = editor->Lines();
    // The counter text uses the lines and the caret's row.
    m_c.stage.characterCounter()->setText(CounterText(lines, editor->CaretXY().y()));
    ReadingSpeedInput in;
    in.lines = lines;
    in.readingSpeed = m_c.preferences.ReadingSpeed;
    in.in = box(1)->GetMilisecs();
    in.out = box(2)->GetMilisecs();
    in.runningTime = m_running.GetRunningTime();
    in.autoRecutMs = m_c.preferences.AutoRecutFramesMs();
    in.overrideHeld = m_engine.OverrideHeld();
    // The bar keeps its old value when ReadingBarValue gives none.
    if (const auto value = ReadingBarValue(in))
        m_c.stage.runningbar()->SetValue(*value);
}

void CueCommands::TextindentClick()
{
    QAction *item = &m_c.commands.action(Cmd::Textindent);
    const bool on = item->isChecked();
    m_c.stage.leftIndent()->setVisible(on);
    m_c.stage.rightIndent()->setVisible(on);
    // Hidden indent bars send the keyboard back to the editor; the window is laid out again either
    // way.
    if (!on)
        m_c.stage.editor()->widget()->setFocus();
    m_c.shell.Relayout();
}

} // namespace Mq::App
