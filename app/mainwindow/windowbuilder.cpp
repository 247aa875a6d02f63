// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowbuilder.h"

#include "commandregistry.h"
#include "commands/formatcommands.h"
#include "stage.h"

#include <app/overview/widgets/notespanel.h>
#include <app/overview/widgets/overviewlist.h>
#include <app/startup/documentholder.h>
#include <core/framerate.h>
#include <core/timecode.h>
#include <core/widgets/progressframe.h>
#include <core/widgets/tcedit.h>
#include <platform/help/helptopics.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace Mq::App {

namespace {

// autoFillBackground is needed for the palette's black Window colour to actually be painted.
QWidget *blackArea()
{
    auto *area = new QWidget;
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, Qt::black);
    area->setPalette(pal);
    return area;
}

// The model's getter calls holder.current() on each use, so it always sees whichever document is
// current; holder is captured by reference and must outlive the model.
void buildDocks(WindowWidgets &w, QMainWindow &window, DocumentHolder &holder,
                const bool &displayMode)
{
    w.overviewDock = new QDockWidget(QStringLiteral("Context window"), &window);
    // QMainWindow's saveState and restoreState find docks and tool bars by object name, so these
    // names are what stored layouts refer to.
    w.overviewDock->setObjectName(QStringLiteral("OverViewToolWindow"));
    w.overviewModel = std::make_unique<Overview::OverviewModel>(
        [&holder]() -> const Core::TMemManager & { return holder.current(); });
    w.overviewList = new Overview::OverviewList(*w.overviewModel, displayMode, w.overviewDock);
    w.overviewDock->setWidget(w.overviewList);
    window.addDockWidget(Qt::RightDockWidgetArea, w.overviewDock);
    w.notesDock = new QDockWidget(QStringLiteral("Notes"), &window);
    w.notesDock->setObjectName(QStringLiteral("NotesToolWindow"));
    w.notesPanel = new Overview::NotesPanel(w.notesDock);
    // w.notes is the panel's own text box, not a separate widget.
    w.notes = w.notesPanel->memo();
    w.notesDock->setWidget(w.notesPanel);
    window.addDockWidget(Qt::RightDockWidgetArea, w.notesDock);
}

void buildBars(WindowWidgets &w, QMainWindow &window, CommandRegistry &commands)
{
    w.videoControlBar = new QToolBar(QStringLiteral("Video cache bar"), &window);
    w.videoControlBar->setObjectName(QStringLiteral("ToolBarVideoControl"));
    window.addToolBar(Qt::BottomToolBarArea, w.videoControlBar);
    QToolBar *bar = w.colorBar = new QToolBar(QStringLiteral("Color format bar"), &window);
    bar->setObjectName(QStringLiteral("TBColorSelection"));
    window.addToolBar(Qt::TopToolBarArea, bar);
    // The "Font color" button drops down the colour items and applies the last one chosen.
    auto *colors = new QMenu(bar);
    // Each font colour's registered action goes into the drop-down, shared with its other uses.
    for (const FontColor &c : FontColors())
        colors->addAction(&commands.action(c.name));
    QAction *fontButton = &commands.action(Cmd::ColorSelectionFontButton);
    fontButton->setMenu(colors);
    bar->addAction(fontButton);
    // MenuButtonPopup makes the button's main part trigger the action and its arrow open the
    // colour menu.
    if (auto *tb = qobject_cast<QToolButton *>(bar->widgetForAction(fontButton)))
        tb->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addAction(&commands.action(Cmd::FormatColorApplyToSubtitleButton));
    bar->addAction(&commands.action(Cmd::FormatColorRemoveColorTagButton));
}

