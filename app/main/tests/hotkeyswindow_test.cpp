// SPDX-License-Identifier: GPL-3.0-or-later
// The hot keys of the running editor: the shipped defaults copied on a first start and shown in
// the menus, a hidden command reached by its hot key, and the keyboard configuration dialog
// driven by keys through Setup > Keyboard configuration.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/hotkeys/hotkeys.h>
#include <app/hotkeys/shortcuttext.h>
#include <app/hotkeys/widgets/hotkeysform.h>
#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/mainwindow.h>
#include <core/utils.h>

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;

namespace {

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A user application-data folder of the test's own, so the user's hot-key file starts missing.
struct PrivateUserData
{
    PrivateUserData() : old(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    }
    ~PrivateUserData() { qputenv("XDG_DATA_HOME", old); }
    QString userFile() const { return dir.filePath(QStringLiteral("Marrowquill/default")); }
    QTemporaryDir dir;
    QByteArray old;
};

struct HotkeyRun : PrivateUserData, Testing::EditorRun
{
    QAction *action(const char *name)
    {
        return window().Commands().action(QString::fromLatin1(name));
    }
    QString key(const char *name) { return Hotkeys::ShortcutToText(action(name)->shortcut()); }
};

// Starts the editor once with the user's file holding text.
struct PresetRun : PrivateUserData
{
    explicit PresetRun(const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(userFile()).absolutePath());
        QFile f(userFile());
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
};

struct PresetHotkeyRun : PresetRun, Testing::EditorRun
{
    using PresetRun::PresetRun;
};

void selectItem(Hotkeys::THotkeys &dialog, const QString &group, const QString &name)
{
    dialog.groups()->setCurrentItem(dialog.groups()->findItems(group, Qt::MatchExactly).value(0));
    QTreeWidget *items = dialog.items();
    for (int i = 0; i < items->topLevelItemCount(); ++i) {
        if (items->topLevelItem(i)->data(0, Qt::UserRole).toString() == name)
            items->setCurrentItem(items->topLevelItem(i));
    }
}

} // namespace

TEST(HotkeysWindow, AFirstStartGivesTheFrequentCommandsTheirKeysInTheMenus)
{
    HotkeyRun run;
    const QString defaults = Mq::Core::GetDataFolder() + QStringLiteral("/default");
    EXPECT_EQ(contents(run.userFile()), contents(defaults));
    const std::pair<const char *, const char *> frequent[] = {
        {"SearchFind", "Ctrl+F"},          {"SearchReplace", "Ctrl+H"},
        {"SearchSearchagain", "F3"},       {"SearchGotoTextnumber", "Ctrl+G"},
        {"FormatToggleItalic", "Ctrl+I"},  {"FormatColorRed", "Ctrl+6"},
        {"FormatSplit", "Ctrl+K"},         {"FormatMerge", "Ctrl+M"},
        {"FormatGlobalcheck", "Shift+F7"}, {"FormatSpellcheck", "F7"},
        {"EditModesDisplayMode", "F5"},    {"FileSave", "Ctrl+S"},
        {"SetupPreferences", "Ctrl+,"}};
    for (const auto &[name, keys] : frequent)
        EXPECT_EQ(run.key(name), QString::fromLatin1(keys)) << name;

    // Every line of the shipped file names a command of its group and a key of its own that
    // the editor and the keypad leave free.
    const Hotkeys::HotkeyFile file = Hotkeys::HotkeyFile::parse(contents(defaults));
    QSet<QString> seen;
    for (const Hotkeys::MenuNode &group : run.window().Commands().Tree()) {
        for (const Hotkeys::HotkeyFile::Line &line : file.lines(group.name)) {
            QAction *item = Hotkeys::FindMenuItem(group, line.key);
            ASSERT_NE(item, nullptr) << line.key.toStdString();
            const QKeySequence keys = Hotkeys::ShortcutFromText(line.value);
            EXPECT_FALSE(keys.isEmpty()) << line.key.toStdString();
            EXPECT_EQ(item->shortcut(), keys) << line.key.toStdString();
            EXPECT_FALSE(Hotkeys::IsReservedKey(keys)) << line.value.toStdString();
            EXPECT_FALSE(seen.contains(line.value)) << line.value.toStdString();
            seen.insert(line.value);
        }
    }
    EXPECT_GE(seen.size(), 40);
}

