// SPDX-License-Identifier: GPL-3.0-or-later
#include "compareform.h"

#include "comparedelegate.h"

#include <core/memmanager.h>
#include <core/widgets/progressform.h>
#include <editing/compare/comparereport.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>

namespace Mq::Editing::CompareWidgets {

using namespace Compare;

// One comparison on the worker thread: its own copies of the hashes and its own TDiff, so nothing
// the window does while it runs can reach what the thread reads.
struct CompareJob
{
    // Each job has its own TDiff; only a completed job's TDiff is moved into m_diff, so the shown
    // result is never replaced by a cancelled or failed run.
    std::unique_ptr<TDiff> diff = std::make_unique<TDiff>();
    // Copies taken when Compare starts; recomputing the window's hashes while the thread runs does
    // not change what it reads.
    std::vector<int32_t> hashes1, hashes2;
    // Set on the GUI thread by CancelCompare and read on the worker by the pump hook and after
    // Execute, hence atomic.
    std::atomic<bool> cancel{false};
    // Written only by the worker. It is read in onCompareFinished after the thread has ended,
    // either from its finished signal or after wait.
    bool completed = false;
    // Made by QThread::create in Compare and released with deleteLater in onCompareFinished.
    QThread *thread = nullptr;
};

namespace {

// Each caption has a space before and after it. Compare appends the file name, and ClearComparison
// puts back the bare caption.
const QString File1Caption = QStringLiteral(" File1: ");
const QString File2Caption = QStringLiteral(" File2: ");

// Background of the text columns by kind: light blue for add, light red for delete, light green
// for modify. Match and any other value give white.
QColor kindColor(DiffKind kind)
{
    switch (kind) {
    case dkAdd:
        return QColor(0xAA, 0xAA, 0xFF);
    case dkDelete:
        return QColor(0xFF, 0xAA, 0xAA);
    case dkModify:
        return QColor(0xAA, 0xFF, 0xAA);
    case dkMatch:
        break;
    }
    return QColor(Qt::white);
}

// The grid shows a subtitle's line with its line breaks, without the last one.
QString gridText(const QString &line)
{
    // CRLF becomes LF, so a Windows line break counts as one newline when fillResult counts lines.
    // Only one trailing LF is cut, so "a\n\n" becomes "a\n".
    QString text = line;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

// Both documents start empty so hashing and filling work before anything is loaded. buildWindow
// and buildMenus both run before updateActions, because it uses the buttons and grid as well as
// the Compare and Cancel actions.
TCompareForm::TCompareForm(CompareFileReader reader, ImportFormatsProvider imports,
                           Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_reader(std::move(reader)),
      m_imports(std::move(imports)), m_prompts(prompts), m_diff(std::make_unique<TDiff>()),
      m_document1(std::make_unique<Core::TMemManager>()),
      m_document2(std::make_unique<Core::TMemManager>())
{
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(QStringLiteral("Compare files"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicCompare);
    m_document1->SetCount(0);
    m_document2->SetCount(0);
    buildWindow();
    buildMenus();
    resize(800, 600);
    updateActions();
}

TCompareForm::~TCompareForm()
{
    // Cancels any running job and blocks until its thread ends, so the worker never outlives the
    // form.
    waitForCompare();
}

void TCompareForm::buildWindow()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_panel = new QWidget(central);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFixedHeight(49);
    auto *panelLayout = new QHBoxLayout(m_panel);
    m_previousButton = new QPushButton(QStringLiteral("&Previous difference"), m_panel);
    m_previousButton->setObjectName(QStringLiteral("Button2"));
    m_nextButton = new QPushButton(QStringLiteral("&Next difference"), m_panel);
    m_nextButton->setObjectName(QStringLiteral("Button1"));
    m_lblFile1 = new QLabel(File1Caption, m_panel);
    m_lblFile1->setObjectName(QStringLiteral("lblFile1"));
    m_lblFile2 = new QLabel(File2Caption, m_panel);
    m_lblFile2->setObjectName(QStringLiteral("lblFile2"));
    for (QLabel *label : {m_lblFile1, m_lblFile2}) {
        // File names are text: a name holding mark-up must not be rendered as such.
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(0);
        // With an Ignored horizontal policy, a long file name is cut off instead of widening the
        // panel or the window.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    panelLayout->addWidget(m_previousButton);
    panelLayout->addWidget(m_nextButton);
    panelLayout->addWidget(m_lblFile1, 1);
    panelLayout->addWidget(m_lblFile2, 1);
    connect(m_previousButton, &QPushButton::clicked, this, &TCompareForm::previousDifference);
    connect(m_nextButton, &QPushButton::clicked, this, &TCompareForm::nextDifference);

    // Four columns: index in document 1, its text, index in document 2, its text.
    m_grid = new QTableWidget(0, 4, central);
    m_grid->setObjectName(QStringLiteral("ResultGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // 17 px is the default and minimum row height; fillResult uses the same value as its floor.
    m_grid->verticalHeader()->setDefaultSectionSize(17);
    m_grid->verticalHeader()->setMinimumSectionSize(17);
    // Interactive rows keep the heights set by fillResult and by the delegate's queued resize.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->setShowGrid(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(true);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Bold Courier New until LoadCurrentDocument takes the family and size of the editor's font.
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    m_grid->setFont(font);
    m_delegate = new CompareDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    // The viewport filter handles resizes for the column widths and mouse presses for cycling
    // marks.
    m_grid->viewport()->installEventFilter(this);
    // eventFilter sees a press before the view moves the current row. Comparing against m_lastRow
    // therefore separates a click on the row already current from a click that selects a new row.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { m_lastRow = row; });

    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    setCentralWidget(central);

    // Four fixed-width panels; fillResult fills them by index 0 to 3 from StatusTexts.
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(this);
        panel->setFixedWidth(100);
        panel->setTextFormat(Qt::PlainText);
        statusBar()->addWidget(panel);
        m_statusPanels << panel;
    }
}

// Creates a named menu action with an optional shortcut and an optional slot, and also registers
// it on the window.
QAction *TCompareForm::addAction(QMenu *menu, const char *name, const QString &text,
                                 const QKeySequence &key, void (TCompareForm::*slot)())
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // With WindowShortcut context, keys such as 0-3 and Escape fire only while this window is
        // active.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // A null slot leaves the connection to the caller, as for Exit and the clear-all actions. The
    // inline option is only read when a report is built.
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    // The window has no menu bar on some platforms' styles; the shortcuts must work anyway.
    QWidget::addAction(action);
    return action;
}

void TCompareForm::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    addAction(file, "Open11", QStringLiteral("Open &1 ..."), QKeySequence(Qt::CTRL | Qt::Key_1),
              &TCompareForm::open1);
    addAction(file, "Open21", QStringLiteral("Open &2 ..."), QKeySequence(Qt::CTRL | Qt::Key_2),
              &TCompareForm::open2);
    m_compare = addAction(file, "mnuCompare", QStringLiteral("&Compare"), QKeySequence(Qt::Key_F9),
                          &TCompareForm::Compare);
    m_cancel = addAction(file, "mnuCancel", QStringLiteral("C&ancel"), QKeySequence(Qt::Key_Escape),
                         &TCompareForm::CancelCompare);
    m_diffReport =
        addAction(file, "mnuGenerateDiffReport", QStringLiteral("Generate differences report"), {},
                  &TCompareForm::generateDifferencesReport);
    addAction(file, "mnuGenerateFullReport", QStringLiteral("Generate full report"), {},
              &TCompareForm::generateFullReport);
    addAction(file, "Exit1", QStringLiteral("E&xit"), {}, nullptr);
    // QWidget::close returns bool, so it cannot go through addAction's void slot parameter; the
    // action is found again by its object name instead.
    connect(findChild<QAction *>(QStringLiteral("Exit1")), &QAction::triggered, this,
            &QWidget::close);

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    addAction(m_viewMenu, "PreviousChanges1", QStringLiteral("&Previous difference"),
              QKeySequence(Qt::CTRL | Qt::Key_P), &TCompareForm::previousDifference);
    addAction(m_viewMenu, "NextChanges1", QStringLiteral("&Next difference"),
              QKeySequence(Qt::CTRL | Qt::Key_N), &TCompareForm::nextDifference);

    QMenu *opts = menuBar()->addMenu(QStringLiteral("&Options"));
    m_ignoreCase = addAction(opts, "mnuIgnoreCase", QStringLiteral("Ignore &Case"), {},
                             &TCompareForm::optionToggled);
    m_ignoreWhiteSpace =
        addAction(opts, "mnuIgnoreWhiteSpace", QStringLiteral("Ignore &White Space"), {},
                  &TCompareForm::optionToggled);
    m_dontMarkInline =
        addAction(opts, "mnuDontMarkInlineChanges",
                  QStringLiteral("Don't mark &inline changes in report"), {}, nullptr);
    m_noTimecodes = addAction(opts, "mnuNoTimecodes", QStringLiteral("No &timecode comparison"), {},
                              &TCompareForm::optionToggled);
    // These flags are read when hashing, filling and reporting. Case, white space and timecodes
    // rerun the comparison through optionToggled; the inline flag only affects reports.
    for (QAction *a : {m_ignoreCase, m_ignoreWhiteSpace, m_dontMarkInline, m_noTimecodes})
        a->setCheckable(true);

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Single-key shortcuts 0-3 mark the selected row. updateActions enables them only while a
    // comparison exists.
    addAction(m_editMenu, "Clearcolor1", QStringLiteral("Clear color"), QKeySequence(Qt::Key_0),
              &TCompareForm::markClear);
    addAction(m_editMenu, "Setcolortogreen1", QStringLiteral("Set color to green"),
              QKeySequence(Qt::Key_1), &TCompareForm::markGreen);
    addAction(m_editMenu, "Setcolortoyello1", QStringLiteral("Set color to yellow"),
              QKeySequence(Qt::Key_2), &TCompareForm::markYellow);
    addAction(m_editMenu, "Setcolortored1", QStringLiteral("Set color to red"),
              QKeySequence(Qt::Key_3), &TCompareForm::markRed);
    QAction *clearGreen = addAction(m_editMenu, "ClearAllGreenColors",
                                    QStringLiteral("Clear all green colors"), {}, nullptr);
    QAction *clearYellow = addAction(m_editMenu, "ClearAllYellowColors",
                                     QStringLiteral("Clear all yellow colors"), {}, nullptr);
    QAction *clearRed = addAction(m_editMenu, "ClearAllRedColors",
                                  QStringLiteral("Clear all red colors"), {}, nullptr);
    connect(clearGreen, &QAction::triggered, this, [this] { clearAll(MarkGreen); });
    connect(clearYellow, &QAction::triggered, this, [this] { clearAll(MarkYellow); });
    connect(clearRed, &QAction::triggered, this, [this] { clearAll(MarkRed); });
}

void TCompareForm::updateActions()
{
    const bool running = IsComparing();
    // Every window action is switched first and then the specific ones are overridden. The loop
    // also covers Cancel, so Cancel must be set after it.
    for (QAction *a : actions())
        a->setEnabled(!running);
    m_cancel->setEnabled(running);
    // Compare needs both hash lists non-empty, so an empty or unread document keeps it disabled.
    m_compare->setEnabled(!running && !m_hashes1.empty() && !m_hashes2.empty());
    m_diffReport->setEnabled(!running && m_hasComparison);
    m_viewMenu->setEnabled(!running && m_hasComparison);
    m_editMenu->setEnabled(!running && m_hasComparison);
    // Disabling a menu alone would leave its shortcuts live, because each action is also added to
    // the window, so every action is switched on its own.
    for (QAction *a : m_viewMenu->actions() + m_editMenu->actions())
        a->setEnabled(!running && m_hasComparison);
    m_previousButton->setEnabled(!running);
    m_nextButton->setEnabled(!running);
    m_grid->setEnabled(!running);
}

CompareOptions TCompareForm::options() const
{
    // Values go in the order of CompareOptions' fields: ignore case, ignore white space, no
    // timecodes.
    return {m_ignoreCase->isChecked(), m_ignoreWhiteSpace->isChecked(), m_noTimecodes->isChecked()};
}

void TCompareForm::LoadCurrentDocument(const Core::TMemManager &document, const QFont &editorFont,
                                       const QString &documentName)
{
    // Clears side 1 only, and first waits for any running comparison.
    ClearComparison(true, false);
    // A new document is built from the caller's texts and metadata instead of holding on to the
    // caller's document.
    auto copy = std::make_unique<Core::TMemManager>();
    copy->SetCount(0);
    for (const Core::MQText &text : document.Texts())
        copy->Add(text);
    copy->SetMetaData(document.GetMetaData());
    // An empty name keeps the file name from the copied metadata.
    if (!documentName.isEmpty())
        copy->GetMetaData().FileName = documentName;
    m_document1 = std::move(copy);

    QFont font = m_grid->font();
    font.setFamily(editorFont.family());
    // The point size is used when set; a font given in pixels reports a point size of -1, so its
    // pixel size is taken instead.
    if (editorFont.pointSizeF() > 0)
        font.setPointSizeF(editorFont.pointSizeF());
    else if (editorFont.pixelSize() > 0)
        font.setPixelSize(editorFont.pixelSize());
    m_grid->setFont(font);
    // The open filter is built once, lazily, from the import formats.
    if (m_filter.isEmpty() && m_imports)
        m_filter = OpenDialogFilter(m_imports());
    // Both sides are refilled because the row count follows the longer document. Unlike loadFile,
    // this does not start a comparison.
    computeHashes(1);
    fillSide(1);
    fillSide(2);
}

void TCompareForm::OpenSecondFile()
{
    // Pending events are handled before the modal file dialog opens.
    QCoreApplication::processEvents();
    open2();
}

QString TCompareForm::chooseFile(bool save)
{
    if (m_filter.isEmpty() && m_imports)
        m_filter = OpenDialogFilter(m_imports());
    const QString qtFilter =
        save ? QStringLiteral("HTML files (*.htm *.html)") : QtFileDialogFilter(m_filter);
    // When set, m_chooser replaces the dialog and gets the save flag and the Qt filter.
    if (m_chooser)
        return m_chooser(save, qtFilter);
    QFileDialog dialog(this, QString(), QString(), qtFilter);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("htm"));
        dialog.selectFile(QStringLiteral("Report.htm"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancel or no selection returns an empty name, which callers treat as nothing chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TCompareForm::open1()
{
    const QString name = chooseFile(false);
    if (!name.isEmpty())
        LoadFile1(name);
}

void TCompareForm::open2()
{
    const QString name = chooseFile(false);
    if (!name.isEmpty())
        LoadFile2(name);
}

bool TCompareForm::LoadFile1(const QString &fileName)
{
    return loadFile(1, fileName);
}
bool TCompareForm::LoadFile2(const QString &fileName)
{
    return loadFile(2, fileName);
}

bool TCompareForm::loadFile(int side, const QString &fileName)
{
    // A missing or non-regular path returns false without clearing anything or showing a prompt.
    if (!QFileInfo(fileName).isFile())
        return false;
    // Only the side being loaded is cleared; the other document and its hashes stay.
    ClearComparison(side == 1, side == 2);
    // A fresh document: the reader empties it first, and that must not touch metadata another
    // document uses.
    auto document = std::make_unique<Core::TMemManager>();
    const Core::Result<void> read =
        m_reader ? m_reader(fileName, *document)
                 : Core::Error{QStringLiteral("No reader for subtitle files.")};
    const bool ok = read.ok();
    if (ok) {
        document->GetMetaData().FileName = fileName;
    } else {
        // On a failed read the side becomes an empty document, so nothing the reader partly filled
        // stays shown or hashed.
        document = std::make_unique<Core::TMemManager>();
        document->SetCount(0);
    }
    (side == 1 ? m_document1 : m_document2) = std::move(document);
    // The grid and actions are updated before any error prompt, so the window already shows the
    // emptied side.
    computeHashes(side);
    fillSide(1);
    fillSide(2);
    updateActions();
    if (!ok) {
        m_prompts.message(Platform::Prompts::Kind::Error,
                          QStringLiteral("Could not read \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), read.error()),
                          Platform::Prompts::Button::Ok);
        return false;
    }
    // Compare runs on its own only when enabled: nothing running and both hash lists non-empty.
    if (m_compare->isEnabled())
        Compare();
    return true;
}

void TCompareForm::computeHashes(int side)
{
    const Core::TMemManager &doc = side == 1 ? *m_document1 : *m_document2;
    (side == 1 ? m_hashes1 : m_hashes2) = HashDocument(doc, options());
    updateActions();
}

void TCompareForm::fillSide(int side)
{
    const Core::TMemManager &doc = side == 1 ? *m_document1 : *m_document2;
    // The row count is that of the longer document; e.g. 120 and 95 lines give 120 rows, and rows
    // 95-119 are blank on side 2.
    const int rows = qMax(m_document1->Count(), m_document2->Count());
    if (m_grid->rowCount() != rows)
        m_grid->setRowCount(rows);
    // Edge lines are drawn unless both documents are empty.
    m_delegate->SetHasSubtitles(rows > 0);
    const int column = side == 1 ? 0 : 2;
    const bool noTimecodes = m_noTimecodes->isChecked();
    for (int i = 0; i < rows; ++i) {
        const bool has = i < doc.Count();
        m_grid->setItem(i, column, new QTableWidgetItem(has ? QString::number(i) : QString()));
        m_grid->setItem(
            i, column + 1,
            new QTableWidgetItem(has ? gridText(CompareLineAt(doc, i, noTimecodes)) : QString()));
        // cellBackground gives white while no comparison exists, which holds at every call site
        // after ClearComparison.
        for (int c : {column, column + 1})
            m_grid->item(i, c)->setBackground(cellBackground(i, c));
    }
}

void TCompareForm::ClearComparison(bool side1, bool side2)
{
    // Waits first, so a job's result cannot be applied over the documents being replaced.
    waitForCompare();
    if (side1) {
        // Replaced, never emptied through Clear: the old document's metadata may be shared.
        m_document1 = std::make_unique<Core::TMemManager>();
        m_document1->SetCount(0);
        m_hashes1.clear();
        m_lblFile1->setText(File1Caption);
    }
    if (side2) {
        m_document2 = std::make_unique<Core::TMemManager>();
        m_document2->SetCount(0);
        m_hashes2.clear();
        m_lblFile2->setText(File2Caption);
    }
    m_grid->setRowCount(0);
    // The diff is emptied so backgrounds, marks and reports stop using changes from the old
    // documents.
    m_diff->Clear();
    m_hasComparison = false;
    // Reset so the next click is not taken as a second click on the same row.
    m_lastRow = -1;
    for (QLabel *panel : m_statusPanels)
        panel->clear();
    updateActions();
}

void TCompareForm::Compare()
{
    // Returns silently while a job runs or when either side has no hashes.
    if (IsComparing() || m_hashes1.empty() || m_hashes2.empty())
        return;
    m_lblFile1->setText(File1Caption + m_document1->GetMetaData().FileName);
    m_lblFile2->setText(File2Caption + m_document2->GetMetaData().FileName);

    auto job = std::make_shared<CompareJob>();
    job->hashes1 = m_hashes1;
    job->hashes2 = m_hashes2;
    CompareJob *raw = job.get();
    // The hook checks the cancel flag and, when it is set, cancels the job's own TDiff. The raw
    // pointer stays valid because m_job and the finished lambda hold the job.
    job->diff->SetPumpHook([raw] {
        if (raw->cancel.load())
            raw->diff->Cancel();
    });
    job->thread = QThread::create([raw] {
        // Counts as completed only if Execute succeeded and no cancel was requested, so a cancel
        // that arrives just as Execute returns still discards the result.
        raw->completed = raw->diff->Execute(raw->hashes1, raw->hashes2) && !raw->cancel.load();
    });
    // The lambda keeps the job alive until the finished signal is handled on this form's thread.
    connect(job->thread, &QThread::finished, this, [this, job] { onCompareFinished(job); });
    m_job = job;
    // Grid and flag are cleared while the job runs, so marks and navigation cannot reach the
    // previous diff.
    m_grid->setRowCount(0);
    m_hasComparison = false;
    updateActions();
    // Restored exactly once per job, in onCompareFinished.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    job->thread->start();
}

void TCompareForm::CancelCompare()
{
    if (m_job) {
        // The flag also covers a cancel that lands after Execute returns, where calling Cancel on
        // the diff has no effect on the result.
        m_job->cancel.store(true);
        m_job->diff->Cancel();
    }
}

void TCompareForm::waitForCompare()
{
    if (!m_job)
        return;
    // A local copy is kept because onCompareFinished resets m_job.
    const std::shared_ptr<CompareJob> job = m_job;
    CancelCompare();
    // Blocks the GUI thread until the worker ends.
    job->thread->wait();
    // Handled at once here; when the queued finished signal arrives later, m_job no longer equals
    // job, so the result is applied only once.
    onCompareFinished(job);
}

void TCompareForm::onCompareFinished(const std::shared_ptr<CompareJob> &job)
{
    if (m_job != job)
        return; // already handled by waitForCompare
    m_job.reset();
    // deleteLater, because this can run from the thread's own finished signal.
    job->thread->deleteLater();
    QApplication::restoreOverrideCursor();
    if (job->completed) {
        // The job's TDiff replaces the displayed one.
        m_diff = std::move(job->diff);
        m_hasComparison = true;
        fillResult();
    } else {
        // On cancel or failure the grid stays empty, and finished reports false.
        m_diff->Clear();
        m_grid->setRowCount(0);
    }
    updateActions();
    emit finished(job->completed);
}

void TCompareForm::fillResult()
{
    const std::vector<CompareRecord> &changes = m_diff->Changes();
    const bool noTimecodes = m_noTimecodes->isChecked();
    // Updates are off during the bulk fill to avoid a repaint for each item.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    m_grid->setRowCount(int(changes.size()));
    m_delegate->SetHasSubtitles(m_document1->Count() > 0 || m_document2->Count() > 0);
    const int lineHeight = QFontMetrics(m_grid->font()).lineSpacing();
    for (int row = 0; row < int(changes.size()); ++row) {
        const CompareRecord &c = changes[size_t(row)];
        QString left, right;
        // Add rows have no document 1 line and delete rows have no document 2 line; their index
        // and text cells stay empty.
        if (c.Kind != dkAdd)
            left = gridText(CompareLineAt(*m_document1, c.Index1, noTimecodes));
        if (c.Kind != dkDelete)
            right = gridText(CompareLineAt(*m_document2, c.Index2, noTimecodes));
        const QString cells[4] = {c.Kind != dkAdd ? QString::number(c.Index1) : QString(), left,
                                  c.Kind != dkDelete ? QString::number(c.Index2) : QString(),
                                  right};
        for (int column = 0; column < 4; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells[column]));
        applyBackgrounds(row);
        // The height comes from the larger newline count; e.g. 2 lines on the left and 3 on the
        // right at 15 px spacing give 3*15+2 = 47, with 17 as the floor. The delegate may raise it
        // further for word wrap.
        const int lines = qMax(left.count(QLatin1Char('\n')), right.count(QLatin1Char('\n'))) + 1;
        m_grid->setRowHeight(row, qMax(17, lines * lineHeight + 2));
    }
    m_grid->setUpdatesEnabled(true);
    const QStringList texts = StatusTexts(m_diff->DiffStats());
    for (int i = 0; i < 4; ++i)
        m_statusPanels[i]->setText(texts[i]);
}

QColor TCompareForm::cellBackground(int row, int column) const
{
    const QColor face = palette().color(QPalette::Button);
    // Without a comparison every cell is white; rows past the change list get the button colour.
    if (!m_hasComparison || row >= m_diff->ChangeCount())
        return m_hasComparison ? face : QColor(Qt::white);
    const CompareRecord &c = m_diff->Changes()[size_t(row)];
    // A non-zero mark colours all four cells and overrides the kind colour.
    if (c.MarkColor != 0)
        return QColor::fromRgb(c.MarkColor);
    // Text columns are coloured by kind; index columns get the button colour.
    if (column == 1 || column == 3)
        return kindColor(c.Kind);
    return face;
}

void TCompareForm::applyBackgrounds(int row)
{
    for (int column = 0; column < 4; ++column) {
        if (QTableWidgetItem *item = m_grid->item(row, column))
            item->setBackground(cellBackground(row, column));
    }
}

int TCompareForm::selectedRow() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // Falls back to the current row when nothing is selected; that is -1 when there is none.
    return rows.isEmpty() ? m_grid->currentRow() : rows.constFirst().row();
}

void TCompareForm::SetMark(uint32_t color)
{
    const int row = selectedRow();
    // Ignored without a comparison, with no valid row, or while a job runs.
    if (!m_hasComparison || row < 0 || row >= m_diff->ChangeCount() || IsComparing())
        return;
    m_diff->ChangeRecord(row).MarkColor = color;
    applyBackgrounds(row);
}

void TCompareForm::clearAll(uint32_t color)
{
    if (!m_hasComparison || IsComparing())
        return;
    // Every row is repainted, since any of them may have carried the cleared colour.
    ClearMarks(*m_diff, color);
    for (int row = 0; row < m_grid->rowCount(); ++row)
        applyBackgrounds(row);
}

void TCompareForm::selectRow(int row, bool forward)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    const int top = m_grid->rowAt(0);
    const int bottom = m_grid->rowAt(m_grid->viewport()->height() - 1);
    // rowAt gives -1 below the last row, so bottom then falls back to the last row; e.g. top 10
    // and bottom 29 give 20 visible rows.
    const int visible = qMax(1, (bottom < 0 ? m_grid->rowCount() - 1 : bottom) - qMax(top, 0) + 1);
    m_grid->setCurrentCell(row, 0);
    m_grid->selectRow(row);
    // TopRowForNext and TopRowForPrevious pick the new top row; the grid scrolls only when it
    // changes.
    const int newTop = forward ? TopRowForNext(row, qMax(top, 0), visible, m_grid->rowCount())
                               : TopRowForPrevious(row, qMax(top, 0), visible);
    if (newTop != top && newTop >= 0)
        m_grid->scrollTo(m_grid->model()->index(newTop, 0), QAbstractItemView::PositionAtTop);
}

void TCompareForm::nextDifference()
{
    if (!m_hasComparison || IsComparing())
        return;
    const int from = selectedRow();
    const int row = NextDifference(m_diff->Changes(), from);
    // With nothing selected (from < 0) a row is always selected, at least row 0 when
    // NextDifference returns a negative value.
    if (row != from || from < 0)
        selectRow(qMax(row, 0), true);
}

void TCompareForm::previousDifference()
{
    if (!m_hasComparison || IsComparing())
        return;
    const int from = selectedRow();
    const int row = PreviousDifference(m_diff->Changes(), from);
    // An unchanged row means nothing to move to; selectRow also ignores a negative row.
    if (row != from)
        selectRow(row, false);
}

void TCompareForm::optionToggled()
{
    // Drops the result but keeps both documents, rehashes them under the new options and refills
    // the grid. Compare then runs only if both sides have hashes.
    ClearComparison(false, false);
    computeHashes(1);
    computeHashes(2);
    fillSide(1);
    fillSide(2);
    Compare();
}

void TCompareForm::askAndGenerateReport(bool differencesOnly)
{
    const QString name = chooseFile(true);
    if (!name.isEmpty())
        GenerateReport(name, differencesOnly);
}

bool TCompareForm::GenerateReport(const QString &fileName, bool differencesOnly)
{
    if (IsComparing())
        return false;
    const std::vector<CompareRecord> none;
    // Without a comparison the report gets an empty change list and default stats.
    const std::vector<CompareRecord> &changes = m_hasComparison ? m_diff->Changes() : none;
    Core::Widgets::TProgressForm progress(this);
    progress.SetMin(0);
    progress.SetMax(int(changes.size()));
    progress.SetSmooth(true);
    progress.SetCaption(QStringLiteral("Please wait generating report."));
    progress.SetPosition(0);
    progress.show();

    const Core::Result<QString> text = ReadReportTemplate(ReportTemplatePath());
    // A template read error is carried into written, so one prompt path reports either failure.
    Core::Result<void> written = text.ok() ? Core::Success() : Core::Result<void>(text.failure());
    if (text) {
        ReportOptions report;
        report.DifferencesOnly = differencesOnly;
        report.MarkInline = !m_dontMarkInline->isChecked();
        report.NoTimecodes = m_noTimecodes->isChecked();
        const QString html = BuildCompareReport(
            text.value(), changes, m_hasComparison ? m_diff->DiffStats() : TDiffStats{},
            *m_document1, *m_document2, report,
            [&progress](int position) { progress.SetPosition(position); });
        written = WriteReport(fileName, html);
    }
    progress.hide();
    if (!written)
        m_prompts.message(Platform::Prompts::Kind::Error, written.error(),
                          Platform::Prompts::Button::Ok);
    return written.ok();
}

QStringList TCompareForm::StatusPanels() const
{
    QStringList texts;
    for (const QLabel *panel : m_statusPanels)
        texts << panel->text();
    return texts;
}

QString TCompareForm::File1Label() const
{
    return m_lblFile1->text();
}
QString TCompareForm::File2Label() const
{
    return m_lblFile2->text();
}

void TCompareForm::updateColumnWidths()
{
    const int width = m_grid->viewport()->width();
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(2, 60);
    // The two text columns split what is left after the 60 px index columns; e.g. an 800 px
    // viewport gives 340 each.
    m_grid->setColumnWidth(1, qMax(0, (width - 120) / 2));
    m_grid->setColumnWidth(3, qMax(0, (width - 120) / 2));
}

void TCompareForm::closeEvent(QCloseEvent *event)
{
    // Only requests a cancel and does not wait; the destructor waits through waitForCompare.
    CancelCompare();
    QMainWindow::closeEvent(event);
}

bool TCompareForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize) {
        // The viewport's own resize: the grid's comes before the viewport has its new width.
        updateColumnWidths();
    } else if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click on the row that is already selected cycles its mark.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // rowAt gives -1 for a press below the last row, which the row >= 0 check rejects.
        const int row = m_grid->rowAt(mouse->position().toPoint().y());
        if (mouse->button() == Qt::LeftButton && row >= 0 && row == m_lastRow && m_hasComparison &&
            !IsComparing() && row < m_diff->ChangeCount()) {
            // NextMark picks the following mark from the current one, and only this row's
            // backgrounds are repainted.
            m_diff->ChangeRecord(row).MarkColor = NextMark(m_diff->GetChange(row).MarkColor);
            applyBackgrounds(row);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace Mq::Editing::CompareWidgets
