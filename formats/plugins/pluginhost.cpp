// SPDX-License-Identifier: GPL-3.0-or-later
#include "pluginhost.h"

#include <core/logging.h>
#include <core/memmanager.h>
#include <core/utils.h>
#include <formats/broadcast/fileroutines.h>
#include <formats/registry/filefactory.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

// Enough for any real import or export of a long film; a plug-in that loops forever is stopped
// after a few seconds at most.
constexpr qint64 DefaultStepLimit = 50'000'000;

QString reentryText()
{
    return QStringLiteral(
        "A plug-in cannot make another plug-in current or call one while it runs");
}

// Counts a script run; the host refuses to start another while one is in progress.
class RunGuard
{
public:
    explicit RunGuard(int &running) : m_running(running) { ++m_running; }
    ~RunGuard() { --m_running; }
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;

private:
    int &m_running;
};

ScantitlingLookups scantitlingLookups()
{
    // One routines object over the program's own tables, made on first use.
    auto routines = std::make_shared<std::unique_ptr<Broadcast::TFileRoutines>>();
    auto get = [routines]() -> Broadcast::TFileRoutines & {
        if (!*routines)
            *routines =
                std::make_unique<Broadcast::TFileRoutines>(nullptr, Broadcast::BroadcastSettings{});
        return **routines;
    };
    ScantitlingLookups l;
    l.toLocale = [get](uint8_t code) { return get().ScantitlingLanguageToLocale(code); };
    l.toCode = [get](uint16_t lcid) -> std::optional<uint8_t> {
        if (const auto row = get().LocaleToScantitlingLanguage(lcid))
            return row->code;
        return std::nullopt;
    };
    return l;
}

} // namespace

PluginHost::PluginHost()
    : m_engine(std::make_unique<ScriptEngine>()), m_factory(std::make_shared<PluginFactory>())
{
    m_factory->PluginPath = DefaultPluginFolder();
    m_factory->Wrap = [this](const Callable &callable) { return wrap(callable); };
    RegisterObjectModel(*m_engine, m_factory, scantitlingLookups());
    m_engine->addFunction(QStringLiteral("procedure LogInfo(str: WideString);"),
                          [](CallContext &c) { Core::LogLine(c.toString(0)); });
    m_engine->setVariable(QStringLiteral("Application"),
                          std::make_shared<ControlObject>(QCoreApplication::instance()));
    m_engine->setStepLimit(DefaultStepLimit);
    ShowMessage = [](const QString &text) { Core::LogLine(text); };
}

PluginHost::~PluginHost() = default;

QString PluginHost::DefaultPluginFolder()
{
    return Core::GetDataFolder() + QStringLiteral("/plugins");
}

