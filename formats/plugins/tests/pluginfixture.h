// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in host over an in-memory document and settings store, with a plug-in folder of small
// scripts the tests write, and the registered entries collected.
#pragma once

#include <formats/plugins/pluginhost.h>

#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <platform/registry/hive.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace Mq::Formats::Plugins::Testing {

// The registered entries, the progress and the messages of the host, collected.
struct Collected final : PluginRegistrations, FormatPrompter
{
    std::vector<std::unique_ptr<Registry::TExportFile>> exports, imports;
    QList<int> statuses;
    QStringList messages;

    void AddExport(std::unique_ptr<Registry::TExportFile> entry) override
    {
        exports.push_back(std::move(entry));
    }
    void AddImport(std::unique_ptr<Registry::TExportFile> entry) override
    {
        imports.push_back(std::move(entry));
    }
    void FileStatus(int value) override { statuses.append(value); }
    bool askYesNo(const QString &, bool defaultAnswer) override { return defaultAnswer; }
    void inform(const QString &message) override { messages.append(message); }
};

struct PluginFixture
{
    QTemporaryDir dir;
    std::unique_ptr<Platform::Registry::Hive> hive = Platform::Registry::Hive::inMemory();
    Core::TRegistryManager store{*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false};
    Core::TMemManager document;
    Collected collected;
    std::unique_ptr<PluginHost> host = std::make_unique<PluginHost>(&collected);
    std::vector<std::unique_ptr<Registry::TExportFile>> &exports = collected.exports;
    std::vector<std::unique_ptr<Registry::TExportFile>> &imports = collected.imports;
    QStringList &messages = collected.messages;

    PluginFixture()
    {
        host->SetPreferences(
            nullptr, [this] { return &document; }, &store);
        host->Factory().SetRegistrations(&collected);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        host->Engine().addFunction(
            QStringLiteral("procedure Print(const S: WideString)"),
            [this](Platform::Script::CallContext &c) { printed.append(c.toString(0)); });
    }

    QString folder() const { return dir.path(); }

    QString write(const QString &name, const QByteArray &source)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot write " << path.toStdString();
        f.write(source);
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A plug-in that registers one export entry named name calling function fn.
    static QByteArray exporter(const char *name, const char *body = "Result := True;")
    {
        return QByteArray("function Save(sFileName: WideString): Boolean; begin ") + body +
               " end;\n"
               "function InitPlugin: Boolean; var e: TExportFile; begin\n"
               "  e := PluginFactory.CreatePluginTool(ptExportFile, '" +
               name + "', '" + name +
               " caption', 'x');\n"
               "  e.ProcessFileFunction := 'Save'; PluginFactory.AddExportFile(e);\n"
               "  Result := True; end;\nbegin end.";
    }

    // Compiles and runs a script's main body in the host's engine, with Print collecting lines;
    // returns the lines joined by '|', or "compile: "/"run: " and the error.
    QString run(const QString &source)
    {
        printed.clear();
        Platform::Script::ScriptEngine &e = host->Engine();
        if (!e.compile(source))
            return QStringLiteral("compile: ") + e.firstError().toString();
        if (const auto ran = e.runMain(); !ran)
            return (printed + QStringList{QStringLiteral("run: ") + ran.error()})
                .join(QLatin1Char('|'));
        return printed.join(QLatin1Char('|'));
    }
    QStringList printed;
};

} // namespace Mq::Formats::Plugins::Testing
