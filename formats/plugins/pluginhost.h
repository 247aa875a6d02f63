// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in host: compiles and registers every "*.rops" of the program's plug-in folder at
// start, makes one plug-in current again on demand and calls its functions by name against a
// document. One script engine holds one plug-in at a time; the log of the last load is a plain
// list of lines (the window that shows it is a thin dialog elsewhere).
//
// Trust: plug-ins are code. They load only from the folder the host is given (the program's own,
// never a user-writable one), and a folder or file that group or others may write is refused and
// logged. Stored programs are checked and recompiled by the engine on every load, so bytes a
// script overwrote can never run. Runs are bounded by a step limit, so a plug-in that loops
// forever stops with a run-time error.
//
// Not re-entrant: while a plug-in runs, making a plug-in current or calling one fails with a
// run-time error of the running script. Main thread only.
#pragma once

#include "objectmodel.h"

#include <formats/registry/exportfile.h>

#include <QStringList>

#include <functional>
#include <memory>

namespace Mq::Formats::Registry {
class TFileFactory;
}

namespace Mq::Formats::Plugins {

class PluginHost final : public Registry::IPluginHost
{
public:
    PluginHost();
    ~PluginHost() override;
    PluginHost(const PluginHost &) = delete;
    PluginHost &operator=(const PluginHost &) = delete;

    // The program's plug-in folder: "plugins" in the data folder.
    static QString DefaultPluginFolder();
    // Empty when path (a file or folder) is safe to load from; else why not.
    static QString UnsafeReason(const QString &path);

    // The main window, the current document (asked at every use, so a replaced document is seen)
    // and the settings store; gives the factory new views over them.
    void SetPreferences(QObject *mainForm, std::function<Core::TMemManager *()> document,
                        Core::TRegistryManager *store);
    // Plug-in entries go into this registry (a second entry of the same kind and name is left
    // out); replaces the factory's registration callbacks.
    void SetFileFactory(Registry::TFileFactory *registry);

    // Loads every plug-in of folder in name order (case ignored), stopping at the first that
    // fails. True when all loaded, or when there was nothing to load.
    bool LoadPlugins(const QString &folder);
    // Loads one plug-in: compile, run its main body, call InitPlugin. The log holds its lines.
    bool LoadPlugin(const QString &fileName);
    bool LoadSucceeded() const { return m_loadSucceeded; }
    const QStringList &Log() const { return m_log; }

    // Makes the plug-in of byteCode current with parent as its option page. False (after telling
    // the user) when it cannot run; the following calls then fail too.
    bool RunPluginByteCode(QObject *parent, const QByteArray &byteCode);
    // Runs a function of the current plug-in with document as the scripts' document; false on a
    // script error, an unknown name or a result that is not True. The swap is always undone.
    bool CallPluginFunction(const QVariantList &params, Core::TMemManager &document,
                            const QString &functionName);
    // A document-wide operation of a plug-in: the function runs on a copy, and what it changed
    // reaches the document as undo steps (one when the number of subtitles stays the same).
    bool RunDocumentOperation(const Registry::TExportFile &entry, Core::TMemManager &document);
    // The text of the last failure (compile, run-time or refusal), for messages.
    QString LastError() const { return m_lastError; }

    // IPluginHost, for the format registry.
    bool RunPluginByteCode(const Registry::TExportFile &entry) override;
    bool CallPluginFunction(const Registry::TExportFile &entry, const QString &fileName,
                            Core::TMemManager &document) override;

    PluginFactory &Factory() const { return *m_factory; }
    Platform::Script::ScriptEngine &Engine() const { return *m_engine; }
    // Where modal messages go ("Error executing Setcompiled script"); the default writes them to
    // the program log only.
    std::function<void(const QString &)> ShowMessage;
    // Statements per run before a plug-in is stopped.
    void SetStepLimit(qint64 steps);

private:
    void log(const QString &line, bool alsoToProgramLog = false);
    void logRuntimeError();
    void applyPreferences();
    // Refuses to start a run while one is in progress (a script error of the running script).
    void enter(const char *what);
    bool makeCurrent(QObject *parent, const QByteArray &byteCode);
    Registry::NativeFileFunction wrap(const Platform::Script::Callable &callable);

    std::unique_ptr<Platform::Script::ScriptEngine> m_engine;
    std::shared_ptr<PluginFactory> m_factory;
    QStringList m_log;
    QString m_lastError;
    bool m_loadSucceeded = false;
    bool m_current = false; // the engine holds a plug-in whose main body ran
    int m_running = 0;
    QObject *m_mainForm = nullptr;
    std::function<Core::TMemManager *()> m_document;
    Core::TMemManager *m_override = nullptr; // the document of the call in progress
    Core::TRegistryManager *m_store = nullptr;
};

} // namespace Mq::Formats::Plugins