QString PluginHost::UnsafeReason(const QString &path)
{
    namespace fs = std::filesystem;
    const fs::path p(QFile::encodeName(path).toStdString());
    std::error_code ec;
    const auto writableByOthers = [](fs::perms perms) {
        return (perms & (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
    };
    const fs::file_status status = fs::status(p, ec);
    if (ec)
        return QStringLiteral("\"%1\" cannot be read: %2")
            .arg(path, QString::fromLocal8Bit(ec.message().c_str()));
    if (writableByOthers(status.permissions()))
        return QStringLiteral("\"%1\" can be changed by other users (group or others may write it)")
            .arg(path);
    // A link is judged by what it leads to, and the folder that holds that.
    if (fs::is_symlink(fs::symlink_status(p, ec))) {
        const fs::path target = fs::canonical(p, ec);
        if (ec)
            return QStringLiteral("\"%1\" is a broken link").arg(path);
        const fs::file_status folder = fs::status(target.parent_path(), ec);
        if (ec || writableByOthers(folder.permissions()))
            return QStringLiteral("\"%1\" leads to a folder other users can change").arg(path);
    }
    return {};
}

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
    Core::TMemManager *document = m_override ? m_override : m_document ? m_document() : nullptr;
    m_factory->SetPreferences(m_mainForm, document, m_store);
}

void PluginHost::SetFileFactory(Registry::TFileFactory *registry)
{
    registry->SetPluginHost(this);
    auto add = [registry](std::unique_ptr<Registry::TExportFile> entry) {
        for (int i = 0; i < registry->Count(); ++i) {
            const Registry::TExportFile *other = registry->Items(i);
            if (other->PluginType == entry->PluginType && other->Name == entry->Name) {
                Core::LogLine(QStringLiteral("Plug-in format \"%1\" of %2 left out: the name is "
                                             "taken")
                                  .arg(entry->Name, entry->FileName));
                return;
            }
        }
        registry->Add(std::move(entry));
    };
    m_factory->DoAddExport = add;
    m_factory->DoAddImport = add;
}

void PluginHost::SetStepLimit(qint64 steps)
{
    m_engine->setStepLimit(steps);
}

void PluginHost::log(const QString &line, bool alsoToProgramLog)
{
    m_log.append(line);
    if (alsoToProgramLog)
        Core::LogLine(line);
}

void PluginHost::logRuntimeError()
{
    const RuntimeErrorRecord e = m_engine->lastError();
    log(QStringLiteral("%1 at %2.%3").arg(e.text).arg(e.routine).arg(e.offset));
    log(QStringLiteral("Position (%1, %2)").arg(e.row).arg(e.column));
    log(QStringLiteral("ExecErrorParam: ") + e.parameter);
    log(QStringLiteral("ExecErrorProcNo: %1").arg(e.routine));
    log(QStringLiteral("ExecErrorPosition: %1").arg(e.offset));
    m_lastError =
        e.row > 0 ? QStringLiteral("%1 (row %2, column %3)").arg(e.text).arg(e.row).arg(e.column)
                  : e.text;
}

void PluginHost::enter(const char *what)
{
    if (m_running == 0)
        return;
    m_lastError = reentryText();
    Core::LogLine(QStringLiteral("%1: %2").arg(QLatin1String(what), m_lastError));
    // Reached from a host routine of the running script: that script stops with the reason.
    throw ScriptException(m_lastError);
}

bool PluginHost::LoadPlugins(const QString &folder)
{
    m_log.clear();
    if (!QFileInfo(folder).isDir()) {
        // No plug-in folder: nothing to load is no failure.
        m_loadSucceeded = true;
        return true;
    }
    if (const QString reason = UnsafeReason(folder); !reason.isEmpty()) {
        log(QStringLiteral("Refused: ") + reason, true);
        m_lastError = reason;
        m_loadSucceeded = false;
        return false;
    }
    QFileInfoList files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (info.suffix().compare(QLatin1String("rops"), Qt::CaseInsensitive) == 0)
            files.append(info);
    // The listing order of the file system is arbitrary; the order decides which formats come
    // first and where loading stops.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const int c = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.fileName() < b.fileName();
    });
    m_loadSucceeded = true;
    for (const QFileInfo &file : files)
        if (!LoadPlugin(file.filePath()))
            return false;
    return true;
}

bool PluginHost::LoadPlugin(const QString &fileName)
{
    enter("LoadPlugin");
    m_log.clear();
    m_current = false;
    m_loadSucceeded = false;
    log(QStringLiteral("Compiling: ") + fileName, true);
    QString reason = UnsafeReason(fileName);
    if (reason.isEmpty())
        reason = UnsafeReason(QFileInfo(fileName).absolutePath());
    if (!reason.isEmpty()) {
        log(QStringLiteral("Refused: ") + reason, true);
        m_lastError = reason;
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("\"%1\" cannot be read: %2").arg(fileName, file.errorString());
        log(m_lastError, true);
        return false;
    }
    const bool compiled = m_engine->compile(file.readAll());
    for (const CompilerMessage &m : m_engine->messages())
        log(QStringLiteral("Compiler: ") + m.toString());
    if (!compiled) {
        log(QStringLiteral("Compiling failed"));
        m_lastError = m_engine->firstError().toString();
        Core::LogLine(fileName + QStringLiteral(": ") + m_lastError);
        return false;
    }
    log(QStringLiteral("Compiled succesfully"));
    // Stamped before the main body runs, so that whatever it registers carries its own plug-in.
    m_factory->m_sFileName = fileName;
    m_factory->m_sPluginByteCode = m_engine->program();
    m_factory->m_pParent = nullptr;
    applyPreferences();
    bool ok;
    {
        RunGuard guard(m_running);
        ok = m_engine->runMain();
    }
    if (ok)
        log(QStringLiteral("Succesfully executed"));
    else
        logRuntimeError();
    m_current = true;
    QVariant result;
    {
        RunGuard guard(m_running);
        ok = m_engine->callFunction(QStringLiteral("InitPlugin"), {}, &result);
    }
    if (ok && result.toBool()) {
        log(QStringLiteral("Succesfully executed"));
        m_loadSucceeded = true;
        return true;
    }
    if (ok) {
        m_lastError = QStringLiteral("InitPlugin returned False");
        log(m_lastError);
    } else
        logRuntimeError();
    Core::LogLine(fileName + QStringLiteral(": ") + m_lastError);
    return false;
}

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
    bool ok;
    {
        RunGuard guard(m_running);
        ok = m_engine->runMain();
    }
    if (!ok) {
        m_lastError = m_engine->lastErrorText();
        return false;
    }
    m_current = true;
    return true;
}

