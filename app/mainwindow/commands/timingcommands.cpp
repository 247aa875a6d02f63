// SPDX-License-Identifier: GPL-3.0-or-later
#include "timingcommands.h"

#include "../commandregistry.h"
#include "../editmodes.h"
#include "../editorbridge.h"
#include "../menustate.h"
#include "../stage.h"
#include "../subtitleeditor.h"
#include "cueids.h"
#include "formatids.h"
#include "videotransport.h"

#include <app/layout/layoutsettings.h>
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <core/memmanager.h>
#include <core/widgets/tcedit.h>
#include <editing/check/marrowquillcheck.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace Mq::App {

namespace {

// The IPointer used when the constructor is given none; it reads and moves the real mouse cursor
// in global coordinates.
class SystemPointer final : public IPointer
{
public:
    QPoint Position() const override { return QCursor::pos(); }
    void SetPosition(const QPoint &global) override { QCursor::setPos(global); }
};

// A colour as the settings store it: 0x00BBGGRR, or a negative system colour (button face).
QColor storedColour(int32_t value, const QPalette &palette)
{
    // Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    if (value < 0)
        return palette.color(QPalette::Button);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

// m_clock is built from the video and the ClipPlayback flag before the body runs. The engine is
// made afterwards because it takes the clock, and it has this object as its view. The timer is set
// to 40 ms but not started here; resume starts it.
TimingCommands::TimingCommands(const TimingContext &context, IPointer *pointer)
    : m_c(context), m_pointer(pointer), m_timer(new QTimer(this)),
      m_clock(context.video, context.modes.Flags().ClipPlayback)
{
    // Without a pointer from the caller, this object makes and owns a SystemPointer.
    if (!m_pointer) {
        m_ownPointer = std::make_unique<SystemPointer>();
        m_pointer = m_ownPointer.get();
    }
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, [this] { Timer1Timer(); });
    m_engine = std::make_unique<DisplayModeEngine>(
        m_c.document, m_clock, m_c.video, m_c.preferences, static_cast<IDisplayModeView &>(*this),
        m_c.modes.Flags().ClipPlayback);
    connect(m_c.stage.mouseLock(), &QCheckBox::clicked, this, [this] { MouseLockClick(); });
    // When the modes ask to leave display mode while it is on, toggling through
    // DisplayMode_Activate leaves it with menus, palette and editor restored.
    connect(&m_c.modes, &EditModes::leaveRequested, this, [this](WindowMode mode) {
        if (mode == WindowMode::Display && m_c.modes.IsOn(WindowMode::Display))
            DisplayMode_Activate();
    });
}

TimingCommands::~TimingCommands() = default;

std::span<const CommandDef> TimingCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::EditModesDisplayMode, "&Display mode", nullptr, nullptr, Checkable},
        {Cmd::DisplayModeButton,
         "Display",
         nullptr,
         "Display mode",
         Checkable,
         {"video-display", "\xe2\x96\xb6", 0x202020}},
    };
    return commands;
}

void TimingCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    commands.bind(Cmd::EditModesDisplayMode, context, [this] { EditModesDisplayModeClick(); });
    commands.bind(Cmd::DisplayModeButton, context, [this] { EditModesDisplayModeClick(); });
}

// Stopping the timer halts the clock, the held-key check and display-mode cueing alike.
void TimingCommands::suspend()
{
    m_timer->stop();
}

void TimingCommands::resume()
{
    m_timer->start();
}

// On each tick the clock, given the Recording flag, reports whether anything moved. Only then is
// the running-time box (the fifth cue box) rewritten, and only when its text differs.
void TimingCommands::Timer1Timer()
{
    if (!m_clock.Tick(m_c.modes.Flags().Recording))
        return;
    Core::Widgets::TTCEdit *runningBox = m_c.stage.cueBoxes()[4];
    if (runningBox->text() != m_clock.Text())
        runningBox->SetText(m_clock.Text());
    IVideoHandler *video = m_c.video.get();
    // With still images on, a video key that is no longer held stops the transport once the video
    // is not busy. HeldVideoKey is cleared so the stop happens only once.
    if (video && video->EnableStillImages() && HeldVideoKey != 0 && !video->Busy() &&
        !m_held.VideoKeyStillHeld(HeldVideoKey)) {
        HeldVideoKey = 0;
        m_c.transport.Stop();
    }
    // Display-mode cueing runs on the same 40 ms tick.
    if (m_c.modes.Flags().DisplayMode)
        DisplayModeRun();
}

