// SPDX-License-Identifier: GPL-3.0-or-later
#include "autosaverecoveryform.h"

#include <core/widgets/progressform.h>
#include <formats/recovery/backuplist.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace Mq::Formats::Dialogs {

using Recovery::BackupListModel;

// Every child widget and the model are given this dialog as parent, so Qt deletes them with it.
// The model must exist before the tree's setModel call, which the initialiser order ensures.
TAutoSaveRecoveryForm::TAutoSaveRecoveryForm(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts), m_model(new BackupListModel(this)),
      m_tree(new QTreeView(this)), m_ok(new QPushButton(QStringLiteral("Ok"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_compare(new QPushButton(QStringLiteral("Compare"), this))
{
    setObjectName(QStringLiteral("AutoSaveRecoveryForm"));
    setWindowTitle(QStringLiteral("Select which backup file to load:"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicBackupRecovery);
    m_tree->setObjectName(QStringLiteral("AutoSaveTree"));
    m_tree->setModel(m_model);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(false); // two-line cells
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = m_tree->header();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSortIndicatorShown(true);
    // Widths in pixels for the three named columns; with Interactive resize mode the user can
    // still drag them.
    m_tree->setColumnWidth(BackupListModel::DateColumn, 150);
    m_tree->setColumnWidth(BackupListModel::FileNameColumn, 180);
    m_tree->setColumnWidth(BackupListModel::StatisticsColumn, 200);
    // The indicator is set before sorting is enabled because enabling sorting sorts by the current
    // indicator, so the first order is newest date first.
    header->setSortIndicator(BackupListModel::DateColumn, Qt::DescendingOrder);
    m_tree->setSortingEnabled(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_compare);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select which backup file to load:"), this));
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
    resize(580, 360);

    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TAutoSaveRecoveryForm::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TAutoSaveRecoveryForm::reject);
    m_compare->setObjectName(QStringLiteral("CompareButton"));
    // Off until a row is selected; the selection handler below switches it on and off.
    m_compare->setEnabled(false);
    // Keeps m_selectedPath in step with the single selected row. The view row is used directly as
    // the model row because the tree shows the model with no proxy between. An empty selection
    // clears the path.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
        m_selectedPath = rows.isEmpty() ? QString() : m_model->entry(rows.first().row()).path;
        m_compare->setEnabled(!rows.isEmpty());
    });
    // Selecting first makes the selection handler set m_selectedPath before accept() checks it, so
    // a double-click never meets the "No file selected" prompt.
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        m_tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        accept();
    });
}

void TAutoSaveRecoveryForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program requests (such as exec) reload. Spontaneous ones, like a restore from
    // minimised, keep the current list and selection.
    if (!event->spontaneous())
        reload();
}

void TAutoSaveRecoveryForm::reload()
{
    // Cleared so a true from an earlier showing cannot survive into this one.
    m_recover = false;
    m_progressShown = false;
    QList<Recovery::BackupEntry> entries = Recovery::ListBackupFiles(m_folder);
    if (!entries.isEmpty()) {
        // Every header is read now, so the list never reads files while it paints.
        Core::Widgets::TProgressForm progress(this);
        progress.SetMin(0);
        // The range runs from 0 to count-1, and the callback passes the number of files read. With
        // 5 backups the range is 0..4, and after the fifth header done is 5, so position 4 reaches
        // the end.
        progress.SetMax(int(entries.size()) - 1);
        progress.SetPosition(0);
        progress.SetCaption(QStringLiteral("Please wait while loading files..."));
        progress.show();
        m_progressShown = true;
        Recovery::ReadBackupHeaders(entries, [&](int done) {
            progress.SetPosition(done - 1);
            // Lets the progress window paint while headers are read. Other events are dispatched
            // here too.
            QCoreApplication::processEvents();
        });
        progress.close();
    }
    // The entries are moved into the model and are not used afterwards.
    m_model->setEntries(std::move(entries));
    const QHeaderView *header = m_tree->header();
    // Sorts by whichever column and order the header shows now, so a sort the user picked survives
    // a reload.
    m_model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    // Clearing after the reload means no row is preselected. The explicit path and button resets
    // also cover the case where nothing was selected, so no selection signal fires.
    m_tree->selectionModel()->clearSelection();
    m_selectedPath.clear();
    m_compare->setEnabled(false);
}

void TAutoSaveRecoveryForm::accept()
{
    // An empty path keeps the dialog open and leaves m_recover false.
    if (m_selectedPath.isEmpty()) {
        m_prompts.showMessage(QStringLiteral("No file selected! Please select one."));
        return;
    }
    m_recover = true;
    QDialog::accept();
}

void TAutoSaveRecoveryForm::reject()
{
    m_recover = false;
    QDialog::reject();
}

// CustomizeWindowHint with only WindowTitleHint gives a title bar with no close, minimise or
// maximise buttons.
TAutoSaveForm::TAutoSaveForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AutoSaveForm"));
    setWindowTitle(QStringLiteral("Autosave"));
    auto *label = new QLabel(QStringLiteral("Autosaving......."), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    // Sizes the window to fit the label.
    adjustSize();
}

} // namespace Mq::Formats::Dialogs
