// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/logging.h>
#include <core/settings/registrymanager.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Mq::Core;
using namespace Mq::Platform::Registry;

namespace {

// Base has a leading backslash and mixed case, while several checks read "software\marrowquill";
// these tests expect the hive to match both as one key.
const QString Base = QStringLiteral("\\SOFTWARE\\Marrowquill");

// Reads straight from the hive, past the manager, so a check sees what was really stored.
std::optional<Value> stored(const Hive &hive, const QString &name)
{
    return hive.value(Root::LocalMachine, Base, name);
}

} // namespace

TEST(TRegistryManager, FirstRunWritesEveryDefaultButNoRecentFile)
{
    auto hive = Hive::inMemory();
    // With the third argument true and an empty hive, the constructor stores every default listed
    // below.
    TRegistryManager store(*hive, Base, true);
    const QList<NamedValue> defaults{
        {"Font", Value::string("Arial")},
        {"WinXPos", Value::dword(0xFFFFFFFF)},
        {"WinYPos", Value::dword(0xFFFFFFFF)},
        {"WinWidth", Value::dword(0xFFFFFFFF)},
        {"WinHeight", Value::dword(0xFFFFFFFF)},
        {"NotesWindow off", Value::dword(0)},
        {"OverViewWindow off", Value::dword(0)},
        {"VideoControlsWindow off", Value::dword(0)},
        {"ManuscriptWindow off", Value::dword(0)},
        {"LowerPreviewWindow off", Value::dword(0)},
        {"UpperPreviewWindow off", Value::dword(0)},
        {"TimeBarWindow off", Value::dword(0)},
        {"TimeCardAddress", Value::string("$240")},
        {"ListboxLeftIndent", Value::dword(4)},
        {"ListboxRightIndent", Value::dword(46)},
        {"MylistboxWidth", Value::dword(300)},
        {"FormatMode", Value::dword(1)},
    };
    const auto values = hive->values(Root::LocalMachine, "software\\marrowquill");
    // Values are compared index by index, so the order in which the hive returns them must match
    // the list, and no LastFilesOpen value may be among them.
    ASSERT_EQ(values.size(), defaults.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].name, defaults[i].name);
        EXPECT_EQ(values[i].value, defaults[i].value) << defaults[i].name.toStdString();
    }
    // WinXPos is stored as DWORD 0xFFFFFFFF and read back as -1.
    EXPECT_EQ(store.WinXPos, -1);
    EXPECT_EQ(store.MylistboxWidth, 300);
    EXPECT_TRUE(store.RecentFiles.isEmpty());
}

TEST(TRegistryManager, LoadsStoredValuesAndRecentFilesUpToTheFirstGap)
{
    auto hive = Hive::inMemory();
    const QString unicodePath = QString::fromUtf8("/home/ана/字幕/Ελληνικά.pac");
    {
        TRegistryManager first(*hive, Base, false);
        first.Write("LastFilesOpen0", unicodePath);
        // Index 1 is never written, so the recent list stops after index 0 and "/c.pac" is not
        // loaded.
        first.Write("LastFilesOpen2", "/c.pac");
        first.WriteInteger("WinWidth", 1280);
        first.Writeboolean("NotesWindow off", true);
        first.Write("Font", QString::fromUtf8("Noto Sans 日本"));
    }
    TRegistryManager store(*hive, Base, true);
    EXPECT_EQ(store.RecentFiles, QStringList{unicodePath});
    EXPECT_EQ(store.WinWidth, 1280);
    EXPECT_TRUE(store.NotesWindowOff);
    EXPECT_EQ(store.FontName, QString::fromUtf8("Noto Sans 日本"));
    // Loading does not fill the gap at index 1.
    EXPECT_FALSE(stored(*hive, "LastFilesOpen1"));
}

TEST(TRegistryManager, PlainAndReadOrCreateReads)
{
    auto hive = Hive::inMemory();
    // With false no defaults are written, so the reads below see missing values: "" for text, -1
    // for numbers and false for flags.
    TRegistryManager store(*hive, Base, false);
    EXPECT_EQ(store.Read("X"), "");
    EXPECT_EQ(store.ReadInt("N"), -1);
    EXPECT_FALSE(store.ReadBoolean("B"));
    EXPECT_FALSE(stored(*hive, "X"));

    // Update writes its default only when the value is missing and returns what is stored, so the
    // second call gets "d" back, not its own default.
    EXPECT_EQ(store.Update("X", "d"), "d");
    EXPECT_EQ(stored(*hive, "X"), Value::string("d"));
    EXPECT_EQ(store.Update("X", "other default"), "d");
    EXPECT_EQ(store.UpdateInteger("N", 7), 7);
    EXPECT_EQ(store.UpdateInteger("N", 8), 7);
    // The lower-case name finds "N", so names match without regard to case.
    EXPECT_EQ(store.ReadInt("n"), 7);
    EXPECT_TRUE(store.Updateboolean("B", true));
    // The stored true wins over the new default false.
    EXPECT_TRUE(store.Updateboolean("B", false));
    store.WriteInteger("Neg", -5);
    EXPECT_EQ(store.ReadInt("Neg"), -5);
}