bool TimingCommands::lockChecked() const
{
    return m_c.stage.mouseLock()->isChecked();
}

// With the lock on, the pointer is put back only when it has moved on both axes; a move along one
// axis alone is left where it is.
void TimingCommands::DisplayModeRun()
{
    if (lockChecked()) {
        const QPoint p = m_pointer->Position();
        if (p.x() != m_mouseLockPoint.x() && p.y() != m_mouseLockPoint.y())
            m_pointer->SetPosition(m_mouseLockPoint);
    }
    m_engine->Run();
}

void TimingCommands::EditModesDisplayModeClick()
{
    // The word processor's text comes back into the subtitles before display mode shows them.
    if (!m_c.modes.Leave(WindowMode::WordEdit))
        return;
    DisplayMode_Activate();
}

// Toggles the mode: when it is on, leave runs, otherwise enter runs. The editor gets focus before
// and after, and any held override is cleared first.
void TimingCommands::DisplayMode_Activate()
{
    m_c.stage.editor()->widget()->setFocus();
    m_engine->SetOverrideHeld(false);
    if (m_c.modes.Flags().DisplayMode)
        leave();
    else
        enter();
    m_c.stage.editor()->widget()->setFocus();
}

// Records an action's state only the first time it is changed, so later calls keep the state from
// before display mode for restoreMenus.
void TimingCommands::setEnabledRemembered(QAction *action, bool on)
{
    if (!action)
        return;
    if (!m_savedEnabled.contains(action))
        m_savedEnabled.insert(action, action->isEnabled());
    action->setEnabled(on);
}

// Turns off each menu group not kept for display mode. For partly kept groups it turns the group
// on and only the listed items in its menu. It turns off the listed single items and keeps only
// the kept toolbar buttons on, skipping separators and buttons that carry menus.
void TimingCommands::restrictMenus()
{
    CommandRegistry &c = m_c.commands;
    const ModeRestriction &kept = EditModes::Restriction(WindowMode::Display);
    // An action matches an id by its object name.
    const auto named = [](const QList<CommandId> &ids, const QAction *item) {
        return std::any_of(ids.begin(), ids.end(),
                           [item](CommandId id) { return id.Names(item->objectName()); });
    };
    for (CommandId group : FixedGroupList) {
        if (!named(kept.groups, &c.action(group)))
            setEnabledRemembered(&c.action(group), false);
    }
    auto keepOnly = [&](CommandId group, const QList<CommandId> &keep) {
        QAction *g = &c.action(group);
        if (!g->menu())
            return;
        setEnabledRemembered(g, true);
        for (QAction *item : g->menu()->actions()) {
            if (!item->isSeparator())
                setEnabledRemembered(item, named(keep, item));
        }
    };
    for (const auto &[group, items] : kept.partly)
        keepOnly(group, items);
    for (CommandId item : kept.items)
        setEnabledRemembered(&c.action(item), false);
    for (QAction *a : c.toolBar()->actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        setEnabledRemembered(a, named(kept.buttons, a));
    }
}

void TimingCommands::restoreMenus()
{
    // Back to how each item was, so items that were off for reasons of their own stay off.
    for (auto it = m_savedEnabled.cbegin(); it != m_savedEnabled.cend(); ++it)
        it.key()->setEnabled(it.value());
    m_savedEnabled.clear();
}

// Entering saves both palettes even in full screen, where the colour stays unchanged, so leaving
// outside full screen always has palettes to restore.
void TimingCommands::setWindowColour(bool displayMode)
{
    QWidget *area = &m_c.stage;
    QFrame *panel = m_c.stage.modePanel();
    if (displayMode) {
        m_savedPalette = area->palette();
        m_savedPanelPalette = panel->palette();
        if (m_c.modes.Flags().FullScreen)
            return;
        // The colour comes from the layout settings; a negative value takes the palette's button
        // colour.
        const QColor colour = storedColour(m_c.layout.DisplayModeColor, area->palette());
        for (QWidget *w : {area, static_cast<QWidget *>(panel)}) {
            QPalette pal = w->palette();
            // Example: a colour of lightness 200 gets black captions, one of lightness 60 white
            // ones.
            pal.setColor(QPalette::Window, colour);
            // The captions stay readable whatever colour the subtitler chose.
            pal.setColor(QPalette::WindowText, colour.lightness() > 127 ? Qt::black : Qt::white);
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        }
    } else if (!m_c.modes.Flags().FullScreen) {
        area->setPalette(m_savedPalette);
        panel->setPalette(m_savedPanelPalette);
    }
    // The mode caption shows "Display" or "Edit".
    m_c.stage.modeCaption()->setText(displayMode ? QStringLiteral("Display")
                                                 : QStringLiteral("Edit"));
}

