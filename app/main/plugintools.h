// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-ins in the running editor: each tool a plug-in registers is an item of the Tools menu
// whose run changes the document as one undo step (the editor is stored first and shows the
// result after), and a window keeps the editor responsive while any plug-in runs: after half a
// second it shows a busy dialog whose Cancel stops the run. References must outlive the objects.
// Main thread only.
#pragma once

#include <app/mainwindow/commandregistry.h>
#include <formats/plugins/pluginhost.h>

#include <QElapsedTimer>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace Mq::Formats::Registry {
class TFileFactory;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class DocumentHolder;
class TForm1;

// The busy dialog ("PluginProgress") of tool runs and file reads and writes; start-up runs have
// their time limit only, before the window is up.
class PluginRunDialog final : public Formats::Plugins::PluginRunWatcher
{
public:
    explicit PluginRunDialog(QWidget *parent);
    ~PluginRunDialog() override;

    void started(Formats::Plugins::PluginRun kind, const QString &what) override;
    bool cancelRequested() override;
    void finished() override;
    int DelayMs = 500;

private:
    QWidget *m_parent;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_clock, m_events;
    Formats::Plugins::PluginRun m_kind = Formats::Plugins::PluginRun::StartUp;
    QString m_what;
};

class PluginTools final : public CommandArea
{
public:
    PluginTools(TForm1 &window, DocumentHolder &document, Formats::Plugins::PluginHost &host,
                const Formats::Registry::TFileFactory &registry,
                Platform::Prompts::Prompts &prompts);

    // One item per registered tool at the end of the Tools menu, captioned as the plug-in says.
    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    void RunTool(const Formats::Registry::TExportFile &entry);

private:
    TForm1 &m_window;
    DocumentHolder &m_document;
    Formats::Plugins::PluginHost &m_host;
    const Formats::Registry::TFileFactory &m_registry;
    Platform::Prompts::Prompts &m_prompts;
};

} // namespace Mq::App
