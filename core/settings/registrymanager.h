// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store: named values under one key of the machine root, with plain reads (empty, -1
// or false when missing), read-or-create reads that write the given default, and writes. Creating
// it with loadSettings reads the main window's own values below, writing every missing default.
//
// Text values keep full Unicode. A value stored with another type than the one asked for reads as
// missing (and is logged by name); when the store cannot be opened or written, reads give their
// missing result, the read-or-create forms give the default they were given, writes do nothing.
// Nothing here throws. Values are never written to the log (some hold service keys).
//
// Ownership: the hive is not owned and must outlive the store. Thread: main thread only.
#pragma once

#include <platform/registry/hive.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Mq::Core {

// The settings that hold service keys: kept in the user's private store, never logged and never
// shown in clear outside their own edit field.
bool IsSecretSettingName(const QString &name);

class TRegistryManager final
{
public:
    // The main window passes "\SOFTWARE\Marrowquill" and true.
    TRegistryManager(Platform::Registry::Hive &hive, const QString &path, bool loadSettings);
    TRegistryManager(const TRegistryManager &) = delete;
    TRegistryManager &operator=(const TRegistryManager &) = delete;

    void OpenStore(bool loadSettings);
    // Reads the main window's own values below (read-or-create) and the recent files.
    void LoadSettings();
    // Writes those of them the main window keeps at exit (not the window toggles it never
    // changes, nor the reader address) from the fields below, and the recent files. One table
    // names them for both directions.
    void SaveWindowSettings();
    // RecentFiles as "LastFilesOpen" 0, 1, ...
    void SaveRecentFiles();

    QString Read(const QString &name);
    int32_t ReadInt(const QString &name);
    bool ReadBoolean(const QString &name);

    QString Update(const QString &name, const QString &defaultValue);
    int32_t UpdateInteger(const QString &name, int32_t defaultValue);
    bool Updateboolean(const QString &name, bool defaultValue);

    void Write(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int32_t value);
    void Writeboolean(const QString &name, bool value);

    bool KeyExists(const QString &subKey);
    bool DeleteRegKey(const QString &subKey);
    // Kept for the plug-in interface; does nothing.
    void CreateRegKey(const QString &valueName, const QString &value);

    const QString &BasePath() const { return m_basePath; }
    const QStringList &SubKeys() const { return m_subKeys; }
    Platform::Registry::Hive &hive() const { return m_hive; }

    // The main window's own values, with their defaults until loaded.
    QString FontName = QStringLiteral("Arial");
    int32_t WinXPos = -1; // holds the window's top edge (the names are crossed on purpose)
    int32_t WinYPos = -1; // holds the window's left edge
    int32_t WinWidth = -1;
    int32_t WinHeight = -1;
    bool NotesWindowOff = false;
    bool OverViewWindowOff = false;
    bool VideoControlsWindowOff = false;
    bool ManuscriptWindowOff = false;
    bool LowerPreviewWindowOff = false;
    bool UpperPreviewWindowOff = false;
    bool TimeBarWindowOff = false;
    QString TimeCardAddress = QStringLiteral("$240");
    int32_t ListboxLeftIndent = 4;
    int32_t ListboxRightIndent = 46;
    int32_t MylistboxWidth = 300;
    int32_t FormatMode = 1;
    QStringList RecentFiles;

private:
    enum class Want { Text, Integer };
    // Opens the base key, creating it when asked; false when it cannot be opened.
    bool openKey(bool create);
    // The value when it exists with the wanted type; a wrong type is logged and reads as missing.
    std::optional<Platform::Registry::Value> readTyped(const QString &name, Want want);
    void store(const QString &name, const Platform::Registry::Value &value);

    Platform::Registry::Hive &m_hive;
    QString m_basePath;
    QStringList m_subKeys;
};

// The settings written while it lives are stored together when it ends: one rewrite of each
// settings file instead of one per setting. A failure to store them is logged with its reason.
// Reads in between see them. The hive must outlive it.
class TSettingsBatch final
{
public:
    explicit TSettingsBatch(Platform::Registry::Hive &hive);
    ~TSettingsBatch();
    TSettingsBatch(const TSettingsBatch &) = delete;
    TSettingsBatch &operator=(const TSettingsBatch &) = delete;

private:
    Platform::Registry::Hive &m_hive;
};

} // namespace Mq::Core