// Saves the current subtitle and caret, and restricts the menus before the Display flag goes on.
// The open subtitle is written back with GemTekst before the engine is reset.
void TimingCommands::enter()
{
    Core::TMemManager &doc = m_c.document.current();
    m_savedCurrent = doc.GetCurrent();
    m_c.bridge.GetEditPos(m_savedCaretLine, m_savedCaretColumn);
    restrictMenus();
    m_c.modes.Set(WindowMode::Display, true);
    if (m_savedCurrent >= 0 && m_savedCurrent < doc.Count())
        m_c.bridge.GemTekst(m_savedCurrent);
    m_engine->Reset();
    setWindowColour(true);
    // F1 in the window explains live cueing while it is on; the areas' own topics stay.
    Platform::Help::setTopic(&m_c.stage, Platform::Help::TopicDisplayMode);
    const auto boxes = m_c.stage.cueBoxes();
    // Only the first four cue boxes become read-only; the fifth holds the running time, which the
    // timer writes.
    for (int i = 0; i < 4; ++i)
        boxes[size_t(i)]->setReadOnly(true);
    auto *editor = static_cast<SubtitleEditor *>(m_c.stage.editor());
    // In display mode the editor is read-only, shows italics and hides tags; leave turns all three
    // back.
    editor->SetOption(Editing::Control::eoReadOnly, true);
    editor->SetOption(Editing::Control::eoItalic, true);
    editor->SetOption(Editing::Control::eoTags, false);
    m_c.bridge.SetDisplayMode(true);
    m_c.stage.mouseLock()->show();
    // Event filters on the stage and its children catch mouse presses for the lock.
    watchPresses(true);
}

void TimingCommands::leave()
{
    // Menus come back first. Then, with StopAtNextText set and the engine in AfterOut, the next
    // subtitle, if there is one, becomes current.
    restoreMenus();
    Core::TMemManager &doc = m_c.document.current();
    if (m_c.preferences.StopAtNextText && m_engine->DisplayState() == DisplayState::AfterOut &&
        doc.GetCurrent() + 1 < doc.Count())
        doc.SetCurrent(doc.GetCurrent() + 1);
    const int current = doc.GetCurrent();
    setWindowColour(false);
    // Clears the stage's helpContext property.
    m_c.stage.setProperty("helpContext", QVariant());
    setNumber(current, false);
    watchPresses(false);
    // The lock is unchecked as well as hidden, so it starts off the next time display mode is
    // entered.
    m_c.stage.mouseLock()->setChecked(false);
    m_c.stage.mouseLock()->hide();
    auto *editor = static_cast<SubtitleEditor *>(m_c.stage.editor());
    editor->SetOption(Editing::Control::eoReadOnly, false);
    editor->SetOption(Editing::Control::eoItalic, false);
    editor->SetOption(Editing::Control::eoTags, true);
    const auto boxes = m_c.stage.cueBoxes();
    for (int i = 0; i < 4; ++i)
        boxes[size_t(i)]->setReadOnly(false);
    // Loaded while still in display mode: the clip stays where the subtitler left it, so the
    // duration box keeps the time an open subtitle has been on screen (a seek back to its in cue
    // would make that 00:00).
    if (current >= 0 && current < doc.Count()) {
        m_c.bridge.HentTekst(current, true);
        m_c.bridge.HentPreviewTekst(current);
    }
    m_c.bridge.SetDisplayMode(false);
    const QStringList lines = m_c.stage.editor()->Lines();
    const int line = m_savedCaretLine;
    if (line <= 0 || line >= lines.size() || current != m_savedCurrent ||
        lines[line].size() < m_savedCaretColumn)
        m_c.bridge.SetEditPos(11, 0);
    else
        m_c.bridge.SetEditPos(line, m_savedCaretColumn);
    m_c.bridge.DisplayCursor();
    // Off before the message box: the timer goes on ticking while it is open and must not move
    // away from the subtitle it names.
    m_c.modes.Set(WindowMode::Display, false);
    // The grabs recorded undo steps while the buttons were held off: Undo and Redo are offered
    // as the document has them now, not as they were when display mode began.
    emit undoStateDue();
    // With InstantOverlap set, the document is checked from subtitle 0 with default settings. The
    // first inconsistent subtitle is made current and loaded, and the check's message is shown.
    if (m_c.preferences.InstantOverlap) {
        Editing::Check::TMarrowquillCheck check(
            [this]() -> const Core::TMemManager & { return m_c.document.current(); },
            [] { return Editing::Check::CheckSettings{}; });
        const int bad = check.FindInconsistentCues(0);
        if (bad >= 0 && bad < doc.Count()) {
            doc.SetCurrent(bad);
            m_c.bridge.HentTekst(bad, true);
            m_c.bridge.HentPreviewTekst(bad);
            m_c.prompts.showMessage(check.Message);
        }
    }
}

