// SPDX-License-Identifier: GPL-3.0-or-later
#include "pluginhost.h"

#include <core/logging.h>
#include <core/memmanager.h>
#include <core/utils.h>
#include <formats/broadcast/fileroutines.h>
#include <formats/common/formatoperation.h>
#include <formats/registry/filefactory.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

// The text both the log line and the thrown ScriptException carry when enter() finds a run already
// in progress.
QString reentryText()
{
    return QStringLiteral(
        "A plug-in cannot make another plug-in current or call one while it runs");
}

// The program's resident memory in bytes; 0 when it cannot be read.
qint64 residentBytes()
{
    // Reads this process's statm entry, whose second field is the resident page count; below it is
    // converted to bytes by the page size. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[128];
    // One byte is held back so the text can be terminated for sscanf.
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    buffer[n] = 0;
    long long size = 0, resident = 0;
    if (std::sscanf(buffer, "%lld %lld", &size, &resident) != 2)
        return 0;
    // Example: 5000 resident pages at 4096 bytes a page give 20480000 bytes.
    return qint64(resident) * ::sysconf(_SC_PAGESIZE);
}

// steady_clock is used so that changes to the wall clock cannot lengthen or shorten a run's time
// budget.
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString durationText(qint64 ms)
{
    // Whole seconds read as seconds, otherwise as milliseconds: 30000 gives "30 s", 1500 gives
    // "1500 ms".
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

QString sizeText(qint64 bytes)
{
    // Whole mebibytes read as MB, otherwise as bytes: 268435456 gives "256 MB", 1000 gives "1000
    // bytes".
    return bytes % (1 << 20) == 0 ? QStringLiteral("%1 MB").arg(bytes >> 20)
                                  : QStringLiteral("%1 bytes").arg(bytes);
}

// The engine's text for a run its interrupt hook stopped.
const QString interruptedText = QStringLiteral("Script interrupted");
// LastRunCancelled compares the stop reason with this exact string, so shouldStop must assign it
// unchanged.
const QString CancelledText = QStringLiteral("Script stopped: cancelled");

// Builds the language lookups given to the object model, so plug-in scripts can convert between
// one-byte language codes and locale ids through the program's broadcast file routines.
ScantitlingLookups scantitlingLookups()
{
    // One routines object over the program's own tables, made on first use.
    auto routines = std::make_shared<std::unique_ptr<Broadcast::TFileRoutines>>();
    // The lambdas copy get, and get copies the shared_ptr, so toLocale and toCode, and every copy
    // of them, reach the same single routines object.
    auto get = [routines]() -> Broadcast::TFileRoutines & {
        if (!*routines)
            *routines =
                std::make_unique<Broadcast::TFileRoutines>(nullptr, Broadcast::BroadcastSettings{});
        return **routines;
    };
    ScantitlingLookups l;
    l.toLocale = [get](uint8_t code) { return get().ScantitlingLanguageToLocale(code); };
    // A locale with no matching row yields nullopt instead of a code.
    l.toCode = [get](uint16_t lcid) -> std::optional<uint8_t> {
        if (const auto row = get().LocaleToScantitlingLanguage(lcid))
            return row->code;
        return std::nullopt;
    };
    return l;
}

} // namespace

