// SPDX-License-Identifier: GPL-3.0-or-later
#include "formatpagesform.h"

#include <core/logging.h>
#include <core/memmanager.h>
#include <formats/plugins/pluginhost.h>
#include <formats/registry/filefactory.h>
#include <platform/prompts/prompts.h>

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Mq::Formats::Dialogs {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;
using Registry::TExportFile;

// The window stays on top of other windows.
TFormatPagesForm::TFormatPagesForm(Registry::TPluginType kind, Registry::TFileFactory &registry,
                                   Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_registry(registry),
      m_prompts(prompts), m_kind(kind)
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FileFormatCombo"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setFrameShape(QFrame::StyledPanel);
    m_filePath = new QLineEdit(this);
    m_filePath->setObjectName(QStringLiteral("FilePath"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    // Plain text, so a path or error text containing markup characters is shown as written.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->hide();
    m_browse = new QPushButton(QStringLiteral("Browse"), this);
    m_browse->setObjectName(QStringLiteral("BrowseButton"));
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addWidget(m_pages, 2);
    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("File:"), this));
    file->addWidget(m_filePath, 1);
    file->addWidget(m_browse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(file);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(560, 340);

    // Switching the list row switches the page and, once visible, runs the format's show function.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { showPage(row); });
    // A click on the list's empty part clears the selection but not the current row: the format
    // Ok would use must stay marked.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // setSelected emits the signal again, but the selection is then non-empty, so this runs
        // only once.
        if (m_list->selectedItems().isEmpty() && m_list->currentItem())
            m_list->currentItem()->setSelected(true);
    });
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Only entries whose Parent is this window are detached; an entry whose page was given by its
// creator keeps its pointers.
TFormatPagesForm::~TFormatPagesForm()
{
    // The registry outlives the window: its entries must not keep pointing at the pages.
    for (TExportFile *entry : std::as_const(m_entries)) {
        if (entry->Parent == this) {
            entry->TabSheet = nullptr;
            entry->Parent = nullptr;
        }
    }
}

// The registry takes ownership of every kept entry. m_entries holds non-owning pointers keyed by
// name, valid while the registry keeps the entries.
void TFormatPagesForm::AddFormat(std::unique_ptr<TExportFile> entry)
{
    if (!entry)
        return;
    // A duplicate with the same type and name is logged and dropped, and the unique_ptr destroys
    // it.
    if (entry->PluginType != m_kind) {
        // A tool: found in the registry by the Tools menu, never offered as a file format.
        for (int i = 0; i < m_registry.Count(); ++i) {
            const TExportFile *other = m_registry.Items(i);
            if (other->PluginType == entry->PluginType && other->Name == entry->Name) {
                Core::LogLine(QStringLiteral("Plug-in entry \"%1\" of %2 left out: the name is "
                                             "taken")
                                  .arg(entry->Name, entry->FileName));
                return;
            }
        }
        m_registry.Add(std::move(entry));
        return;
    }
    // A second format with an already listed name is logged and destroyed; the first one stays.
    if (m_entries.contains(entry->Name)) {
        Core::LogLine(QStringLiteral("Format \"%1\" of %2 left out: the name is taken")
                          .arg(entry->Name, entry->FileName));
        return;
    }
    TExportFile *kept = entry.get();
    // An entry with no page gets an empty one named after it, owned by the stack and detached
    // again by the destructor.
    if (!kept->TabSheet) {
        auto *page = new QWidget(m_pages);
        page->setObjectName(kept->Name);
        kept->TabSheet = page;
        kept->Parent = this;
    }
    auto *page = qobject_cast<QWidget *>(kept->TabSheet);
    // A page created with the stack as parent is not in the stack until addWidget, so it is added
    // unless already there.
    if (page && m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    auto *item =
        new QListWidgetItem(QStringLiteral("%1 (*.%2)").arg(kept->Caption, kept->FileType), m_list);
    // The name links the list item back to its entry in m_entries and is what CurrentEntry looks
    // up.
    item->setData(Qt::UserRole, kept->Name);
    m_entries.insert(kept->Name, kept);
    m_registry.Add(std::move(entry));
}

int TFormatPagesForm::FormatCount() const
{
    // Counts listed formats only; tools added to the registry are not included.
    return m_list->count();
}

TExportFile *TFormatPagesForm::CurrentEntry() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? m_entries.value(item->data(Qt::UserRole).toString()) : nullptr;
}

QWidget *TFormatPagesForm::PageOf(const QString &name) const
{
    const TExportFile *entry = m_entries.value(name);
    return entry ? qobject_cast<QWidget *>(entry->TabSheet) : nullptr;
}

void TFormatPagesForm::showEvent(QShowEvent *event)
{
    // Whole captions: the list is as wide as its widest one (plug-ins add formats until now).
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() +
                            m_list->verticalScrollBar()->sizeHint().width());
    QDialog::showEvent(event);
    // A spontaneous show keeps the status line and current page as they were.
    if (event->spontaneous())
        return;
    m_status->hide();
    // On the first showing, row 0 becomes current and its signal shows the page. When the row is
    // already set, no signal comes, so showPage is called directly to run the show function again.
    if (m_list->count() > 0 && m_list->currentRow() < 0)
        m_list->setCurrentRow(0); // shows its page
    else
        showPage(m_list->currentRow());
}