// Filters are added to, or removed from, the children found at the time of each call, plus the
// stage itself.
void TimingCommands::watchPresses(bool on)
{
    QList<QWidget *> widgets = m_c.stage.findChildren<QWidget *>();
    widgets << &m_c.stage;
    for (QWidget *w : widgets) {
        if (on)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
    }
}

// While display mode and the lock are on, a press anywhere on the stage except the lock box goes
// to FormMouseDown, and its true return stops the press there. The lock box still gets its clicks,
// so the lock can be turned off.
bool TimingCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && m_c.modes.Flags().DisplayMode &&
        lockChecked() && watched != m_c.stage.mouseLock())
        return FormMouseDown(static_cast<QMouseEvent *>(event));
    return QObject::eventFilter(watched, event);
}

// Dispatches a capture kind to the engine's plain or override grab; None does nothing.
void TimingCommands::grab(CueCapture kind, bool override)
{
    DisplayModeEngine &e = *m_engine;
    switch (kind) {
    case CueCapture::InCue:
        override ? e.OverrideGrabInCue() : e.GrabInCue();
        break;
    case CueCapture::OutCue:
        override ? e.OverrideGrabOutCue() : e.GrabOutCue();
        break;
    case CueCapture::OutAndNextIn:
        override ? e.OverrideGrabOutAndInCue() : e.GrabOutAndNextInCue();
        break;
    case CueCapture::None:
        break;
    }
}

// DisplayModeKey maps the key to a grab, taking into account the setting that swaps the in- and
// out-cue keys. An override grab holds the override, then runs the plain grab followed by its
// override form. True is returned for every key.
bool TimingCommands::DisplayModeKeyDown(QKeyEvent *event, PhysicalKey physical)
{
    const DisplayGrab g = DisplayModeKey(event->key(), event->modifiers(), physical,
                                         m_c.preferences.cbSwitchInAndOutcueKeys);
    if (g.grab != CueCapture::None) {
        if (g.override)
            m_engine->SetOverrideHeld(true);
        grab(g.grab, false);
        if (g.override)
            grab(g.grab, true);
    }
    return true;
}

// Releasing any key while Control is no longer held, or releasing Control itself, drops the
// override.
bool TimingCommands::DisplayModeKeyUp(QKeyEvent *event)
{
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) && event->key() != Qt::Key_Control;
    if (m_engine->OverrideHeld() && !ctrl)
        m_engine->SetOverrideHeld(false);
    return true;
}

// Left grabs the in cue when nothing is showing, or the out cue while a subtitle is on screen
// (Inside or NoOutCue). Right grabs the out cue and the next in cue. With Control the override
// forms are used, and an override in cue also sets the state to Inside.
bool TimingCommands::FormMouseDown(QMouseEvent *event)
{
    if (!m_c.modes.Flags().DisplayMode || !lockChecked())
        return false;
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if (!left && !right)
        return false;
    DisplayModeEngine &e = *m_engine;
    const bool showing =
        e.DisplayState() == DisplayState::Inside || e.DisplayState() == DisplayState::NoOutCue;
    if (event->modifiers() & Qt::ControlModifier) {
        e.SetOverrideHeld(true);
        if (right) {
            e.OverrideGrabOutAndInCue();
        } else if (showing) {
            e.OverrideGrabOutCue();
        } else {
            e.OverrideGrabInCue();
            e.SetDisplayState(DisplayState::Inside);
        }
    } else if (right) {
        e.GrabOutAndNextInCue();
    } else if (showing) {
        e.GrabOutCue();
    } else {
        e.GrabInCue();
    }
    return true;
}