// One plug-in run: counted (the host refuses to start another while one is in progress); the
// outermost starts the run's clock and budgets and keeps the watcher informed.
class PluginHost::Run
{
public:
    // Only the outermost Run, made while m_running is 0, resets the per-run state. A nested Run
    // only counts up and down, so shouldStop keeps using the outer run's clock, memory base and
    // stop reason.
    Run(PluginHost &host, PluginRun kind, const QString &what)
        : m_host(host), m_outer(host.m_running == 0)
    {
        ++m_host.m_running;
        if (!m_outer)
            return;
        m_host.m_kind = kind;
        m_host.m_runStart = monotonicMs();
        // The memory baseline is read only when a memory limit is set; shouldStop measures growth
        // above it.
        m_host.m_baseMemory = m_host.m_limits.memoryBytes > 0 ? residentBytes() : 0;
        // The LogInfo budget and any stop reason left from the previous run are cleared, so each
        // outer run starts fresh.
        m_host.m_logged = 0;
        m_host.m_logFull = false;
        m_host.m_stopReason.clear();
        if (m_host.m_watcher)
            m_host.m_watcher->started(kind, what);
    }
    // The destructor also runs while an exception from the engine unwinds, so m_running returns to
    // its earlier value and later calls are not refused by enter().
    ~Run()
    {
        --m_host.m_running;
        if (m_outer && m_host.m_watcher)
            m_host.m_watcher->finished();
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

private:
    PluginHost &m_host;
    bool m_outer;
};

// Entries straight into a registry; a plug-in's progress goes nowhere.
class PluginHost::RegistryEntries final : public PluginRegistrations
{
public:
    explicit RegistryEntries(Registry::TFileFactory &registry) : m_registry(registry) {}
    // Exports and imports go through the same duplicate check.
    void AddExport(std::unique_ptr<Registry::TExportFile> entry) override { add(std::move(entry)); }
    void AddImport(std::unique_ptr<Registry::TExportFile> entry) override { add(std::move(entry)); }
    void FileStatus(int) override {}

private:
    void add(std::unique_ptr<Registry::TExportFile> entry)
    {
        // This is a linear scan: an entry whose type and name both match one already registered is
        // dropped with a log line, so the plug-in loaded first keeps the name. LoadPlugins sorts
        // the files so this outcome is repeatable.
        for (int i = 0; i < m_registry.Count(); ++i) {
            const Registry::TExportFile *other = m_registry.Items(i);
            if (other->PluginType == entry->PluginType && other->Name == entry->Name) {
                Core::LogLine(QStringLiteral("Plug-in format \"%1\" of %2 left out: the name is "
                                             "taken")
                                  .arg(entry->Name, entry->FileName));
                return;
            }
        }
        // Ownership of the entry passes to the registry only here; a refused entry is destroyed on
        // return.
        m_registry.Add(std::move(entry));
    }

