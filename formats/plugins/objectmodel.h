// SPDX-License-Identifier: GPL-3.0-or-later
// The objects plug-in scripts work with: the factory (the document view, the settings, the option
// page parent, format registration) and the views of subtitles, metadata, settings and locales.
//
// Ownership: the factory owns its document view and settings view and replaces them on every
// SetPreferences; a view replaced that way is invalidated, so a handle a script kept gives a
// run-time error on its next use instead of reaching a document that may be gone. Objects handed
// to scripts (entries, metadata, locales, new subtitle lists) are shared: a script's Free drops
// only its handle, never something the factory still uses. Main thread only.
#pragma once

#include <formats/registry/exportfile.h>
#include <platform/script/scriptengine.h>

#include <core/metadata.h>
#include <core/mqtext.h>

#include <QPointer>

#include <functional>
#include <memory>

namespace Mq::Core {
class TMemManager;
class TRegistryManager;
} // namespace Mq::Core
namespace Mq::Platform::Locale {
struct LocaleInfo;
}

namespace Mq::Formats::Plugins {

using Platform::Script::HostObject;

// TExportFile as a script holds it: an entry not yet handed to the registry.
class ExportFileObject final : public HostObject
{
public:
    Registry::TExportFile entry;
    Platform::Script::Callable onSaveFile, onLoadFile;
    bool handedOver = false; // the registry has its own copy; the script's one is frozen
};

// One subtitle record.
class SubtitleObject final : public HostObject
{
public:
    Core::MQText text = Core::InitMQText();
};

// A view of a document: either one the host owns (invalidated when the factory replaces the view)
// or one made by CreateSubtitleList, which it owns together with the factory.
class SubtitleListObject final : public HostObject
{
public:
    SubtitleListObject(Core::TMemManager *document, std::shared_ptr<Core::TMemManager> owned = {});
    // The wrapped document; a script error when the view was invalidated.
    Core::TMemManager &document() const;
    void invalidate() { m_document = nullptr; }
    bool isValid() const { return m_document != nullptr; }
    const std::shared_ptr<SubtitleObject> &item() const { return m_item; }

private:
    Core::TMemManager *m_document;
    std::shared_ptr<Core::TMemManager> m_owned;
    std::shared_ptr<SubtitleObject> m_item = std::make_shared<SubtitleObject>(); // reused by Items
};

// A detached copy of a document's metadata.
class MetaDataObject final : public HostObject
{
public:
    Core::MetaData data;
};

class ConfigManagerObject final : public HostObject
{
public:
    explicit ConfigManagerObject(Core::TRegistryManager *store) : m_store(store) {}
    Core::TRegistryManager &store() const;
    void invalidate() { m_store = nullptr; }

private:
    Core::TRegistryManager *m_store;
};

class LocaleInfoObject final : public HostObject
{
public:
    explicit LocaleInfoObject(const Platform::Locale::LocaleInfo &info) : info(&info) {}
    const Platform::Locale::LocaleInfo *info;
};

class LocaleListObject final : public HostObject
{
public:
    QList<const Platform::Locale::LocaleInfo *> locales;
};

// TPluginWideStringList: lines of Unicode text saved and loaded in one of three encodings.
class WideStringListObject final : public HostObject
{
public:
    enum Format { wfAnsi = 0, wfUnicode = 1, wfUTF8 = 2 };
    QStringList lines;
    Format saveFormat = wfUnicode;
    // Every line followed by CR LF, with the byte-order mark of a Unicode format.
    QByteArray encode() const;
    // UTF-16 (either order) and UTF-8 by their byte-order marks, else the 8-bit code page.
    void decode(const QByteArray &bytes);
};

// TPluginUtility and TPluginWideUtility: stateless helpers.
class PluginUtilityObject final : public HostObject
{
};
class WideUtilityObject final : public HostObject
{
};

// A path as a script gives it, with backslashes as folder separators.
QString ScriptPath(const QString &path);

// TWinControl, TForm and TApplication: a guarded pointer to a window object of the host.
class ControlObject final : public HostObject
{
public:
    explicit ControlObject(QObject *object) : object(object) {}
    QPointer<QObject> object;
};

// Where the entries plug-ins register go (AddExportFile, AddImportFile), and where the progress
// of their reads and writes goes (TrackBarPosition). Not owned by the factory.
class PluginRegistrations
{
public:
    virtual ~PluginRegistrations() = default;
    virtual void AddExport(std::unique_ptr<Registry::TExportFile> entry) = 0;
    virtual void AddImport(std::unique_ptr<Registry::TExportFile> entry) = 0;
    // 0..100 while a plug-in reads or writes a file.
    virtual void FileStatus(int value) = 0;
};

// TPluginFactory.
class PluginFactory final : public HostObject
{
public:
    // Turns a script routine given as OnSaveFile/OnLoadFile into the registry's native form (the
    // host pins it to its program and runs it on the target document).
    using WrapCallback =
        std::function<Registry::NativeFileFunction(const Platform::Script::Callable &)>;