bool PluginHost::RunPluginByteCode(QObject *parent, const QByteArray &byteCode)
{
    if (makeCurrent(parent, byteCode))
        return true;
    ShowMessage(QStringLiteral("Error executing Setcompiled script\n") + m_lastError);
    return false;
}

bool PluginHost::CallPluginFunction(const QVariantList &params, Core::TMemManager &document,
                                    const QString &functionName)
{
    enter("CallPluginFunction");
    if (!m_current) {
        m_lastError = QStringLiteral("No plug-in is ready to run \"%1\"").arg(functionName);
        return false;
    }
    Core::TMemManager *saved = m_override;
    m_override = &document;
    applyPreferences();
    QVariant result;
    bool ok;
    {
        RunGuard guard(m_running);
        ok = m_engine->callFunction(functionName, params, &result);
    }
    if (!ok) {
        const RuntimeErrorRecord e = m_engine->lastError();
        m_lastError =
            e.row > 0
                ? QStringLiteral("%1 (row %2, column %3)").arg(e.text).arg(e.row).arg(e.column)
                : e.text;
    } else if (!result.toBool())
        m_lastError = QStringLiteral("%1 returned False").arg(functionName);
    m_override = saved;
    applyPreferences();
    return ok && result.toBool();
}

bool PluginHost::RunPluginByteCode(const Registry::TExportFile &entry)
{
    // The registry reports the reason with the file it was working on; no box of our own.
    if (!makeCurrent(entry.TabSheet, entry.ByteCode))
        throw std::runtime_error(QStringLiteral("the plug-in \"%1\" cannot run: %2")
                                     .arg(entry.FileName, m_lastError)
                                     .toStdString());
    return true;
}

bool PluginHost::CallPluginFunction(const Registry::TExportFile &entry, const QString &fileName,
                                    Core::TMemManager &document)
{
    m_lastError.clear();
    if (CallPluginFunction({fileName}, document, entry.ProcessFileFunction))
        return true;
    if (!m_lastError.isEmpty())
        throw std::runtime_error(m_lastError.toStdString());
    return false;
}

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
            QVariant result;
            bool ok;
            {
                RunGuard guard(m_running);
                ok = pinned.call({fileName}, &result);
            }
            m_override = saved;
            applyPreferences();
            if (!ok)
                op.warn(m_engine->lastErrorText());
            return ok && result.toBool();
        };
}

bool PluginHost::RunDocumentOperation(const Registry::TExportFile &entry,
                                      Core::TMemManager &document)
{
    if (!RunPluginByteCode(entry.TabSheet, entry.ByteCode))
        return false;
    const std::unique_ptr<Core::TMemManager> copy = document.Clone();
    if (!CallPluginFunction({QString()}, *copy, entry.ProcessFileFunction))
        return false;
    const int n = document.Count(), m = copy->Count();
    if (n == m) {
        int first = 0, last = n - 1;
        while (first < n && document.At(first) == copy->At(first))
            ++first;
        while (last >= first && document.At(last) == copy->At(last))
            --last;
        if (first > last)
            return true;
        document.PushRangeUndo(first, last, Core::urModified);
        for (int i = first; i <= last; ++i)
            document.Put(i, copy->At(i));
        return true;
    }
    // A changed number of subtitles: everything out, then everything in; two undo steps.
    document.PushRangeUndo(0, n - 1, Core::urDeleted);
    for (int i = n - 1; i >= 0; --i)
        document.Delete(i);
    for (int i = 0; i < m; ++i)
        document.Add(copy->At(i));
    document.PushRangeUndo(0, m - 1, Core::urInserted);
    return true;
}

} // namespace Mq::Formats::Plugins