    Registry::TFileFactory &m_registry;
};

// Before anything is compiled, the engine gets the object model, the LogInfo routine, the
// Application variable and the interrupt hook. SetLimits then applies default-constructed limits.
PluginHost::PluginHost(FormatPrompter *prompter)
    : m_prompter(prompter), m_engine(std::make_unique<ScriptEngine>()),
      m_factory(std::make_shared<PluginFactory>())
{
    m_factory->PluginPath = DefaultPluginFolder();
    // When a plug-in hands the factory a script routine, it comes back through wrap(), which binds
    // the routine to its own program.
    m_factory->Wrap = [this](const Callable &callable) { return wrap(callable); };
    RegisterObjectModel(*m_engine, m_factory, scantitlingLookups());
    m_engine->addFunction(QStringLiteral("procedure LogInfo(str: WideString);"),
                          [this](CallContext &c) { logInfo(c.toString(0)); });
    m_engine->setVariable(QStringLiteral("Application"),
                          std::make_shared<ControlObject>(QCoreApplication::instance()));
    // The engine polls this hook while it executes. A true answer ends the script, and runError
    // then swaps the engine's generic text for m_stopReason.
    m_engine->setInterruptHook([this] { return shouldStop(); });
    SetLimits(PluginLimits{});
}

PluginHost::~PluginHost()
{
    // The engine may keep the factory a little longer than the registrations live.
    m_factory->SetRegistrations(nullptr);
}

QString PluginHost::DefaultPluginFolder()
{
    return Core::GetDataFolder() + QStringLiteral("/plugins");
}

// Returns an empty string when the path passes, otherwise a reason for the log and the error
// result. A path that group or others can write is refused; for a symbolic link, the folder
// holding its resolved target is checked too.
QString PluginHost::UnsafeReason(const QString &path)
{
    namespace fs = std::filesystem;
    const fs::path p(QFile::encodeName(path).toStdString());
    std::error_code ec;
    const auto writableByOthers = [](fs::perms perms) {
        return (perms & (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
    };
    // fs::status follows links, so these permissions belong to the target; a missing path sets ec
    // and gives the "cannot be read" reason.
    const fs::file_status status = fs::status(p, ec);
    if (ec)
        return QStringLiteral("\"%1\" cannot be read: %2")
            .arg(path, QString::fromLocal8Bit(ec.message().c_str()));
    if (writableByOthers(status.permissions()))
        return QStringLiteral("\"%1\" can be changed by other users (group or others may write it)")
            .arg(path);
    // A link is judged by what it leads to, and the folder that holds that.
    if (fs::is_symlink(fs::symlink_status(p, ec))) {
        // canonical resolves every link in the chain, so a link leading to a missing file fails
        // here.
        const fs::path target = fs::canonical(p, ec);
        if (ec)
            return QStringLiteral("\"%1\" is a broken link").arg(path);
        const fs::file_status folder = fs::status(target.parent_path(), ec);
        if (ec || writableByOthers(folder.permissions()))
            return QStringLiteral("\"%1\" leads to a folder other users can change").arg(path);
    }
    return {};
}

// Stores the main form, a getter for the open document and the settings store. The getter is
// called on each applyPreferences, so the factory sees whichever document is open at that moment.
void PluginHost::SetPreferences(QObject *mainForm, std::function<Core::TMemManager *()> document,
                                Core::TRegistryManager *store)
{
    m_mainForm = mainForm;
    m_document = std::move(document);
    m_store = store;
    m_engine->setVariable(QStringLiteral("Self"), std::make_shared<ControlObject>(mainForm));
    applyPreferences();
}

void PluginHost::applyPreferences()
{
    // A document set for a running call (m_override) wins over the open one; with neither, the
    // factory gets null.
    Core::TMemManager *document = m_override ? m_override : m_document ? m_document() : nullptr;
    m_factory->SetPreferences(m_mainForm, document, m_store);
}

// Without a registrations object, plug-in formats go straight into the registry through
// RegistryEntries. The registry is also given this host so it can call back to run byte code.
void PluginHost::SetFileFactory(Registry::TFileFactory *registry,
                                PluginRegistrations *registrations)
{
    registry->SetPluginHost(this);
    m_registryEntries = std::make_unique<RegistryEntries>(*registry);
    m_factory->SetRegistrations(registrations ? registrations : m_registryEntries.get());
}

void PluginHost::SetStepLimit(qint64 steps)
{
    m_limits.steps = steps;
    m_engine->setStepLimit(steps);
}

// A length of zero or less means no limit; the engine then gets the largest qint32 value instead.
void PluginHost::SetLimits(const PluginLimits &limits)
{
    m_limits = limits;
    m_engine->setStepLimit(limits.steps);
    const qint64 unbounded = std::numeric_limits<qint32>::max();
    m_engine->setMemoryLimits(limits.stringLength > 0 ? limits.stringLength : unbounded,
                              limits.arrayLength > 0 ? limits.arrayLength : unbounded);
}

// Outside a run this never stops anything. Once a reason is set it stays until the next outer run,
// so every later poll stops too, including one during InitPlugin after the main body. The checks
// go time, then memory, then a watcher cancel. Only start-up and tool runs have a time limit;
// other kinds get 0, which disables it.
bool PluginHost::shouldStop()
{
    if (m_running == 0)
        return false;
    if (!m_stopReason.isEmpty())
        return true;
    const qint64 timeLimit = m_kind == PluginRun::StartUp ? m_limits.startUpMs
                             : m_kind == PluginRun::Tool  ? m_limits.toolMs
                                                          : 0;
    // Example: with toolMs 30000 and a run started at 1000 ms, a poll at 31001 ms sets "time limit
    // of 30 s reached".
    if (timeLimit > 0 && monotonicMs() - m_runStart > timeLimit)
        m_stopReason =
            QStringLiteral("Script stopped: time limit of %1 reached").arg(durationText(timeLimit));
    else if (m_limits.memoryBytes > 0 && residentBytes() - m_baseMemory > m_limits.memoryBytes)
        m_stopReason = QStringLiteral("Script stopped: memory limit of %1 reached")
                           .arg(sizeText(m_limits.memoryBytes));
    else if (m_watcher && m_watcher->cancelRequested())
        m_stopReason = CancelledText;
    return !m_stopReason.isEmpty();
}

bool PluginHost::LastRunCancelled() const
{
    return m_stopReason == CancelledText;
}

// The engine reports every hook stop with the same generic text. When the host has set a reason,
// that reason replaces both the text and the parameter, so logs and users see why the run stopped.
RuntimeErrorRecord PluginHost::runError(RuntimeErrorRecord e) const
{
    if (!m_stopReason.isEmpty() && e.text == interruptedText) {
        e.text = m_stopReason;
        e.parameter = m_stopReason;
    }
    return e;
}

QString PluginHost::runErrorText(const RuntimeErrorRecord &record) const
{
    const RuntimeErrorRecord e = runError(record);
    // A row of 0 or less means the engine gave no position, and the text stands alone.
    return e.row > 0 ? QStringLiteral("%1 (row %2, column %3)").arg(e.text).arg(e.row).arg(e.column)
                     : e.text;
}

// During a run with a logBytes limit, plug-in lines count against the limit in UTF-8 bytes;
// otherwise they are always written.
void PluginHost::logInfo(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    if (m_limits.logBytes <= 0 || m_running == 0) {
        Core::LogLine(line);
        return;
    }
    if (m_logFull)
        return;
    // Example: with logBytes 1024 and 1000 bytes already logged, a 30-byte line sets m_logFull,
    // and no later line from this run is written, even a shorter one.
    if (m_logged + bytes.size() > m_limits.logBytes) {
        // Said once; a plug-in logging in a loop must not fill the disk or hold up the run.
        m_logFull = true;
        Core::LogLine(QStringLiteral("LogInfo: the plug-in wrote %1 of its log limit of %2 in "
                                     "this run; its later lines are left out")
                          .arg(sizeText(m_logged), sizeText(m_limits.logBytes)));
        return;
    }
    m_logged += bytes.size();
    Core::LogLine(line);
}

// m_log gathers the messages of the current load or call; only lines flagged for it also reach the
// program log.
void PluginHost::log(const QString &line, bool alsoToProgramLog)
{
    m_log.append(line);
    if (alsoToProgramLog)
        Core::LogLine(line);
}

// Writes the error as several log lines, then keeps its one-line form with position as the last
// error for failure().
void PluginHost::logRuntimeError(const RuntimeErrorRecord &record)
{
    const RuntimeErrorRecord e = runError(record);
    log(QStringLiteral("%1 at %2.%3").arg(e.text).arg(e.routine).arg(e.offset));
    log(QStringLiteral("Position (%1, %2)").arg(e.row).arg(e.column));
    log(QStringLiteral("ExecErrorParam: ") + e.parameter);
    log(QStringLiteral("ExecErrorProcNo: %1").arg(e.routine));
    log(QStringLiteral("ExecErrorPosition: %1").arg(e.offset));
    // The original record is passed because runErrorText applies runError itself.
    m_lastError = runErrorText(record);
}

// Called at each public entry that would compile, load or run script code. It does nothing when no
// run is in progress. During one it throws, which ends the current script instead of swapping the
// program the engine is executing.
void PluginHost::enter(const char *what)
{
    if (m_running == 0)
        return;
    m_lastError = reentryText();
    Core::LogLine(QStringLiteral("%1: %2").arg(QLatin1String(what), m_lastError));
    // Reached from a host routine of the running script: that script stops with the reason.
    throw ScriptException(m_lastError);
}

// A missing folder counts as success, and an unsafe one as failure. Files ending in rops, in any
// case, load in sorted order; the first one that fails stops the rest, and its error is the
// result.
Core::Result<void> PluginHost::LoadPlugins(const QString &folder)
{
    m_log.clear();
    if (!QFileInfo(folder).isDir()) {
        // No plug-in folder: nothing to load is no failure.
        m_loadSucceeded = true;
        return Core::Success();
    }
    if (const QString reason = UnsafeReason(folder); !reason.isEmpty()) {
        log(QStringLiteral("Refused: ") + reason, true);
        m_lastError = reason;
        m_loadSucceeded = false;
        return failure();
    }
    QFileInfoList files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (info.suffix().compare(QLatin1String("rops"), Qt::CaseInsensitive) == 0)
            files.append(info);
    // The listing order of the file system is arbitrary; the order decides which formats come
    // first and where loading stops.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        // Names compare case-insensitively first. Names that differ only in case fall back to the
        // exact comparison so the order stays total, e.g. "A.rops" before "a.rops".
        const int c = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.fileName() < b.fileName();
    });
    // Each LoadPlugin resets m_loadSucceeded itself, so this value stands only when the list is
    // empty.
    m_loadSucceeded = true;
    for (const QFileInfo &file : files)
        if (auto loaded = LoadPlugin(file.filePath()); !loaded)
            return loaded;
    return Core::Success();
}

// Compiles one file, runs its main body, then calls InitPlugin; loading succeeds only when
// InitPlugin returns true. Both the file and the folder holding it must pass UnsafeReason before
// anything is read.
Core::Result<void> PluginHost::LoadPlugin(const QString &fileName)
{
    enter("LoadPlugin");
    m_log.clear();
    // Cleared first so that a refused or failed compile does not leave the previous plug-in marked
    // ready for CallPluginFunction.
    m_current = false;
    m_loadSucceeded = false;
    log(QStringLiteral("Compiling: ") + fileName, true);
    QString reason = UnsafeReason(fileName);
    if (reason.isEmpty())
        reason = UnsafeReason(QFileInfo(fileName).absolutePath());
    if (!reason.isEmpty()) {
        log(QStringLiteral("Refused: ") + reason, true);
        m_lastError = reason;
        return failure();
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("\"%1\" cannot be read: %2").arg(fileName, file.errorString());
        log(m_lastError, true);
        return failure();
    }
    // Compiler messages are logged whether or not compiling succeeded, so warnings appear too.
    const bool compiled = m_engine->compile(file.readAll());
    for (const CompilerMessage &m : m_engine->messages())
        log(QStringLiteral("Compiler: ") + m.toString());
    if (!compiled) {
        log(QStringLiteral("Compiling failed"));
        m_lastError = m_engine->firstError().toString();
        Core::LogLine(fileName + QStringLiteral(": ") + m_lastError);
        return failure();
    }
    log(QStringLiteral("Compiled succesfully"));
    // Stamped before the main body runs, so that whatever it registers carries its own plug-in.
    m_factory->m_sFileName = fileName;
    m_factory->m_sPluginByteCode = m_engine->program();
    m_factory->m_pParent = nullptr;
    applyPreferences();
    // The main body and InitPlugin share one start-up budget.
    Run run(*this, PluginRun::StartUp, QFileInfo(fileName).fileName());
    // A failing main body is only logged; InitPlugin still runs and decides the result.
    if (const RunResult<void> ran = m_engine->runMain(); ran)
        log(QStringLiteral("Succesfully executed"));
    else
        logRuntimeError(ran.failure());
    // From here the program stays current even if InitPlugin fails, so CallPluginFunction can
    // still reach it.
    m_current = true;
    // A main body stopped by a limit has used the budget up: InitPlugin fails at once.
    const RunResult<QVariant> init = m_engine->callFunction(QStringLiteral("InitPlugin"));
    if (init && init->toBool()) {
        log(QStringLiteral("Succesfully executed"));
        m_loadSucceeded = true;
        return Core::Success();
    }
    if (init) {
        m_lastError = QStringLiteral("InitPlugin returned False");
        log(m_lastError);
    } else
        logRuntimeError(init.failure());
    Core::LogLine(fileName + QStringLiteral(": ") + m_lastError);
    return failure();
}

Core::Error PluginHost::failure() const
{
    return Core::Error{m_lastError};
}

// Loads compiled byte code into the engine and runs its main body so the plug-in's routines can be
// called. On failure it returns false with m_lastError set. The run's kind and watcher text come
// from m_nextKind and m_nextWhat, which a caller's NextRun sets.
bool PluginHost::makeCurrent(QObject *parent, const QByteArray &byteCode)
{
    enter("RunPluginByteCode");
    m_current = false;
    m_factory->m_pParent = parent;
    if (!m_engine->loadProgram(byteCode)) {
        m_lastError = m_engine->firstError().text;
        return false;
    }
    applyPreferences();
    RunResult<void> ran;
    {
        // The inner scope ends the Run before the result is examined, so the watcher hears
        // finished first.
        Run run(*this, m_nextKind, m_nextWhat);
        ran = m_engine->runMain();
    }
    if (!ran) {
        m_lastError = runErrorText(ran.failure());
        return false;
    }
    m_current = true;
    return true;
}

Core::Result<void> PluginHost::RunPluginByteCode(QObject *parent, const QByteArray &byteCode)
{
    if (makeCurrent(parent, byteCode))
        return Core::Success();
    const QString message = QStringLiteral("Error executing Setcompiled script\n") + m_lastError;
    if (m_prompter)
        m_prompter->inform(message);
    else
        Core::LogLine(message);
    return failure();
}

// Calls a function of the current plug-in with the given document shown in place of the open one,
// and succeeds only when the function returns true. The previous override is put back afterwards,
// on success and failure alike.
Core::Result<void> PluginHost::CallPluginFunction(const QVariantList &params,
                                                  Core::TMemManager &document,
                                                  const QString &functionName)
{
    enter("CallPluginFunction");
    if (!m_current) {
        m_lastError = QStringLiteral("No plug-in is ready to run \"%1\"").arg(functionName);
        return failure();
    }
    Core::TMemManager *saved = m_override;
    m_override = &document;
    applyPreferences();
    std::optional<RunResult<QVariant>> result;
    {
        Run run(*this, m_nextKind, m_nextWhat.isEmpty() ? functionName : m_nextWhat);
        result = m_engine->callFunction(functionName, params);
    }
    const bool ok = result->ok();
    if (!ok)
        m_lastError = runErrorText(result->failure());
    else if (!result->value().toBool())
        m_lastError = QStringLiteral("%1 returned False").arg(functionName);
    m_override = saved;
    applyPreferences();
    if (ok && result->value().toBool())
        return Core::Success();
    return failure();
}

namespace {

// What the runs inside a call are for (the watcher's text and the time limit); restored after.
class NextRun
{
public:
    // Keeps references to the host's fields and their old values, then overwrites them; the
    // destructor writes the old values back. The entry's kind and caption therefore apply only for
    // the duration of one call.
    NextRun(PluginRun &kind, QString &what, PluginRun newKind, const QString &newWhat)
        : m_kind(kind), m_what(what), m_savedKind(kind), m_savedWhat(what)
    {
        kind = newKind;
        what = newWhat;
    }
    ~NextRun()
    {
        m_kind = m_savedKind;
        m_what = m_savedWhat;
    }
    NextRun(const NextRun &) = delete;
    NextRun &operator=(const NextRun &) = delete;

private:
    PluginRun &m_kind;
    QString &m_what;
    PluginRun m_savedKind;
    QString m_savedWhat;
};

PluginRun kindOf(const Registry::TExportFile &entry)
{
    // Tool entries get the tool time limit; every other type runs as File, which has none.
    return entry.PluginType == Registry::ptTool ? PluginRun::Tool : PluginRun::File;
}

// Keeps the file an export is about to write over, and puts it back unless the export succeeds:
// a stopped or failed plug-in leaves what was stored before.
class KeptFile
{
public:
    // The copy is made beside the target under a unique name, so the rename in restore stays
    // within one folder.
    explicit KeptFile(const QString &fileName) : m_fileName(fileName)
    {
        const QFileInfo info(fileName);
        // Whatever stands there (a link too) is never removed; only a plain file is kept.
        m_existed = info.exists() || info.isSymLink();
        if (!info.isFile())
            return;
        // QTemporaryFile only reserves a unique name here. It is closed and removed so that
        // QFile::copy, which does not overwrite, can create it. If either step fails, m_copy stays
        // empty and restore leaves the file as the plug-in left it.
        QTemporaryFile copy(fileName + QStringLiteral(".XXXXXX.kept"));
        copy.setAutoRemove(false);
        if (!copy.open())
            return;
        m_copy = copy.fileName();
        copy.close();
        QFile::remove(m_copy);
        if (!QFile::copy(fileName, m_copy))
            m_copy.clear();
    }
    // A successful restore clears m_copy, so only an unused copy is deleted here.
    ~KeptFile()
    {
        if (!m_copy.isEmpty())
            QFile::remove(m_copy);
    }
    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;