    PluginFactory();
    ~PluginFactory() override;

    // Keeps the three and replaces the document view and the settings view (the old ones are
    // invalidated); frees a clone SetSubtitleList made.
    void SetPreferences(QObject *owner, Core::TMemManager *document, Core::TRegistryManager *store);
    Core::TMemManager *MemManager() const { return m_memManager; }
    Core::TRegistryManager *RegistryManager() const { return m_registryManager; }
    QObject *Owner() const { return m_owner; }
    const std::shared_ptr<SubtitleListObject> &SubtitleList() const { return m_subtitleList; }
    const std::shared_ptr<ConfigManagerObject> &ConfigManager() const { return m_configManager; }

    // Script side.
    std::shared_ptr<SubtitleListObject> CreateSubtitleList();
    void SetSubtitleList(const SubtitleListObject &list);
    // Stamps the entry with the plug-in being loaded and hands a copy to the registrations; a
    // script error when there are none.
    void AddExportFile(ExportFileObject &entry);
    void AddImportFile(ExportFileObject &entry);
    void SetTrackBarPosition(int value);
    int TrackBarPosition() const { return m_trackBarPosition; }
    QObject *GetControl(const QString &name) const;

    // Host side: the registrations (null: none), the stamp of the plug-in being loaded, the option
    // page parent and the plug-in folder.
    void SetRegistrations(PluginRegistrations *registrations) { m_registrations = registrations; }
    WrapCallback Wrap;
    QString m_sFileName;
    QByteArray m_sPluginByteCode;
    QPointer<QObject> m_pParent;
    QString PluginPath;
    int GuiLineSpacing = 25;
    int GuiHorizontalCenter = 150;
    // Made on first use and kept.
    const std::shared_ptr<PluginUtilityObject> &PluginUtility();

private:
    // Checks and stamps the entry for the registrations.
    std::unique_ptr<Registry::TExportFile> take(ExportFileObject &entry, const char *name);

    PluginRegistrations *m_registrations = nullptr;
    QObject *m_owner = nullptr;
    Core::TMemManager *m_memManager = nullptr;
    Core::TRegistryManager *m_registryManager = nullptr;
    std::unique_ptr<Core::TMemManager> m_clone; // the document SetSubtitleList made
    std::shared_ptr<SubtitleListObject> m_subtitleList;
    std::shared_ptr<ConfigManagerObject> m_configManager;
    std::shared_ptr<PluginUtilityObject> m_pluginUtility;
    int m_trackBarPosition = 0;
};

// The Scantitling language table lookups of the factory: a language byte to a locale number and
// back. Set by the host (they read the data folder's table); empty ones find nothing.
struct ScantitlingLookups
{
    std::function<std::optional<uint16_t>(uint8_t code)> toLocale;
    std::function<std::optional<uint8_t>(uint16_t lcid)> toCode;
};

// Declares the object model to the engine and binds it: types, classes, the factory, and the
// variables Application, Self and PluginFactory (bound to the given objects).
void RegisterObjectModel(Platform::Script::ScriptEngine &engine,
                         const std::shared_ptr<PluginFactory> &factory,
                         const ScantitlingLookups &scantitling);

} // namespace Mq::Formats::Plugins
