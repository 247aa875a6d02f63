// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugintools.h"

#include <app/mainwindow/commands/fileids.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/menulayout.h>
#include <app/startup/documentholder.h>
#include <core/memmanager.h>
#include <formats/registry/filefactory.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QProgressDialog>

#include <algorithm>

namespace Mq::App {

using Formats::Plugins::PluginRun;
using Platform::Prompts::Button;
using Platform::Prompts::Kind;

PluginRunDialog::PluginRunDialog(QWidget *parent) : m_parent(parent) {}

PluginRunDialog::~PluginRunDialog()
{
    delete m_dialog;
}

void PluginRunDialog::started(PluginRun kind, const QString &what)
{
    m_kind = kind;
    m_what = what;
    m_clock.start();
    m_events.start();
}

bool PluginRunDialog::cancelRequested()
{
    if (m_kind == PluginRun::StartUp || m_clock.elapsed() < DelayMs)
        return false;
    // Keeps the window painting; a few milliseconds apart is enough and costs the run little.
    const auto pump = [this] {
        if (m_events.elapsed() < 20)
            return;
        m_events.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // A read that reports its progress already shows the file progress dialog: its Cancel
    // stops the plug-in too, and a second dialog would only hide it.
    auto *other = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
    if (other && other != m_dialog) {
        pump();
        return other->wasCanceled();
    }
    if (!m_dialog) {
        // Over the modal window the run started from (File > Export or Import): a dialog owned by
        // the main window stacks beneath it, where its Cancel cannot be seen or reached.
        QWidget *owner =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent;
        m_dialog =
            new QProgressDialog(QStringLiteral("The plug-in \"%1\" is running...").arg(m_what),
                                QStringLiteral("Cancel"), 0, 0, owner);
        m_dialog->setObjectName(QStringLiteral("PluginProgress"));
        m_dialog->setWindowTitle(QStringLiteral("Marrowquill"));
        // Application-modal: while the plug-in runs nothing else may start one or change the
        // document it works on; the window still paints.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->show();
        // Its Cancel answers Escape and Space at once, wherever the focus was.
        m_dialog->raise();
        m_dialog->activateWindow();
    }
    pump();
    return m_dialog && m_dialog->wasCanceled();
}

void PluginRunDialog::finished()
{
    delete m_dialog;
}

PluginTools::PluginTools(TForm1 &window, DocumentHolder &document,
                         Formats::Plugins::PluginHost &host,
                         const Formats::Registry::TFileFactory &registry,
                         Platform::Prompts::Prompts &prompts)
    : m_window(window), m_document(document), m_host(host), m_registry(registry), m_prompts(prompts)
{}

void PluginTools::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    QMenu *tools = commands.menu(Cmd::MenuGroupTools);
    if (!tools)
        return;
    bool first = true;
    for (int i = 0; i < m_registry.Count(); ++i) {
        const Formats::Registry::TExportFile *entry = m_registry.Items(i);
        if (!entry || entry->PluginType != Formats::Registry::ptTool)
            continue;
        if (first)
            tools->addSeparator();
        first = false;
        QAction *action = tools->addAction(entry->Caption.isEmpty() ? entry->Name : entry->Caption);
        action->setObjectName(QStringLiteral("ToolsPlugin") + entry->Name);
        // Entries live in the registry until exit, as the window does.
        QObject::connect(action, &QAction::triggered, context, [this, entry] { RunTool(*entry); });
    }
}

void PluginTools::RunTool(const Formats::Registry::TExportFile &entry)
{
    // The tool works on what the subtitler sees, typing included.
    m_window.StoreEditor();
    Core::TMemManager &doc = m_document.current();
    const int steps = doc.UndoCount();
    if (auto ran = m_host.RunDocumentOperation(entry, doc); !ran) {
        m_prompts.message(
            Kind::Error,
            QStringLiteral("The tool \"%1\" did not run: %2").arg(entry.Caption, ran.error()),
            Button::Ok);
        return;
    }
    if (doc.UndoCount() == steps) {
        m_prompts.message(Kind::Information,
                          QStringLiteral("The tool \"%1\" changed nothing.").arg(entry.Caption),
                          Button::Ok);
        return;
    }
    // The editor shows the document as the tool left it (never stores its old text over it).
    doc.SetCurrent(std::clamp(doc.GetCurrent(), 0, doc.Count() - 1));
    m_window.ShowChangedDocument();
}

} // namespace Mq::App