void TFormatPagesForm::showPage(int row)
{
    // The row only tells whether there is a current item; the entry comes from the current list
    // item.
    const TExportFile *entry = row >= 0 ? CurrentEntry() : nullptr;
    if (!entry)
        return;
    if (auto *page = qobject_cast<QWidget *>(entry->TabSheet))
        m_pages->setCurrentWidget(page);
    // While hidden, only the page switches; the show function runs when showEvent calls showPage.
    if (isVisible())
        runShowFunction(*entry);
}

void TFormatPagesForm::runShowFunction(const TExportFile &entry)
{
    // Without a show function, plug-in host or document, the page is left as it is and nothing is
    // reported.
    if (entry.OnShowFunction.isEmpty() || !m_host || !m_document)
        return;
    // The entry's byte code runs first with its page; the show function is called only if that
    // succeeded. An empty error text gets a message naming the format.
    auto ran = m_host->RunPluginByteCode(entry.TabSheet, entry.ByteCode);
    if (ran)
        ran = m_host->CallPluginFunction({}, *m_document, entry.OnShowFunction);
    if (ran)
        return;
    const QString error = ran.error();
    m_prompts.message(
        Kind::Error,
        error.isEmpty()
            ? QStringLiteral("The page of \"%1\" could not be set up.").arg(entry.Caption)
            : error,
        Button::Ok);
}

void TFormatPagesForm::browse()
{
    const TExportFile *entry = CurrentEntry();
    if (!entry) {
        m_prompts.message(Kind::Information, QStringLiteral("Choose a format first."), Button::Ok);
        return;
    }
    QString folder = m_lastFolder;
    // The subtitle directory wins only when set and "use last selected folder" is off. Otherwise
    // Browse starts where the last chosen file was.
    if (!m_folders.UseLastSelectedFolder && !m_folders.SubtitleDirectory.isEmpty())
        folder = m_folders.SubtitleDirectory;
    const QString filter = QStringLiteral("%1 (*.%2)").arg(entry->Caption, entry->FileType);
    const QString chosen = ChooseFile ? ChooseFile(folder, filter) : RunFileDialog(folder, filter);
    if (chosen.isEmpty())
        return;
    m_lastFolder = QFileInfo(chosen).absolutePath();
    // Remembered so MayUse can skip its replace question for the name the file dialog already
    // asked about.
    m_browsed = chosen;
    m_filePath->setText(chosen);
}

bool TFormatPagesForm::MayUse(const QString &)
{
    // The base form allows any path; subclasses may check it or ask first.
    return true;
}

bool TFormatPagesForm::ChosenByBrowse(const QString &path) const
{
    // Compares as QFileInfo, so the same file written as a different path string can still match.
    // No browse yet means no match.
    return !m_browsed.isEmpty() && QFileInfo(path) == QFileInfo(m_browsed);
}

void TFormatPagesForm::accept()
{
    const QString path = m_filePath->text().trimmed();
    if (path.isEmpty()) {
        m_prompts.message(Kind::Information, QStringLiteral("Specify a filename"), Button::Ok);
        return;
    }
    const TExportFile *entry = CurrentEntry();
    if (!entry || !m_document) {
        m_prompts.message(Kind::Information, QStringLiteral("Choose a format first."), Button::Ok);
        return;
    }
    m_status->hide();
    // MayUse may show its own message or question; a false result leaves the window open with the
    // name unchanged.
    if (!MayUse(path))
        return;
    // The warnings are kept in a member, so they are still there after the call.
    QStringList &warnings = m_warnings;
    warnings.clear();
    if (Process(path, *entry, *m_document, warnings)) {
        // done() closes directly; calling accept() here would run this override again.
        done(QDialog::Accepted);
        return;
    }
    // Either way the window stays, with the name, for another try.
    if (m_registry.LastRunCancelled()) {
        // The subtitler's own choice: no error to report.
        m_status->setText(StoppedText(path));
        m_status->show();
        return;
    }
    // Example: a failed save of a.zip gives "Error saving: a.zip" and then one warning per line.
    QString text = ErrorPrefix() + path;
    if (!warnings.isEmpty())
        text += QLatin1Char('\n') + warnings.join(QLatin1Char('\n'));
    m_prompts.message(Kind::Error, text, Button::Ok);
}

} // namespace Mq::Formats::Dialogs