TEST(TRegistryManager, AValueOfTheWrongTypeReadsAsMissingAndIsReplaced)
{
    auto hive = Hive::inMemory();
    // Each value has a type the manager does not expect for its name.
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, Base, "AutoSaveInterval", Value::string("ten")));
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, Base, "Font", Value::dword(3)));
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, Base, "Flag", Value::binary("\x01")));
    TRegistryManager store(*hive, Base, true);
    // Loading replaces the DWORD Font with the default text and writes it back.
    EXPECT_EQ(store.FontName, "Arial");
    EXPECT_EQ(stored(*hive, "Font"), Value::string("Arial"));
    EXPECT_EQ(store.ReadInt("AutoSaveInterval"), -1);
    EXPECT_FALSE(store.ReadBoolean("Flag"));
    // The text "ten" reads as missing, so UpdateInteger overwrites it with DWORD 10.
    EXPECT_EQ(store.UpdateInteger("AutoSaveInterval", 10), 10);
    EXPECT_EQ(stored(*hive, "AutoSaveInterval"), Value::dword(10));
    // An expandable string is a text as well.
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, Base, "Folder", Value::expandString("%HOME%")));
    EXPECT_EQ(store.Read("Folder"), "%HOME%");
}

TEST(TRegistryManager, AnUnwritableStoreGivesTheDefaultsGiven)
{
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The hive folder lies below a plain file, so it can never be created and every write fails.
    Hive hive(blocker.fileName() + "/registry");
    TRegistryManager store(hive, Base, true);
    EXPECT_EQ(store.FontName, "Arial");
    EXPECT_EQ(store.MylistboxWidth, 300);
    EXPECT_EQ(store.UpdateInteger("AutoSaveInterval", 10), 10);
    EXPECT_TRUE(store.Updateboolean("Autosave", true));
    EXPECT_EQ(store.Update("X", "d"), "d");
    // UpdateInteger handed back its default but stored nothing.
    EXPECT_EQ(store.ReadInt("AutoSaveInterval"), -1);
    store.Write("Y", "lost");
    EXPECT_EQ(store.Read("Y"), "");
    EXPECT_FALSE(store.DeleteRegKey("Toolbars"));
    EXPECT_TRUE(store.SubKeys().isEmpty());
}

TEST(TRegistryManager, SubKeysExistAndDelete)
{
    auto hive = Hive::inMemory();
    // createKey makes the intermediate keys as well, so "Toolbars" exists below Base.
    ASSERT_TRUE(
        hive->createKey(Root::LocalMachine, "software\\marrowquill\\Toolbars\\NotesToolWindow"));
    TRegistryManager store(*hive, Base, false);
    // SubKeys lists only direct children, not NotesToolWindow.
    EXPECT_EQ(store.SubKeys(), QStringList{"Toolbars"});
    EXPECT_TRUE(store.KeyExists("TOOLBARS\\notestoolwindow"));
    EXPECT_TRUE(store.DeleteRegKey("Toolbars"));
    EXPECT_FALSE(store.KeyExists("Toolbars"));
    // The second delete finds no key and fails.
    EXPECT_FALSE(store.DeleteRegKey("Toolbars"));
}

TEST(TRegistryManager, ReadsWhatAnotherProcessWroteWhateverTheCase)
{
    QTemporaryDir dir;
    Hive hive(dir.path());
    TRegistryManager store(hive, Base, true);
    ASSERT_EQ(store.Read("TimeCardAddress"), "$240");

    QProcess writer;
    // Another process writes the same file-backed folder, naming the key in a different case and
    // without the leading backslash.
    writer.start(QStringLiteral(MQ_REGISTRY_WRITER),
                 {dir.path(), "SOFTWARE\\marrowquill", "TimeCardAddress", "$300"});
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitCode(), 0);

    // Read goes back to the stored data, so the other process's write shows on an existing
    // manager.
    EXPECT_EQ(store.Read("TimeCardAddress"), "$300");
    EXPECT_EQ(TRegistryManager(hive, Base, true).TimeCardAddress, "$300");
    // The editor's own values written before stay in place.
    EXPECT_EQ(store.Read("Font"), "Arial");
}

TEST(TRegistryManager, KnowsWhichSettingsHoldServiceKeys)
{
    EXPECT_TRUE(IsSecretSettingName("TranslateGoogleKey"));
    // The lower-case name matches as well.
    EXPECT_TRUE(IsSecretSettingName("translatebingappid"));
    EXPECT_FALSE(IsSecretSettingName("Font"));
}

// Settings written in a batch read back at once; when the batch cannot store them, the log says
// why as it does for a single setting, and they read as missing afterwards.
TEST(TSettingsBatch, SettingsItCannotStoreAreLoggedWithTheReason)
{
    QTemporaryDir dataHome;
    // The log is pointed at a temporary data folder and reset so the log file is found below it;
    // both are undone at the end.
    const QByteArray sharedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    ResetLogForTests();
    QTemporaryDir dir;
    const QString folder = dir.filePath("registry");
    Hive hive(folder);
    TRegistryManager store(hive, Base, false);
    {
        const TSettingsBatch batch(hive);
        store.WriteInteger("AutoSaveInterval", 7);
        // Inside the batch the write reads back at once, yet a second Hive on the same folder does
        // not see it yet.
        EXPECT_EQ(store.ReadInt("AutoSaveInterval"), 7);
        EXPECT_EQ(Hive(folder).value(Root::LocalMachine, Base, "AutoSaveInterval"), std::nullopt);
        // The folder is a file while the batch ends, and a folder again afterwards.
        ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
        // A plain file takes the folder's name, so storing the batch when it ends fails.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + ".away", folder));
    // Once the folder is back, the value written in the batch is missing.
    EXPECT_EQ(store.ReadInt("AutoSaveInterval"), -1);
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains("TRegistryManager: settings not stored: Cannot create the registry "
                               "folder " +
                               folder))
        << lines.toStdString();
    qputenv("XDG_DATA_HOME", sharedDataHome);
    ResetLogForTests();
}
