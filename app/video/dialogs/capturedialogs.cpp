// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturedialogs.h"

#include <app/startup/videohandler.h>
#include <core/messagecenter.h>
#include <core/settings/registrymanager.h>
#include <core/widgets/tcedit.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStorageInfo>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace Mq::App::Video {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

// Not auto-default, so a button that takes focus does not become the dialog's default, and Enter
// in an edit does not press it.
QPushButton *button(const QString &text, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Turns backslashes into slashes and ends a non-empty folder with one slash, so a file name can be
// appended directly. For example, "C:\clips" becomes "C:/clips/"; an empty folder stays empty.
QString folderOf(const QString &stored)
{
    QString folder = stored;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// --- Video clip manager ----------------------------------------------------------------------

TVideoFileManagerForm::TVideoFileManagerForm(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("TVideoFileManagerForm"));
    setWindowTitle(QStringLiteral("Video clip manager"));
    Platform::Help::setTopic(this, Platform::Help::TopicVideoClipManager);
    resize(340, 380);
    auto *group = new QGroupBox(QStringLiteral("Video files"));
    m_newFile = new QLineEdit;
    m_newFile->setObjectName(QStringLiteral("NewFileEdit"));
    m_duration = new QSpinBox;
    m_duration->setObjectName(QStringLiteral("DurationEdit"));
    // From 0 to 240 minutes in steps of 10, starting at 120. The box accepts 0, but
    // durationAccepted refuses it.
    m_duration->setRange(0, 240);
    m_duration->setSingleStep(10);
    m_duration->setValue(120);
    QPushButton *create = button(QStringLiteral("Create New"), "CreateNewButton");
    m_files = new QListWidget;
    m_files->setObjectName(QStringLiteral("FileListBox"));
    // Sorting is on, so names added later by CreateNewClick fall into order.
    m_files->setSortingEnabled(true);
    QPushButton *remove = button(QStringLiteral("Delete"), "DeleteButton");
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Name:"), m_newFile);
    form->addRow(QStringLiteral("Duration (Minutes)"), m_duration);
    form->addRow(create);
    form->addRow(new QLabel(QStringLiteral("Select existing:")));
    form->addRow(m_files);
    form->addRow(remove);
    QPushButton *ok = button(QStringLiteral("Ok"), "OkButton");
    QPushButton *cancel = button(QStringLiteral("Cancel"), "CancelButton");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Each lambda has the dialog as its context, so the connection ends with the dialog.
    connect(create, &QPushButton::clicked, this, [this] { CreateNewClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Each pointer is stored as given and may be null; every use below checks it first.
void TVideoFileManagerForm::SetPreferences(VideoHandlerHolder *handler,
                                           Core::TRegistryManager *store,
                                           Core::TSimpleMsgObj *startRecording)
{
    m_handler = handler;
    m_store = store;
    m_startRecording = startRecording;
}

void TVideoFileManagerForm::showEvent(QShowEvent *event)
{
    // Read again on each show, so a folder changed in the settings takes effect the next time the
    // dialog opens.
    m_clipFolder =
        m_store ? folderOf(m_store->Read(QStringLiteral("Videocapture directory"))) : QString();
    m_files->clear();
    m_files->addItems(ListClips(m_clipFolder));
    QDialog::showEvent(event);
}

void TVideoFileManagerForm::startWith(const QString &name)
{
    // Without a handler, nothing is set and the caller goes on.
    if (IVideoHandler *v = m_handler ? m_handler->get() : nullptr) {
        v->SetCaptureFileName(name);
        // Minutes from the box times 60: 120 minutes becomes 7200.
        v->SetRecordingDuration(int64_t(m_duration->value()) * 60);
    }
}

bool TVideoFileManagerForm::durationAccepted()
{
    if (m_duration->value() > 0)
        return true;
    // The recording would stop at its first second.
    m_prompts.message(Kind::Warning,
                      QStringLiteral("Enter a duration of at least 1 minute: a recording of %1 "
                                     "minutes would stop at once.")
                          .arg(m_duration->value()),
                      Button::Ok);
    // Focus goes to the duration box so the value can be corrected at once.
    m_duration->setFocus(Qt::OtherFocusReason);
    return false;
}

void TVideoFileManagerForm::CreateNewClick()
{
    if (!durationAccepted())
        return;
    const QString typed = m_newFile->text().trimmed();
    // A non-empty answer from ClipNameProblem names what is wrong with the typed name and is shown
    // as it is.
    if (const QString problem = ClipNameProblem(typed); !problem.isEmpty()) {
        m_prompts.message(Kind::Warning, problem, Button::Ok);
        return;
    }
    // The extension is forced to .avi, and the existence check, the handler and the list all use
    // that name.
    const QString name = ReplaceExtension(typed, QStringLiteral(".avi"));
    // Recording over a clip replaces it and its time codes: only when the subtitler says so.
    if (QFileInfo::exists(m_clipFolder + name) &&
        !m_prompts.confirm(QStringLiteral("Do you want to overwrite: ") + name))
        return;
    startWith(name);
    // Added only if it is not already listed, so overwriting an existing clip does not add a
    // duplicate.
    if (m_files->findItems(name, Qt::MatchExactly).isEmpty())
        m_files->addItem(name);
    // Recording is started before the dialog closes here, whereas OkClick closes the dialog and
    // handles pending events first.
    if (m_startRecording)
        m_startRecording->Send();
    accept();
}

void TVideoFileManagerForm::OkClick()
{
    QListWidgetItem *item = m_files->currentItem();
    // An item can be current without being selected, so both are required.
    if (!item || !item->isSelected()) {
        m_prompts.message(Kind::Information, QStringLiteral("Select existing video clip!"),
                          Button::Ok);
        return;
    }
    if (!durationAccepted())
        return;
    // An existing clip is chosen here without an overwrite question.
    startWith(item->text());
    accept();
    // Lets pending events, such as the dialog's hiding, be handled before the recording is
    // started.
    QCoreApplication::processEvents();
    if (m_startRecording)
        m_startRecording->Send();
}

void TVideoFileManagerForm::DeleteClick()
{
    QListWidgetItem *item = m_files->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString name = item->text();
    // The clip open in the handler (or being recorded) is read and written meanwhile: removing
    // it would lose the take and leave only its side file.
    if (const IVideoHandler *v = m_handler ? m_handler->get() : nullptr;
        v && v->GetCaptureFileName() == name) {
        m_prompts.message(Kind::Warning,
                          name + QStringLiteral(" is the clip in use and cannot be deleted."),
                          Button::Ok);
        return;
    }
    if (!m_prompts.confirm(QStringLiteral("Delete ") + name))
        return;
    // Removes the clip and its .txt side file with the same base name. The results are not
    // checked, so a missing side file does not stop the delete.
    QFile::remove(m_clipFolder + name);
    QFile::remove(m_clipFolder + ReplaceExtension(name, QStringLiteral(".txt")));
    // The row is read before takeItem. The selection then moves to the row above, or to row 0 when
    // the first was deleted: deleting row 3 selects row 2.
    const int row = m_files->row(item);
    delete m_files->takeItem(row);
    if (m_files->count() > 0) {
        m_files->setCurrentRow(std::max(0, row - 1));
    }
}

// --- Recording status ------------------------------------------------------------------------

TRecordingStatus::TRecordingStatus(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRecordingStatus"));
    setWindowTitle(QStringLiteral("Recording...."));
    Platform::Help::setTopic(this, Platform::Help::TopicRecording);
    // Not kept on top and without a close button: the messages of the recording must stay
    // readable, and only Stop ends it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(175 + 60, 141);
    m_recordingTime = new QLabel(QStringLiteral("Recording:"));
    m_recordingTime->setObjectName(QStringLiteral("RecordingTimeLabel"));
    m_recorded = new QLabel(QStringLiteral("Captured: 0 Min. 0 Sec."));
    m_recorded->setObjectName(QStringLiteral("RecordedTimeLabel"));
    m_dropped = new QLabel(QStringLiteral("Frames dropped:"));
    m_dropped->setObjectName(QStringLiteral("DroppedFramesLabel"));
    m_diskFree = new QLabel(QStringLiteral("Free disk space:"));
    m_diskFree->setObjectName(QStringLiteral("DiskFreeLabel"));
    // These three lines stay hidden until the first tick fills them.
    for (QLabel *l : {m_recorded, m_dropped, m_diskFree})
        l->hide();
    QPushButton *stop = button(QStringLiteral("Stop"), "StopButton");
    connect(stop, &QPushButton::clicked, this, [this] { stopRecording(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_recordingTime);
    layout->addWidget(m_recorded);
    layout->addWidget(m_dropped);
    layout->addWidget(m_diskFree);
    layout->addStretch();
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    // One tick a second; each tick reads elapsed real time rather than counting ticks.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    // Lets eventFilter see the editor window's activation.
    if (parent)
        parent->installEventFilter(this);
}

bool TRecordingStatus::eventFilter(QObject *watched, QEvent *event)
{
    // No transient of the editor's window (see showEvent), so it is raised with it by hand: the
    // count stays in sight while the subtitler works in the editor.
    if (watched == parentWidget() && event->type() == QEvent::WindowActivate && isVisible() &&
        !isMinimized())
        raise();
    return QDialog::eventFilter(watched, event);
}

void TRecordingStatus::SetPreferences(VideoHandlerHolder *handler, Core::TSimpleMsgObj *stopVideo)
{
    m_handler = handler;
    m_stopVideo = stopVideo;
    IVideoHandler *v = handler ? handler->get() : nullptr;
    // The planned length is restarted from the handler, or with -1 when there is none. The timer
    // stays stopped until showEvent starts it.
    m_progress.Start(v ? v->GetRecordingDuration() : -1);
    m_timer.stop();
    if (!v)
        return;
    setWindowTitle(QStringLiteral("Recording: ") + v->GetCaptureFileName());
    // The folder whose storage gives the free-space line.
    m_clipFolder = v->GetCaptureDirectory();
    m_recordingTime->setText(m_progress.PlannedText());
}

void TRecordingStatus::showEvent(QShowEvent *event)
{
    // The top right corner of the screen, clear of the questions and messages the editor
    // centres over its window meanwhile.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        // QRect::right() is left + width - 1, so the +1 puts the frame's right edge on the area's
        // right edge.
        move(area.right() - frame.width() + 1, area.top());
    }
    // A transient of the editor's window would take the editor with it when minimised. Without
    // one, Qt makes the dialog one of the program's as a whole, which is minimised alone.
    if (QWindow *handle = windowHandle())
        handle->setTransientParent(nullptr);
    // Cleared on each show, so the window refuses to close until Finish runs again.
    m_finishing = false;
    QDialog::showEvent(event);
    // Elapsed time counts from this show.
    m_clock.start();
    m_timer.start();
}

void TRecordingStatus::hideEvent(QHideEvent *event)
{
    // No ticks while hidden, so a hidden dialog neither counts nor requests a stop.
    m_timer.stop();
    QDialog::hideEvent(event);
}

void TRecordingStatus::closeEvent(QCloseEvent *event)
{
    // Any close request, such as from the keyboard, is ignored until Finish has set m_finishing.
    if (!m_finishing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TRecordingStatus::reject()
{
    // Escape reaches reject; it is ignored until Finish has run.
    if (m_finishing)
        QDialog::reject();
}

void TRecordingStatus::Finish()
{
    // Set before close(), so closeEvent lets this close through.
    m_finishing = true;
    m_timer.stop();
    close();
}

void TRecordingStatus::Tick()
{
    // Real time, not ticks: a main thread kept busy delays ticks but not the recording.
    const int64_t elapsed = Elapsed();
    // Once the planned length is over, a stop is requested instead of updating the lines.
    if (m_progress.Over(elapsed)) {
        stopRecording();
        return;
    }
    m_recorded->setText(RecordingProgress::CapturedLine(elapsed));
    m_recorded->show();
    IVideoHandler *v = m_handler ? m_handler->get() : nullptr;
    if (!v)
        return;
    // The engine ends a recording that cannot go on (and says why); Stop then ends it here.
    if (v->PlayState() != Media::StateRecording) {
        stopRecording();
        return;
    }
    m_dropped->setText(RecordingProgress::DroppedLine(v->GetDroppedFrameCount()));
    m_dropped->show();
    const QStorageInfo storage(m_clipFolder);
    // Free space is shown only for an existing folder with valid storage; otherwise the line keeps
    // its last text or stays hidden.
    if (!m_clipFolder.isEmpty() && QFileInfo(m_clipFolder).isDir() && storage.isValid()) {
        m_diskFree->setText(RecordingProgress::DiskFreeLine(storage.bytesAvailable()));
        m_diskFree->show();
    }
}

void TRecordingStatus::stopRecording()
{
    // The window closes the status once the recording has ended; until then it keeps counting
    // (and a planned length that is over asks again on the next tick).
    if (m_stopVideo)
        m_stopVideo->Send();
    else
        Finish();
}

// --- Adjust timecode -------------------------------------------------------------------------

namespace {

// A time-code edit with its own up and down arrows.
QHBoxLayout *withArrows(Core::Widgets::TTCEdit *edit, const char *name, QWidget *owner,
                        const std::function<void()> &up, const std::function<void()> &down)
{
    auto *line = new QHBoxLayout;
    line->addWidget(edit);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    // Each arrow button is named after the edit plus "Up" or "Down" and runs its own step.
    for (const auto &[arrow, suffix, step] :
         {std::tuple{Qt::UpArrow, "Up", up}, std::tuple{Qt::DownArrow, "Down", down}}) {
        auto *b = new QToolButton;
        b->setArrowType(arrow);
        b->setObjectName(QString::fromLatin1(name) + QString::fromLatin1(suffix));
        b->setFixedSize(18, 12);
        // owner is the context, so the connection ends with the dialog.
        QObject::connect(b, &QToolButton::clicked, owner, step);
        arrows->addWidget(b);
    }
    line->addLayout(arrows);
    return line;
}

} // namespace

TPostCaptureConfig::TPostCaptureConfig(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("TPostCaptureConfig"));
    setWindowTitle(QStringLiteral("Adjust timecode"));
    Platform::Help::setTopic(this, Platform::Help::TopicAdjustTimecode);
    setMinimumSize(419, 240);
    resize(480, 240);
    const auto edit = [](const char *name) {
        auto *e = new Core::Widgets::TTCEdit;
        e->setObjectName(QString::fromLatin1(name));
        // The edits hold at most 23 hours.
        e->SetMaxHours(23);
        e->setMinimumWidth(96);
        return e;
    };
    m_from = edit("FromTCEdit");
    m_changeTo = edit("ChangeToTCEdit");
    m_to = edit("ToTCEdit");
    m_framesChanged = new QLabel;
    m_framesChanged->setObjectName(QStringLiteral("FramesChanged"));

    auto *fromGroup = new QGroupBox(QStringLiteral("From timecode position"));
    auto *fromGrid = new QGridLayout(fromGroup);
    fromGrid->addWidget(new QLabel(QStringLiteral("From:")), 0, 0);
    // Every arrow goes through act, so the typed values are read into the adjuster before it
    // steps.
    fromGrid->addLayout(withArrows(
                            m_from, "From", this,
                            [this] { act([](TimecodeAdjuster &a) { a.FromUp(); }); },
                            [this] { act([](TimecodeAdjuster &a) { a.FromDown(); }); }),
                        0, 1);
    fromGrid->addWidget(new QLabel(QStringLiteral("Change to:")), 1, 0);
    fromGrid->addLayout(withArrows(
                            m_changeTo, "ChangeTo", this,
                            [this] { act([](TimecodeAdjuster &a) { a.ChangeToUp(); }); },
                            [this] { act([](TimecodeAdjuster &a) { a.ChangeToDown(); }); }),
                        1, 1);
    fromGrid->addWidget(m_framesChanged, 2, 0, 1, 2);
    QPushButton *grabStart = button(QStringLiteral("Grab start"), "GrabStartButton");
    QPushButton *grabCurrent = button(QStringLiteral("Grab current"), "GrabCurrentButton");
    auto *grabs = new QHBoxLayout;
    grabs->addWidget(grabStart);
    grabs->addWidget(grabCurrent);
    fromGrid->addLayout(grabs, 3, 0, 1, 2);

    auto *toGroup = new QGroupBox(QStringLiteral("To timecode position"));
    auto *toGrid = new QGridLayout(toGroup);
    toGrid->addWidget(new QLabel(QStringLiteral("To:")), 0, 0);
    toGrid->addLayout(withArrows(
                          m_to, "To", this, [this] { act([](TimecodeAdjuster &a) { a.ToUp(); }); },
                          [this] { act([](TimecodeAdjuster &a) { a.ToDown(); }); }),
                      0, 1);
    QPushButton *grabLast = button(QStringLiteral("Grab last"), "GrabLastButton");
    toGrid->setRowStretch(1, 1);
    toGrid->addWidget(grabLast, 3, 0, 1, 2);

    QPushButton *generate = button(QStringLiteral("Generate"), "GenerateButton");
    QPushButton *apply = button(QStringLiteral("Apply"), "ApplyButton");
    QPushButton *save = button(QStringLiteral("Save"), "SaveButton");
    QPushButton *cancel = button(QStringLiteral("Cancel"), "CancelButton");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {generate, apply, save, cancel})
        buttons->addWidget(b);
    auto *groups = new QHBoxLayout;
    groups->addWidget(fromGroup);
    groups->addWidget(toGroup);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    connect(grabStart, &QPushButton::clicked, this,
            [this] { act([](TimecodeAdjuster &a) { a.GrabStart(); }); });
    connect(grabCurrent, &QPushButton::clicked, this,
            [this] { act([](TimecodeAdjuster &a) { a.GrabCurrent(); }); });
    connect(grabLast, &QPushButton::clicked, this,
            [this] { act([](TimecodeAdjuster &a) { a.GrabLast(); }); });
    connect(generate, &QPushButton::clicked, this,
            [this] { act([](TimecodeAdjuster &a) { a.Generate(); }); });
    connect(apply, &QPushButton::clicked, this,
            [this] { act([](TimecodeAdjuster &a) { a.Apply(); }); });
    // Saves, then closes with Accepted; if there is no adjuster or handler, act does nothing and
    // the dialog still closes.
    connect(save, &QPushButton::clicked, this, [this] {
        act([](TimecodeAdjuster &a) { a.Save(); });
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPostCaptureConfig::SetPreferences(VideoHandlerHolder *handler)
{
    m_handler = handler;
}

void TPostCaptureConfig::showEvent(QShowEvent *event)
{
    IVideoHandler *v = m_handler ? m_handler->get() : nullptr;
    // A new adjuster for each show, built from the current handler. Without a handler none is
    // made, and every button then does nothing.
    m_adjuster = v ? std::make_unique<TimecodeAdjuster>(*v, m_prompts) : nullptr;
    if (m_adjuster) {
        m_adjuster->Show();
        showValues();
    }
    QDialog::showEvent(event);
    // Focus starts in Change to.
    m_changeTo->setFocus();
}

void TPostCaptureConfig::act(const std::function<void(TimecodeAdjuster &)> &step)
{
    // The handler may have been replaced since the window showed.
    IVideoHandler *v = m_handler ? m_handler->get() : nullptr;
    // Both an adjuster and a live handler are needed; otherwise the step is skipped and the edits
    // are left as typed.
    if (!m_adjuster || !v)
        return;
    TimecodeAdjuster &a = *m_adjuster;
    // What the subtitler typed counts; an edit left empty keeps the last value.
    for (auto [edit, value] : {std::pair{m_from, &a.fromMs}, std::pair{m_changeTo, &a.changeToMs},
                               std::pair{m_to, &a.toMs}}) {
        const int32_t ms = edit->GetMilisecs();
        // For example, a blank From edit leaves a.fromMs as it was.
        if (ms >= 0)
            *value = ms;
    }
    step(a);
    // Writes the adjuster's values back, so the edits and the frames line show what the step
    // worked out.
    showValues();
}

void TPostCaptureConfig::showValues()
{
    // Needs m_adjuster to be set; both callers check it first.
    const TimecodeAdjuster &a = *m_adjuster;
    m_from->SetMilisecs(a.fromMs);
    m_changeTo->SetMilisecs(a.changeToMs);
    m_to->SetMilisecs(a.toMs);
    m_framesChanged->setText(a.framesChanged);
}

} // namespace Mq::App::Video
