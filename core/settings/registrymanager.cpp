// SPDX-License-Identifier: GPL-3.0-or-later
#include "registrymanager.h"

#include <core/logging.h>

namespace Mq::Core {

using Platform::Registry::Root;
using Platform::Registry::Value;
using Platform::Registry::ValueType;

bool IsSecretSettingName(const QString &name)
{
    // Compared without regard to case, so "translategooglekey" counts as secret too.
    return name.compare(QLatin1String("TranslateGoogleKey"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("TranslateBingAppId"), Qt::CaseInsensitive) == 0;
}

TRegistryManager::TRegistryManager(Platform::Registry::Hive &hive, const QString &path,
                                   bool loadSettings)
    : m_hive(hive), m_basePath(path)
{
    OpenStore(loadSettings);
}

void TRegistryManager::OpenStore(bool loadSettings)
{
    // Only the path is logged, never a value.
    LogLine(m_basePath);
    // When the key cannot be created, SubKeys stays empty and nothing is loaded; the fields keep
    // their defaults.
    if (!openKey(true))
        return;
    // Read once here; sub-keys added or deleted later are not reflected until OpenStore runs
    // again.
    m_subKeys = m_hive.subKeys(Root::LocalMachine, m_basePath);
    if (loadSettings)
        LoadSettings();
}

namespace {

// The main window's values in the order they are first written; saved: written back at exit.
// Each entry fills exactly one of the three fields.
struct WindowSetting
{
    const char *name;
    bool saved;
    // Member pointers into the store, so one table serves both loading and saving; entries are
    // positional, so an integer entry passes nullptr for text and a flag entry nullptr for both.
    QString TRegistryManager::*text = nullptr;
    int32_t TRegistryManager::*integer = nullptr;
    bool TRegistryManager::*flag = nullptr;
};

const WindowSetting WindowSettings[] = {
    {"Font", true, &TRegistryManager::FontName},
    {"WinXPos", true, nullptr, &TRegistryManager::WinXPos},
    {"WinYPos", true, nullptr, &TRegistryManager::WinYPos},
    {"WinWidth", true, nullptr, &TRegistryManager::WinWidth},
    {"WinHeight", true, nullptr, &TRegistryManager::WinHeight},
    {"NotesWindow off", false, nullptr, nullptr, &TRegistryManager::NotesWindowOff},
    {"OverViewWindow off", true, nullptr, nullptr, &TRegistryManager::OverViewWindowOff},
    {"VideoControlsWindow off", false, nullptr, nullptr, &TRegistryManager::VideoControlsWindowOff},
    {"ManuscriptWindow off", false, nullptr, nullptr, &TRegistryManager::ManuscriptWindowOff},
    {"LowerPreviewWindow off", true, nullptr, nullptr, &TRegistryManager::LowerPreviewWindowOff},
    {"UpperPreviewWindow off", true, nullptr, nullptr, &TRegistryManager::UpperPreviewWindowOff},
    {"TimeBarWindow off", true, nullptr, nullptr, &TRegistryManager::TimeBarWindowOff},
    {"TimeCardAddress", false, &TRegistryManager::TimeCardAddress},
    {"ListboxLeftIndent", true, nullptr, &TRegistryManager::ListboxLeftIndent},
    {"ListboxRightIndent", true, nullptr, &TRegistryManager::ListboxRightIndent},
    {"MylistboxWidth", true, nullptr, &TRegistryManager::MylistboxWidth},
    {"FormatMode", true, nullptr, &TRegistryManager::FormatMode},
};

const QString RecentFileName = QStringLiteral("LastFilesOpen");

} // namespace

void TRegistryManager::LoadSettings()
{
    for (const WindowSetting &s : WindowSettings) {
        const QString name = QString::fromLatin1(s.name);
        // The field's current value, its built-in default before the first load, is the default
        // written when the setting is missing.
        if (s.text)
            this->*s.text = Update(name, this->*s.text);
        else if (s.integer)
            this->*s.integer = UpdateInteger(name, this->*s.integer);
        else
            this->*s.flag = Updateboolean(name, this->*s.flag);
    }
    RecentFiles.clear();
    // Reads LastFilesOpen0, LastFilesOpen1, ... and stops at the first empty or missing name, so a
    // gap ends the list.
    for (int i = 0;; ++i) {
        const QString file = Read(RecentFileName + QString::number(i));
        if (file.isEmpty())
            break;
        RecentFiles.append(file);
    }
}

void TRegistryManager::SaveWindowSettings()
{
    for (const WindowSetting &s : WindowSettings) {
        const QString name = QString::fromLatin1(s.name);
        // The entries marked false are read at startup but never written back here.
        if (!s.saved)
            continue;
        if (s.text)
            Write(name, this->*s.text);
        else if (s.integer)
            WriteInteger(name, this->*s.integer);
        else
            Writeboolean(name, this->*s.flag);
    }
    SaveRecentFiles();
}

void TRegistryManager::SaveRecentFiles()
{
    for (qsizetype i = 0; i < RecentFiles.size(); ++i)
        Write(RecentFileName + QString::number(i), RecentFiles[i]);
    // A shorter list ends where the next name is empty.
    if (!Read(RecentFileName + QString::number(RecentFiles.size())).isEmpty())
        Write(RecentFileName + QString::number(RecentFiles.size()), QString());
}

bool TRegistryManager::openKey(bool create)
{
    if (create)
        return m_hive.createKey(Root::LocalMachine, m_basePath).ok();
    return m_hive.keyExists(Root::LocalMachine, m_basePath);
}

std::optional<Value> TRegistryManager::readTyped(const QString &name, Want want)
{
    auto value = m_hive.value(Root::LocalMachine, m_basePath, name);
    if (!value)
        return std::nullopt;
    // Text accepts any text type the platform reports; integers accept only DWord values.
    const bool fits = want == Want::Text ? value->isText() : value->type == ValueType::DWord;
    if (!fits) {
        LogLine(QStringLiteral("TRegistryManager: setting \"") + name +
                QStringLiteral("\" has another type than expected and reads as missing"));
        return std::nullopt;
    }
    return value;
}

QString TRegistryManager::Read(const QString &name)
{
    if (!openKey(true))
        return {};
    const auto value = readTyped(name, Want::Text);
    return value ? value->text : QString();
}

int32_t TRegistryManager::ReadInt(const QString &name)
{
    if (!openKey(false))
        return -1;
    const auto value = readTyped(name, Want::Integer);
    // DWords are stored unsigned; the cast back gives the signed value, so a stored 4294967295
    // reads as -1, the same as a missing one.
    return value ? static_cast<int32_t>(static_cast<uint32_t>(value->number)) : -1;
}

bool TRegistryManager::ReadBoolean(const QString &name)
{
    if (!openKey(true))
        return false;
    const auto value = readTyped(name, Want::Integer);
    // Any nonzero DWord reads as true.
    return value && static_cast<uint32_t>(value->number) != 0;
}

QString TRegistryManager::Update(const QString &name, const QString &defaultValue)
{
    if (openKey(true)) {
        if (const auto value = readTyped(name, Want::Text))
            return value->text;
        // A missing or wrongly typed value is overwritten with the default, so the next read finds
        // the right type.
        Write(name, defaultValue);
    }
    return defaultValue;
}

int32_t TRegistryManager::UpdateInteger(const QString &name, int32_t defaultValue)
{
    if (openKey(true)) {
        if (const auto value = readTyped(name, Want::Integer))
            return static_cast<int32_t>(static_cast<uint32_t>(value->number));
        WriteInteger(name, defaultValue);
    }
    return defaultValue;
}

bool TRegistryManager::Updateboolean(const QString &name, bool defaultValue)
{
    if (openKey(true)) {
        if (const auto value = readTyped(name, Want::Integer))
            return static_cast<uint32_t>(value->number) != 0;
        Writeboolean(name, defaultValue);
    }
    return defaultValue;
}

void TRegistryManager::store(const QString &name, const Value &value)
{
    // The log names the setting and the platform's reason, never the value.
    if (const auto stored = m_hive.setValue(Root::LocalMachine, m_basePath, name, value); !stored)
        LogLine(QStringLiteral("TRegistryManager: setting \"") + name +
                QStringLiteral("\" not stored: ") + stored.error());
}

void TRegistryManager::Write(const QString &name, const QString &value)
{
    store(name, Value::string(value));
}

void TRegistryManager::WriteInteger(const QString &name, int32_t value)
{
    // Negative values round-trip: -1 is stored as 4294967295 and read back by ReadInt or
    // UpdateInteger as -1.
    store(name, Value::dword(static_cast<uint32_t>(value)));
}

void TRegistryManager::Writeboolean(const QString &name, bool value)
{
    store(name, Value::dword(value ? 1 : 0));
}

bool TRegistryManager::KeyExists(const QString &subKey)
{
    // The sub-key is joined to the base path with a backslash, as in "\SOFTWARE\Marrowquill\Sub".
    return m_hive.keyExists(Root::LocalMachine, m_basePath + QLatin1Char('\\') + subKey);
}

bool TRegistryManager::DeleteRegKey(const QString &subKey)
{
    if (!openKey(true))
        return false;
    // False when the base key cannot be opened or the platform reports that the delete failed.
    return m_hive.deleteKey(Root::LocalMachine, m_basePath + QLatin1Char('\\') + subKey).ok();
}

void TRegistryManager::CreateRegKey(const QString &, const QString &) {}

TSettingsBatch::TSettingsBatch(Platform::Registry::Hive &hive) : m_hive(hive)
{
    // Writes between here and the destructor are held by the hive and stored together by endBatch.
    m_hive.beginBatch();
}

TSettingsBatch::~TSettingsBatch()
{
    // A destructor cannot report failure to its caller, so a failed store is only logged.
    if (const auto stored = m_hive.endBatch(); !stored)
        LogLine(QStringLiteral("TRegistryManager: settings not stored: ") + stored.error());
}

} // namespace Mq::Core
