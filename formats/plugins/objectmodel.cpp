// SPDX-License-Identifier: GPL-3.0-or-later
#include "objectmodel.h"

#include <core/memmanager.h>

namespace Mq::Formats::Plugins {

using Platform::Script::ScriptException;

// owned is set only for lists made by CreateSubtitleList, and keeps that document alive as long as
// the list or any copy of its pointer.
SubtitleListObject::SubtitleListObject(Core::TMemManager *document,
                                       std::shared_ptr<Core::TMemManager> owned)
    : m_document(document), m_owned(std::move(owned))
{}

Core::TMemManager &SubtitleListObject::document() const
{
    // m_document is null only after invalidate, and the script then gets a run-time error instead
    // of reaching a document that may be gone.
    if (!m_document)
        throw ScriptException(QStringLiteral(
            "The subtitle list is no longer valid: the document it showed was replaced"));
    return *m_document;
}

Core::TRegistryManager &ConfigManagerObject::store() const
{
    if (!m_store)
        throw ScriptException(QStringLiteral("The settings object is no longer valid"));
    return *m_store;
}

PluginFactory::PluginFactory() = default;

PluginFactory::~PluginFactory()
{
    // Handles scripts may still hold must not reach the documents after the factory is gone.
    if (m_subtitleList)
        m_subtitleList->invalidate();
    if (m_configManager)
        m_configManager->invalidate();
}

void PluginFactory::SetPreferences(QObject *owner, Core::TMemManager *document,
                                   Core::TRegistryManager *store)
{
    m_owner = owner;
    m_registryManager = store;
    if (m_subtitleList)
        m_subtitleList->invalidate();
    if (m_configManager)
        m_configManager->invalidate();
    // Invalidate the old views before the clone they may show goes.
    m_memManager = document;
    m_clone.reset();
    // New view objects are made on every call, so handles scripts kept from before stay invalid
    // and are never pointed at the new document.
    m_subtitleList = std::make_shared<SubtitleListObject>(document);
    m_configManager = std::make_shared<ConfigManagerObject>(store);
}

std::shared_ptr<SubtitleListObject> PluginFactory::CreateSubtitleList()
{
    // The document belongs to the list (and so to whoever still holds it): a script freeing its
    // handle leaves the factory's reference intact.
    auto document = std::make_shared<Core::TMemManager>();
    // The new list becomes the factory's current list. The list it replaces is not invalidated
    // here.
    auto list = std::make_shared<SubtitleListObject>(document.get(), document);
    m_subtitleList = list;
    return list;
}

void PluginFactory::SetSubtitleList(const SubtitleListObject &list)
{
    // document() throws if the list was invalidated. The copy means later changes through the list
    // do not reach the clone, and MemManager() returns the clone until the next SetSubtitleList or
    // SetPreferences.
    auto clone = list.document().Clone();
    m_memManager = clone.get();
    m_clone = std::move(clone); // the previous clone goes
}

std::unique_ptr<Registry::TExportFile> PluginFactory::take(ExportFileObject &object,
                                                           const char *name)
{
    if (!m_registrations)
        throw ScriptException(
            QStringLiteral("%1: no format registration is available to this factory")
                .arg(QLatin1String(name)));
    // Registering the same object a second time is refused, so each script entry reaches the
    // registrations at most once.
    if (object.handedOver)
        throw ScriptException(QStringLiteral("%1: the entry \"%2\" was already registered")
                                  .arg(QLatin1String(name), object.entry.Name));
    auto entry = std::make_unique<Registry::TExportFile>(object.entry);
    entry->FileName = m_sFileName;
    entry->ByteCode = m_sPluginByteCode;
    // Without Wrap, the registry's copy carries no file functions, even when the script set them.
    if (Wrap) {
        if (!object.onSaveFile.isNull())
            entry->OnSaveFile = Wrap(object.onSaveFile);
        if (!object.onLoadFile.isNull())
            entry->OnLoadFile = Wrap(object.onLoadFile);
    }
    // The script's object gets the same stamp as the registry's copy.
    object.entry.FileName = entry->FileName;
    object.entry.ByteCode = entry->ByteCode;
    object.handedOver = true;
    return entry;
}

void PluginFactory::AddExportFile(ExportFileObject &entry)
{
    auto taken = take(entry, "AddExportFile");
    m_registrations->AddExport(std::move(taken));
}

void PluginFactory::AddImportFile(ExportFileObject &entry)
{
    auto taken = take(entry, "AddImportFile");
    m_registrations->AddImport(std::move(taken));
}

const std::shared_ptr<PluginUtilityObject> &PluginFactory::PluginUtility()
{
    if (!m_pluginUtility)
        m_pluginUtility = std::make_shared<PluginUtilityObject>();
    return m_pluginUtility;
}

void PluginFactory::SetTrackBarPosition(int value)
{
    // The value is forwarded to the registrations when there are any, and always stored for
    // TrackBarPosition.
    if (m_registrations)
        m_registrations->FileStatus(value);
    m_trackBarPosition = value;
}

QObject *PluginFactory::GetControl(const QString &name) const
{
    if (!m_pParent)
        return nullptr;
    QObject *found = nullptr;
    // Only direct children that are widgets are searched. The loop does not stop at a match, so
    // among children with the same name the last one is returned.
    for (QObject *child : m_pParent->children())
        if (child->isWidgetType() && child->objectName() == name)
            found = child;
    return found;
}

} // namespace Mq::Formats::Plugins