void buildStatusBar(WindowWidgets &w, QMainWindow &window)
{
    QStatusBar *bar = window.statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Slot 2 shows the progress bar instead: a label is still created for panels[2], parented to
    // the bar, but it is never added to it.
    for (int i = 0; i < 4; ++i) {
        w.panels[i] = new QLabel(bar);
        w.panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 2) {
            w.progress = new QProgressBar(bar);
            w.progress->setObjectName(QStringLiteral("ProgressBar1"));
            w.progress->setRange(0, 100);
            w.progress->setValue(0);
            w.progress->setMaximumWidth(200);
            bar->addPermanentWidget(w.progress);
            continue;
        }
        // Panel 0 gets stretch 1 and takes all spare width; the others keep their natural width.
        bar->addPermanentWidget(w.panels[i], i == 0 ? 1 : 0);
    }
    w.panels[1]->setText(QStringLiteral("Insert"));
    w.panels[3]->setCursor(Qt::PointingHandCursor);
    // The rate shown follows its owner, whoever changed it (preferences, a clip, a script).
    QObject::connect(&Core::FrameRate::Instance(), &Core::FrameRate::Changed, w.panels[3],
                     [panel = w.panels[3]] { panel->setText(FrameRateText()); });
    // Three hidden labels, Label1 to Label3, are parented to the window rather than to the status
    // bar.
    for (int i = 0; i < 3; ++i) {
        w.diagnostics[i] = new QLabel(&window);
        w.diagnostics[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        w.diagnostics[i]->hide();
    }
}

void wireCueBoxes(Stage &stage)
{
    // The roles follow the order of stage.cueBoxes(), which must yield at least five boxes.
    const char *roles[5] = {"Out cue of the previous subtitle", "In cue", "Out cue",
                            "In cue of the next subtitle", "Running time"};
    const auto boxes = stage.cueBoxes();
    for (int i = 0; i < 5; ++i) {
        Core::Widgets::TTCEdit *box = boxes[size_t(i)];
        box->setToolTip(QString::fromLatin1(roles[i]));
        // Return ends the entry: typing and paging go on in the editor, never in the box, where
        // Page Down would step the cue.
        QObject::connect(box, &QLineEdit::returnPressed, &stage,
                         [&stage] { stage.editor()->widget()->setFocus(Qt::OtherFocusReason); });
    }
}

// Help topics by area (the help folder's context table); F1 finds the nearest one.
void setHelpTopics(const WindowWidgets &w, QMainWindow &window)
{
    namespace Help = Platform::Help;
    // The window's own topic is the fallback for any widget without a nearer topic of its own.
    Help::setTopic(&window, Help::TopicEditor);
    Help::setTopic(w.overviewDock, Help::TopicOverview);
    Help::setTopic(w.notesDock, Help::TopicNotes);
    for (IEditorControl *box : w.stage->previewBoxes())
        Help::setTopic(box->widget(), Help::TopicPreview);
    Help::setTopic(w.videoArea, Help::TopicVideo);
    Help::setTopic(w.stage->runningbar(), Help::TopicTimeBar);
    // The cue boxes, the running time and the duration box.
    for (Core::Widgets::TTCEdit *box : w.stage->cueBoxes())
        Help::setTopic(box, Help::TopicCueBoxes);
    Help::setTopic(w.stage->durationBox(), Help::TopicCueBoxes);
}

} // namespace

// Three decimals are always shown: 25 gives "FPS: 25.000" and 29.97 gives "FPS: 29.970".
QString FrameRateText()
{
    return QStringLiteral("FPS: ") + QString::number(Core::GetFrameRate(), 'f', 3);
}

// Defaulted here, where OverviewModel is complete, because the struct holds it in a unique_ptr.
WindowWidgets::WindowWidgets() = default;
WindowWidgets::WindowWidgets(WindowWidgets &&) noexcept = default;
WindowWidgets &WindowWidgets::operator=(WindowWidgets &&) noexcept = default;
WindowWidgets::~WindowWidgets() = default;

WindowWidgets BuildWindowWidgets(QMainWindow &window, CommandRegistry &commands,
                                 DocumentHolder &document, const bool &displayMode,
                                 QWidget *videoArea)
{
    WindowWidgets w;
    // Without a video area from the caller, a plain black widget takes its place.
    w.videoArea = videoArea ? videoArea : blackArea();
    w.stage = new Stage(w.videoArea, &window);
    window.setCentralWidget(w.stage);
    // The order is needed: the stage must exist before the cue boxes are wired, and the docks and
    // stage must exist before help topics are attached to them.
    buildDocks(w, window, document, displayMode);
    buildBars(w, window, commands);
    buildStatusBar(w, window);
    wireCueBoxes(*w.stage);
    setHelpTopics(w, window);
    return w;
}

} // namespace Mq::App
