// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in file of any content, loaded by the host with the whole object model: compiled, its
// main body and InitPlugin run under a small step limit, its entries registered, then each entry's
// function called on a small document.
#include <formats/plugins/pluginhost.h>

#include <core/memmanager.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Mq;

namespace {

// Every entry into one list.
class Entries final : public Formats::Plugins::PluginRegistrations
{
public:
    explicit Entries(std::vector<std::unique_ptr<Formats::Registry::TExportFile>> &entries)
        : m_entries(entries)
    {}
    void AddExport(std::unique_ptr<Formats::Registry::TExportFile> e) override
    {
        m_entries.push_back(std::move(e));
    }
    void AddImport(std::unique_ptr<Formats::Registry::TExportFile> e) override
    {
        m_entries.push_back(std::move(e));
    }
    void FileStatus(int) override {}

private:
    std::vector<std::unique_ptr<Formats::Registry::TExportFile>> &m_entries;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir.filePath(QStringLiteral("fuzz.rops"));
    }();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    static Formats::Plugins::PluginHost host;
    static Core::TMemManager document;
    std::vector<std::unique_ptr<Formats::Registry::TExportFile>> entries;
    host.SetStepLimit(100'000);
    host.SetPreferences(
        nullptr, [] { return &document; }, nullptr);
    Entries registered(entries);
    host.Factory().SetRegistrations(&registered);
    static_cast<void>(host.LoadPlugin(path));
    for (const auto &e : entries) {
        Core::TMemManager target;
        target.AddEmpty();
        try {
            if (host.RunPluginByteCode(*e))
                host.CallPluginFunction(*e, dir.filePath(QStringLiteral("out.txt")), target);
        } catch (const std::exception &) {
            // Failures reach the registry as exceptions with their reasons.
        }
    }
    host.Factory().SetRegistrations(nullptr);
    return 0;
}