TEST(HotkeysWindow, AHiddenCommandRunsByItsHotKey)
{
    PresetHotkeyRun run("[MenuGroupHelp]\nHelpInspectItem=Ctrl+Alt+J\n");
    ASSERT_TRUE(run.window().Commands().isHidden(QStringLiteral("HelpInspectItem")));
    run.window().show();
    run.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.window()));
    run.window().NotesMemo()->clear();
    QAction *inspect = run.window().Commands().action(QStringLiteral("HelpInspectItem"));
    bool ran = false;
    QObject::connect(inspect, &QAction::triggered, [&ran] { ran = true; });
    QTest::keyClick(&run.window(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(ran);
}

TEST(HotkeysWindow, TheDialogCapturesRefusesDeletesAndApplies)
{
    HotkeyRun run;
    using Hotkeys::THotkeys;
    const QByteArray before = contents(run.userFile());
    QStringList pendings;
    ModalAnswers first(
        {{QStringLiteral("Hotkeys"), [&](QWidget &w) {
              auto &dialog = dynamic_cast<THotkeys &>(w);
              EXPECT_EQ(dialog.groups()->count(), 9);
              selectItem(dialog, QStringLiteral("File"), QStringLiteral("FileSaveAs"));
              QWidget *box = dialog.capture();
              // Held by File > Save: refused, nothing written.
              QTest::keyPress(box, Qt::Key_Control);
              QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
              QTest::keyRelease(box, Qt::Key_Control);
              pendings << dialog.pending();
              // Letting go of Ctrl after the refusal writes nothing either.
              EXPECT_EQ(contents(run.userFile()), before);
              // The keypad's decimal key stays a name.
              QTest::keyPress(box, Qt::Key_Period, Qt::KeypadModifier);
              pendings << dialog.pending();
              QTest::keyRelease(box, Qt::Key_Period, Qt::KeypadModifier);
              QTest::keyClick(box, Qt::Key_F12, Qt::ShiftModifier);
              selectItem(dialog, QStringLiteral("File"), QStringLiteral("FileNew"));
              dialog.findChild<QPushButton *>(QStringLiteral("ButtonDelete"))->click();
              dialog.findChild<QPushButton *>(QStringLiteral("Button3"))->click();
              return true;
          }}});
    run.trigger("SetupKeyboardconfiguration");
    ASSERT_EQ(first.answered.size(), 1);
    EXPECT_EQ(pendings, (QStringList{QString(), QStringLiteral("DECIMAL")}));
    ASSERT_EQ(run.prompts.asked().size(), 1);
    EXPECT_EQ(run.prompts.asked()[0].text, Hotkeys::ShortcutTakenMessage);
    QByteArray expected = before;
    expected.replace("FileNew=Ctrl+N", "FileNew=");
    expected.replace("FileSaveAs=Ctrl+Shift+S", "FileSaveAs=Shift+F12");
    EXPECT_EQ(QString::fromUtf8(contents(run.userFile())), QString::fromUtf8(expected));
    // Delete acts at once; a captured key waits for Apply.
    EXPECT_EQ(run.key("FileNew"), QString());
    EXPECT_EQ(run.key("FileSaveAs"), QStringLiteral("Ctrl+Shift+S"));

    ModalAnswers second({{QStringLiteral("Hotkeys"), [](QWidget &w) {
                              w.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
                              return true;
                          }}});
    run.trigger("SetupKeyboardconfiguration");
    EXPECT_EQ(run.key("FileSaveAs"), QStringLiteral("Shift+F12"));
    EXPECT_EQ(run.key("FileNew"), QString());
}
