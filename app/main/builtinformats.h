// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands' formats over the format registry: the built-in readers and writers (PAC,
// RAC, Scantitling, text, Spruce STL, USF) registered after the plug-ins. Every call reads the
// preferences and the settings store's own values (format mode, editor font) afresh, so a changed
// setting applies to the next open or save.
//
// The broadcast formats run on one routines object that keeps its Scantitling language: the
// subtitle language of the preferences, until a Scantitling file read names its own (a Danish file
// is saved as Danish again), and again the preferences' when that language is changed. Empty
// Scantitling font preferences are filled from the language's row. Yes to the PU2020 question of
// the PAC and RAC writers is kept in the preferences and the settings store, so it is asked once.
//
// Open and Save return false with at least one reason in warnings when they fail. The preferences
// and the store are not owned and must outlive the object. Main thread only; the registry's
// built-in routines also run on a batch's worker threads, each with broadcast routines of its
// own, reading the settings and asking questions on the main thread.
#pragma once

#include <app/startup/fileformats.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Formats {
class FormatOperation;
class FormatPrompter;
} // namespace Mq::Formats
namespace Mq::Formats::Broadcast {
class TFileRoutines;
struct BroadcastSettings;
} // namespace Mq::Formats::Broadcast
namespace Mq::Formats::Registry {
class TFileFactory;
class IPluginHost;
} // namespace Mq::Formats::Registry
namespace Mq::Formats::TextRoutines {
struct TextFormatSettings;
}

namespace Mq::App {

class Preferences;

class BuiltInFormats final : public IFileFormats
{
public:
    BuiltInFormats(Preferences &preferences, Core::TRegistryManager &store,
                   Formats::FormatPrompter *prompter);
    ~BuiltInFormats() override;

    // Appends the built-in entries (after any plug-in formats).
    void RegisterBuiltInFormats(Formats::Registry::IPluginHost *pluginHost);
    Formats::Registry::TFileFactory &factory() const { return *m_factory; }

    bool Open(const QString &fileName, Core::TMemManager &document, QStringList &warnings) override;
    bool Save(const QString &fileName, Core::TMemManager &document, QStringList &warnings) override;
    bool SaveBackup(const QString &fileName, Core::TMemManager &document, const QString &sourceFile,
                    QStringList &warnings) override;
    QString BackupSource(const QString &backup) override;
    bool CanSave(const QString &fileName) const override;
    bool CanOpen(const QString &fileName) const override;
    QStringList PluginFilters(bool forSave) const override;
    bool SaveText(const QString &fileName, Core::TMemManager &document, bool withCues,
                  QStringList &warnings) override;
    void ReportProgressTo(std::function<void(int)> status,
                          std::function<bool()> cancelled) override;
    // A plug-in's read or write reports its progress here too.
    void FileStatus(int value) const;

private:
    // The broadcast settings as the preferences and the store hold them now; follows a changed
    // subtitle language and fills empty Scantitling fonts.
    Formats::Broadcast::BroadcastSettings broadcastSettings();
    Formats::TextRoutines::TextFormatSettings textSettings() const;
    uint16_t preferredLanguageId() const;
    // Yes to the PU2020 question, kept in the preferences and the store.
    void keepPu2020();
    // A broadcast read or write on a worker thread of a batch.
    bool runOnWorker(bool (Formats::Broadcast::TFileRoutines::*call)(const QString &),
                     const QString &file, Core::TMemManager &doc, Formats::FormatOperation &op);

    Preferences &m_prefs;
    Core::TRegistryManager &m_store;
    Formats::FormatPrompter *m_prompter;
    std::unique_ptr<Formats::Registry::TFileFactory> m_factory;
    std::function<void(int)> m_status;
    std::unique_ptr<Formats::Broadcast::TFileRoutines> m_broadcast;
    uint16_t m_preferredLanguage = 0; // the preferences' language the routines last followed
};

} // namespace Mq::App
