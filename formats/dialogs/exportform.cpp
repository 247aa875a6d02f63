// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportform.h"

#include <core/atomicfile.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <formats/registry/filefactory.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Mq::Formats::Dialogs {

using Registry::TExportFile;

// The base constructor builds the list, pages and buttons. This window then adds its own DVD
// entry, which needs PageControl1 to exist.
TExportForm::TExportForm(Registry::TFileFactory &registry, Platform::Prompts::Prompts &prompts,
                         DvdExport exportDvd, QWidget *parent)
    : TFormatPagesForm(Registry::ptExportFile, registry, prompts, parent),
      m_exportDvd(std::move(exportDvd))
{
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(QStringLiteral("Export"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicExport);
    auto *page = new QWidget(PageControl1());
    page->setObjectName(QStringLiteral("PhilipsDVDTab"));
    auto *label = new QLabel(QStringLiteral("No user definable properties yet"), page);
    (new QVBoxLayout(page))->addWidget(label, 0, Qt::AlignCenter);

    // The entry has the same plug-in type as the window, so AddFormat lists it. Because TabSheet
    // is already set, AddFormat adds this page to the stack instead of making an empty one.
    auto entry =
        TExportFile::Create(Registry::ptExportFile, QStringLiteral("PhilipsDVD"),
                            QStringLiteral("Philips dvd subtitling format"), QStringLiteral("zip"));
    entry->TabSheet = page;
    // Parent set to this window makes the base destructor clear TabSheet and Parent when the
    // window goes away.
    entry->Parent = this;
    // The entry outlives the window in the registry (the batch converter lists it too).
    QPointer<TExportForm> self(this);
    entry->OnSaveFile = [self](const QString &fileName, Core::TMemManager &document,
                               FormatOperation &op) {
        if (!self) {
            // The batch converter outlived the window that made the entry.
            op.warn(QStringLiteral("The export window is closed."));
            return false;
        }
        // Forwards to the writer the program passed in; its result is the entry's result.
        return self->m_exportDvd(fileName, document, op);
    };
    AddFormat(std::move(entry));
}

// Each value is kept on the base form and used by later pages, Browse and Ok.
void TExportForm::SetPreferences(Plugins::PluginHost *host, Core::TMemManager *document,
                                 const FolderPreferences &folders)
{
    SetPluginHost(host);
    SetDocument(document);
    SetFolders(folders);
}

bool TExportForm::Process(const QString &path, const TExportFile &entry,
                          Core::TMemManager &document, QStringList &warnings)
{
    // The registry picks the writer for the entry and collects its warnings into the caller's
    // list.
    return m_registry.SaveFile(path, &entry, document, &warnings);
}

QString TExportForm::RunFileDialog(const QString &folder, const QString &filter)
{
    // A save dialog, titled like the window, that starts in folder with the single-format filter.
    QFileDialog dialog(this, windowTitle(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const TExportFile *entry = CurrentEntry();
    // A name typed without an extension gets the current format's extension.
    if (entry)
        dialog.setDefaultSuffix(entry->FileType);
    // Cancel or an empty choice returns an empty string, which browse() treats as nothing chosen.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

QString TExportForm::WhyNotWritable(const QString &path)
{
    const QFileInfo target(path);
    const QByteArray name = QFile::encodeName(target.absoluteFilePath());
    struct stat st
    {
    };
    // When stat fails, the path names no file yet, so only the folder checks below apply.
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return QStringLiteral("%1 is a folder: type the name of a file.").arg(path);
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("%1 is no regular file; it cannot be replaced.").arg(path);
        // The mode bits too: root's access() allows what the writer refuses.
        if ((st.st_mode & 0222) == 0)
            return QStringLiteral("%1 is read-only; it cannot be replaced.").arg(path);
        if (::access(name.constData(), W_OK) != 0)
            return QStringLiteral("%1 cannot be written: %2").arg(path, Core::ErrnoText(errno));
    }
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The folder of %1 does not exist.").arg(path);
    // Creating a file in a folder needs both write and search permission on it.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("Nothing can be written into the folder of %1: %2")
            .arg(path, Core::ErrnoText(errno));
    return {};
}

bool TExportForm::MayUse(const QString &path)
{
    using Platform::Prompts::Button;
    // Found before the replace question and before any work, not after a whole export.
    if (const QString why = WhyNotWritable(path); !why.isEmpty()) {
        m_prompts.message(Platform::Prompts::Kind::Error, why, Button::Ok);
        return false;
    }
    // A typed name is not checked by any dialog; a name chosen with Browse was asked about there.
    if (!QFileInfo::exists(path) || ChosenByBrowse(path))
        return true;
    // The default answer is No, so Enter keeps the existing file.
    return m_prompts.message(
               Platform::Prompts::Kind::Confirmation,
               QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
               Button::Yes | Button::No, Button::No) == Button::Yes;
}

} // namespace Mq::Formats::Dialogs