    void restore()
    {
        if (!m_existed) {
            QFile::remove(m_fileName);
            return;
        }
        if (m_copy.isEmpty())
            return;
        // A rename over the old name: nobody sees a half-restored file.
        if (std::rename(QFile::encodeName(m_copy).constData(),
                        QFile::encodeName(m_fileName).constData()) == 0)
            m_copy.clear();
    }

private:
    QString m_fileName, m_copy;
    bool m_existed = false;
};

} // namespace

// The registry's callback to make an entry's plug-in current. A failure is thrown with the
// plug-in's file and reason instead of returning false.
bool PluginHost::RunPluginByteCode(const Registry::TExportFile &entry)
{
    const NextRun next(m_nextKind, m_nextWhat, kindOf(entry), entry.Caption);
    // The registry reports the reason with the file it was working on; no box of our own.
    if (!makeCurrent(entry.TabSheet, entry.ByteCode))
        throw std::runtime_error(QStringLiteral("the plug-in \"%1\" cannot run: %2")
                                     .arg(entry.FileName, m_lastError)
                                     .toStdString());
    return true;
}

// Runs the entry's process function on fileName. For export entries the old file is kept first and
// put back when the call fails; a failure with a reason is thrown as runtime_error for the
// registry to report.
bool PluginHost::CallPluginFunction(const Registry::TExportFile &entry, const QString &fileName,
                                    Core::TMemManager &document)
{
    const NextRun next(m_nextKind, m_nextWhat, kindOf(entry), entry.Caption);
    // Cleared so that a reason left from an earlier call cannot be thrown for this one.
    m_lastError.clear();
    std::optional<KeptFile> kept;
    if (entry.PluginType == Registry::ptExportFile)
        kept.emplace(fileName);
    if (CallPluginFunction({fileName}, document, entry.ProcessFileFunction))
        return true;
    if (kept)
        kept->restore();
    if (!m_lastError.isEmpty())
        throw std::runtime_error(m_lastError.toStdString());
    return false;
}

// Turns a script routine that a plug-in registered into a native load function for the registry.
// Each call shows the passed document to the plug-in, runs the routine as a File run, then
// restores the previous override. A runtime error becomes a warning on the operation.
Registry::NativeFileFunction PluginHost::wrap(const Callable &callable)
{
    // Pinned: it runs in the program it came from, whichever plug-in is current by then.
    const Callable pinned = callable.pinned();
    return
        [this, pinned](const QString &fileName, Core::TMemManager &document, FormatOperation &op) {
            enter("OnLoadFile");
            Core::TMemManager *saved = m_override;
            m_override = &document;
            applyPreferences();
            std::optional<RunResult<QVariant>> result;
            {
                Run run(*this, PluginRun::File, QFileInfo(fileName).fileName());
                result = pinned.call({fileName});
            }
            m_override = saved;
            applyPreferences();
            if (!result->ok())
                op.warn(runErrorText(result->failure()));
            // The load counts as done only when the routine ran and returned true.
            return result->ok() && result->value().toBool();
        };
}

// Runs a tool entry on a clone of the document, then copies only the differing middle range back
// as one undoable change. The script never edits the live document, so a failed or stopped tool
// leaves it as it was.
Core::Result<void> PluginHost::RunDocumentOperation(const Registry::TExportFile &entry,
                                                    Core::TMemManager &document)
{
    const NextRun next(m_nextKind, m_nextWhat, PluginRun::Tool, entry.Caption);
    // The caller says why it did not run; no message box of our own.
    if (!makeCurrent(entry.TabSheet, entry.ByteCode))
        return failure();
    const std::unique_ptr<Core::TMemManager> copy = document.Clone();
    // An empty file name is passed, since the tool works on the copy and not on a file.
    if (!CallPluginFunction({QString()}, *copy, entry.ProcessFileFunction))
        return failure();
    // The editor always shows a subtitle: a tool that removed all leaves a new document's one.
    if (copy->Count() == 0)
        copy->AddEmpty();
    // Only the changed middle reaches the document: the subtitles both ends have in common stay.
    const int n = document.Count(), m = copy->Count();
    // head counts equal subtitles from the start and tail from the end. The tail loop is bounded
    // by what head left, so the two ranges never overlap.
    int head = 0;
    while (head < n && head < m && document.At(head) == copy->At(head))
        ++head;
    int tail = 0;
    while (tail < n - head && tail < m - head &&
           document.At(n - 1 - tail) == copy->At(m - 1 - tail))
        ++tail;
    // Example: for document A B C D and copy A X Y Z D, head is 1 and tail is 1, so removed is 2
    // and added is 3. B and C become X and Y, and Z is inserted at index 3.
    const int removed = n - head - tail, added = m - head - tail;
    if (removed == 0 && added == 0)
        return Core::Success();
    // One undo action: changed subtitles first, then the ones removed or added, joined to them.
    const int changed = std::min(removed, added);
    if (changed > 0) {
        // The modify record is pushed before the range is overwritten.
        document.PushRangeUndo(head, head + changed - 1, Core::urModified);
        for (int i = head; i < head + changed; ++i)
            document.Put(i, copy->At(i));
    }
    if (removed > changed) {
        document.PushRangeUndo(head + changed, head + removed - 1, Core::urDeleted);
        // Deletion runs from the highest index down, so the indexes still to be deleted do not
        // shift.
        for (int i = head + removed - 1; i >= head + changed; --i)
            document.Delete(i);
    } else if (added > changed) {
        for (int i = head + changed; i < head + added; ++i)
            document.Insert(i, copy->At(i));
        // For insertions the undo record is pushed after the subtitles exist, unlike the modify
        // and delete records, which come before the change.
        document.PushRangeUndo(head + changed, head + added - 1, Core::urInserted);
    }
    // When two records were pushed, they are joined so one undo reverts the whole tool run.
    if (changed > 0 && removed != added)
        document.JoinLastUndoSteps();
    return Core::Success();
}

} // namespace Mq::Formats::Plugins
