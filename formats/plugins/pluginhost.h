// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in host: compiles and registers every "*.rops" of the program's plug-in folder at
// start, makes one plug-in current again on demand and calls its functions by name against a
// document. One script engine holds one plug-in at a time; the log of the last load is a plain
// list of lines (the window that shows it is a thin dialog elsewhere).
//
// Trust: plug-ins are code. They load only from the folder the host is given (the program's own,
// never a user-writable one), and a folder or file that group or others may write is refused and
// logged. Stored programs are checked and recompiled by the engine on every load, so bytes a
// script overwrote can never run. Every run is bounded (PluginLimits): by statements, by time at
// start-up and for tools, by the growth of the program's memory, and in what it may write to the
// program log; reads and writes of files can be cancelled through the run watcher instead of a
// time limit. A stopped run ends with a run-time error that names the limit, and what it would
// have changed (the document, a file it was saving over) stays as it was.
//
// Not re-entrant: while a plug-in runs, making a plug-in current or calling one fails with a
// run-time error of the running script. Main thread only.
#pragma once

#include "objectmodel.h"

#include <core/result.h>
#include <formats/registry/exportfile.h>

#include <QStringList>

#include <functional>
#include <memory>

namespace Mq::Formats {
class FormatPrompter;
}
namespace Mq::Formats::Registry {
class TFileFactory;
}

namespace Mq::Formats::Plugins {

// What a plug-in run is for; decides its time limit and whether the subtitler can cancel it.
enum class PluginRun {
    StartUp, // main body and InitPlugin while the program starts
    Tool,    // a tool's run on the document
    File     // an import or export of a file
};

// The bounds of one run. A value of 0 switches that bound off.
struct PluginLimits
{
    qint64 steps = 50'000'000;      // statements
    int startUpMs = 3000;           // main body and InitPlugin of one plug-in, together
    int toolMs = 5000;              // a tool's run; file runs have Cancel instead
    qint64 memoryBytes = 512 << 20; // growth of the program's resident memory during the run
    qint64 stringLength = 32 << 20; // characters of one string, checked before allocating
    qint64 arrayLength = 4 << 20;   // elements of one array, checked before allocating
    qint64 logBytes = 256 << 10;    // LogInfo text (UTF-8) per run; later lines are left out
};

// Kept informed while plug-ins run, on the main thread: the window shows its Cancel dialog from
// here and keeps painting. cancelRequested is asked every few milliseconds of a run.
class PluginRunWatcher
{
public:
    virtual ~PluginRunWatcher() = default;
    virtual void started(PluginRun kind, const QString &what) = 0;
    // True once the subtitler asked to stop the run.
    virtual bool cancelRequested() = 0;
    virtual void finished() = 0;
};

class PluginHost final : public Registry::IPluginHost
{
public:
    // prompter: where modal messages go ("Error executing Setcompiled script"); null: the program
    // log only. Not owned; must outlive the host.
    explicit PluginHost(FormatPrompter *prompter = nullptr);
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
    // Runs the registry's plug-in entries. The entries plug-ins register go to registrations (not
    // owned), or without them into this registry (a second entry of the same kind and name is
    // left out).
    void SetFileFactory(Registry::TFileFactory *registry,
                        PluginRegistrations *registrations = nullptr);

    // Loads every plug-in of folder in name order (case ignored), stopping at the first that
    // fails (with its reason). Succeeds when all loaded, or when there was nothing to load.
    Core::Result<void> LoadPlugins(const QString &folder);
    // Loads one plug-in: compile, run its main body, call InitPlugin. The log holds its lines;
    // a failure carries its reason (compile, run-time or refusal).
    Core::Result<void> LoadPlugin(const QString &fileName);
    bool LoadSucceeded() const { return m_loadSucceeded; }
    const QStringList &Log() const { return m_log; }

    // Makes the plug-in of byteCode current with parent as its option page. Fails (after telling
    // the user) when it cannot run; the following calls then fail too.
    Core::Result<void> RunPluginByteCode(QObject *parent, const QByteArray &byteCode);
    // Runs a function of the current plug-in with document as the scripts' document; fails on a
    // script error, an unknown name or a result that is not True. The swap is always undone.
    Core::Result<void> CallPluginFunction(const QVariantList &params, Core::TMemManager &document,
                                          const QString &functionName);
    // A document-wide operation of a plug-in: the function runs on a copy, and what it changed
    // reaches the document as undo steps (one when the number of subtitles stays the same).
    Core::Result<void> RunDocumentOperation(const Registry::TExportFile &entry,
                                            Core::TMemManager &document);

    // IPluginHost, for the format registry.
    bool RunPluginByteCode(const Registry::TExportFile &entry) override;
    bool LastRunCancelled() const override;
    bool CallPluginFunction(const Registry::TExportFile &entry, const QString &fileName,
                            Core::TMemManager &document) override;

    PluginFactory &Factory() const { return *m_factory; }
    Platform::Script::ScriptEngine &Engine() const { return *m_engine; }
    // Statements per run before a plug-in is stopped.
    void SetStepLimit(qint64 steps);
    void SetLimits(const PluginLimits &limits);
    const PluginLimits &Limits() const { return m_limits; }
    // Not owned; null: runs are bounded by the limits alone.
    void SetWatcher(PluginRunWatcher *watcher) { m_watcher = watcher; }

private:
    class Run;
    class RegistryEntries;
    void log(const QString &line, bool alsoToProgramLog = false);
    void logInfo(const QString &line);
    // Asked by the engine every few milliseconds of a run: true stops it (m_stopReason says why).
    bool shouldStop();
    // A run's error record, with the reason the host stopped it.
    Platform::Script::RuntimeErrorRecord runError(Platform::Script::RuntimeErrorRecord e) const;
    QString runErrorText(const Platform::Script::RuntimeErrorRecord &e) const;
    void logRuntimeError(const Platform::Script::RuntimeErrorRecord &e);
    void applyPreferences();
    // Refuses to start a run while one is in progress (a script error of the running script).
    void enter(const char *what);
    bool makeCurrent(QObject *parent, const QByteArray &byteCode);
    // The last failure (m_lastError) as a result.
    Core::Error failure() const;
    Registry::NativeFileFunction wrap(const Platform::Script::Callable &callable);

    FormatPrompter *m_prompter;
    std::unique_ptr<Platform::Script::ScriptEngine> m_engine;
    std::shared_ptr<PluginFactory> m_factory;
    std::unique_ptr<RegistryEntries> m_registryEntries;
    QStringList m_log;
    QString m_lastError;
    bool m_loadSucceeded = false;
    bool m_current = false; // the engine holds a plug-in whose main body ran
    int m_running = 0;
    PluginLimits m_limits;
    PluginRunWatcher *m_watcher = nullptr;
    PluginRun m_kind = PluginRun::Tool;     // of the run in progress or about to start
    qint64 m_runStart = 0;                  // monotonic ms
    qint64 m_baseMemory = 0;                // resident bytes at the start of the run
    qint64 m_logged = 0;                    // LogInfo bytes of the run
    QString m_stopReason;                   // why the host stopped the run; empty: it did not
    bool m_logFull = false;                 // the run's later LogInfo lines are left out
    PluginRun m_nextKind = PluginRun::Tool; // what the next run is for, and its name
    QString m_nextWhat;
    QObject *m_mainForm = nullptr;
    std::function<Core::TMemManager *()> m_document;
    Core::TMemManager *m_override = nullptr; // the document of the call in progress
    Core::TRegistryManager *m_store = nullptr;
};

} // namespace Mq::Formats::Plugins