// The lock point is 20 pixels below the pointer: a click at (300, 400) locks at (300, 420). Focus
// goes back to the editor so the keys keep cueing.
void TimingCommands::MouseLockClick()
{
    m_mouseLockPoint = m_pointer->Position() + QPoint(0, 20);
    m_pointer->SetPosition(m_mouseLockPoint);
    m_c.stage.editor()->widget()->setFocus();
}

// With display mode and the lock on, no menu opens and false is returned. Otherwise a popup of the
// menu bar's groups opens at globalPos and deletes itself on close.
bool TimingCommands::FormContextPopup(const QPoint &globalPos)
{
    if (m_c.modes.Flags().DisplayMode && lockChecked())
        return false;
    auto *popup = new QMenu(m_c.window);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *group : m_c.commands.menuBar()->actions())
        popup->addAction(group);
    popup->popup(globalPos);
    return true;
}

void TimingCommands::ShowSubtitle(int index)
{
    m_c.bridge.HentTekst(index, true);
    m_c.bridge.HentPreviewTekst(index);
    setNumber(index, false);
}

void TimingCommands::LoadSubtitle(int index)
{
    m_c.bridge.HentTekst(index, true);
}

// A gap between subtitles: the editor and the in and out boxes are emptied, the previews show the
// subtitles on either side, and the number turns grey.
void TimingCommands::ShowGap(int number, int above)
{
    m_c.bridge.ClearEdit();
    const auto boxes = m_c.stage.cueBoxes();
    boxes[1]->Clear();
    boxes[2]->Clear();
    showPreviewsAround(above);
    setNumber(number, true);
}

void TimingCommands::ResyncReader()
{
    if (IReaderBoard *board = m_clock.ReaderBoard())
        board->Resync();
}

void TimingCommands::UpdateCounters()
{
    emit countersDue();
}

// Gives 2 for centred and 3 for right, checked in that order; anything else counts as 1.
int TimingCommands::FormatMode() const
{
    const CommandRegistry &c = m_c.commands;
    if (c.action(Cmd::FormatModeCentered).isChecked())
        return 2;
    if (c.action(Cmd::FormatModeRight).isChecked())
        return 3;
    return 1;
}

bool TimingCommands::TeletextEditor() const
{
    return m_c.stage.editor()->Teletext();
}

void TimingCommands::showPreviewsAround(int above)
{
    const Core::TMemManager &doc = m_c.document.current();
    const auto previews = m_c.stage.previewBoxes();
    const auto boxes = m_c.stage.cueBoxes();
    auto fill = [](IEditorControl *box, const Core::MQText *text, int line) {
        box->SetTags(text ? text->Tags : QStringList());
        box->SetLines({text ? text->Lines[size_t(line)] : QString()});
        box->SetLineAlignment(0, text ? text->Alignment[size_t(line)] : 1);
    };
    const Core::MQText *upper = above >= 0 && above < doc.Count() ? &doc.At(above) : nullptr;
    const Core::MQText *lower =
        above + 1 >= 0 && above + 1 < doc.Count() ? &doc.At(above + 1) : nullptr;
    fill(previews[0], upper, 10);
    fill(previews[1], upper, 11);
    fill(previews[2], lower, 10);
    fill(previews[3], lower, 11);
    upper ? boxes[0]->SetMilisecs(upper->OutCue) : boxes[0]->Clear();
    lower ? boxes[3]->SetMilisecs(lower->InCue) : boxes[3]->Clear();
}

// The number is grey for a gap and otherwise takes the stage's text colour. The status panel, when
// present, repeats the number.
void TimingCommands::setNumber(int number, bool grey)
{
    QLabel *label = m_c.stage.textIndex();
    label->setText(QString::number(number));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText,
                 grey ? QColor(0x80, 0x80, 0x80) : m_c.stage.palette().color(QPalette::WindowText));
    label->setPalette(pal);
    if (m_c.statusPanel0)
        m_c.statusPanel0->setText(QStringLiteral("Subtitle ") + QString::number(number));
}

} // namespace Mq::App
