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
#include <app/mainwindow/commands/editcommands.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/formatcommands.h>
#include <app/mainwindow/commands/undocommands.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/mainwindow.h>
#include <core/logging.h>
#include <core/utils.h>

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;

namespace {

// Reads the whole file in one go. A missing or unreadable file gives an empty array, so
// comparisons with it do not fail on the open alone.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A user application-data folder of the test's own, so the user's hot-key file starts missing.
struct PrivateUserData
{
    // `dir` is declared before `old`, so the temporary folder already exists when the constructor
    // body points XDG_DATA_HOME at it. The previous value is kept so the destructor can put it
    // back for later tests.
    PrivateUserData() : old(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    }
    ~PrivateUserData() { qputenv("XDG_DATA_HOME", old); }
    // This is where the editor's copy of the hot-key file is expected under the private data
    // folder. It stays missing until the editor writes it or PresetRun fills it.
    QString userFile() const { return dir.filePath(QStringLiteral("Marrowquill/default")); }
    QTemporaryDir dir;
    QByteArray old;
};

// Bases are built in the order listed, so the environment is redirected before EditorRun starts
// the editor. They are destroyed in reverse, so the editor is gone before XDG_DATA_HOME is
// restored.
struct HotkeyRun : PrivateUserData, Testing::EditorRun
{
    // Looks the action up by its command-name string through the registry. The CommandId overload
    // below takes the registry's action by reference instead.
    QAction *action(const char *name)
    {
        return window().Commands().find(QString::fromLatin1(name));
    }
    QAction *action(CommandId id) { return &window().Commands().action(id); }
    // Gives the text of the action's shortcut, in the same form the tests write, e.g. "Ctrl+F". An
    // empty string means the command has no key, as for FileNew after Delete.
    QString key(const char *name) { return Hotkeys::ShortcutToText(action(name)->shortcut()); }
};

// Starts the editor once with the user's file holding text.
struct PresetRun : PrivateUserData
{
    // The user folder is created first because the temporary directory starts empty. The given
    // text then becomes the whole user file, so the editor starts from it instead of the shipped
    // copy.
    explicit PresetRun(const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(userFile()).absolutePath());
        QFile f(userFile());
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
};

// PresetRun comes first, so the preset file exists before EditorRun starts the editor and reads
// it.
struct PresetHotkeyRun : PresetRun, Testing::EditorRun
{
    using PresetRun::PresetRun;
};

// Selects the group by its exact label; value(0) yields null when no label matches. It then
// matches tree items by the command name kept under Qt::UserRole, not by the shown text. If no
// item matches, the current item is left as it was, so callers that must be sure check it again.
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
    // The shipped file in the data folder, which a first start is expected to copy byte for byte
    // into the user's folder.
    const QString defaults = Mq::Core::GetDataFolder() + QStringLiteral("/default");
    EXPECT_EQ(contents(run.userFile()), contents(defaults));
    // Pairs of command name and expected key text, checked through HotkeyRun::key. The command
    // name is streamed with each failure so a mismatch shows which command failed.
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
    // Holds every key text already met across all groups, so a key repeated in two different
    // groups fails as well.
    QSet<QString> seen;
    for (const Hotkeys::MenuNode &group : run.window().Commands().Tree()) {
        for (const Hotkeys::HotkeyFile::Line &line : file.lines(group.name)) {
            // ASSERT stops the test at a line whose name matches no item of its group, because the
            // checks after it would dereference null.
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
    // Guards against a file that parses to almost nothing, where the loops above would pass
    // without checking anything.
    EXPECT_GE(seen.size(), 40);
}

TEST(HotkeysWindow, AHiddenCommandRunsByItsHotKey)
{
    // The preset user file gives a key only to HelpInspectItem, a command not shown in the menus.
    PresetHotkeyRun run("[MenuGroupHelp]\nHelpInspectItem=Ctrl+Alt+J\n");
    ASSERT_TRUE(run.window().Commands().isHidden(QStringLiteral("HelpInspectItem")));
    // The window must be shown and active before a key click can reach a window-level shortcut.
    run.window().show();
    run.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.window()));
    run.window().NotesMemo()->clear();
    QAction *inspect = &run.window().Commands().action(Cmd::HelpInspectItem);
    bool ran = false;
    // The flag records whether the action fired, whether or not its handler does anything visible.
    QObject::connect(inspect, &QAction::triggered, [&ran] { ran = true; });
    QTest::keyClick(&run.window(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(ran);
}

TEST(HotkeysWindow, TheDialogCapturesRefusesDeletesAndApplies)
{
    HotkeyRun run;
    using Hotkeys::THotkeys;
    // A snapshot of the freshly copied file, used to show that a refused key writes nothing and to
    // build the expected file.
    const QByteArray before = contents(run.userFile());
    // Collects dialog.pending() after each capture attempt; it is compared with an empty string
    // and then "DECIMAL".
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
              // Shift+F12 is free, so it is captured for FileSaveAs, the item still selected.
              QTest::keyClick(box, Qt::Key_F12, Qt::ShiftModifier);
              selectItem(dialog, QStringLiteral("File"), QStringLiteral("FileNew"));
              dialog.findChild<QPushButton *>(QStringLiteral("ButtonDelete"))->click();
              // Closes the session after the capture and the delete. The checks below show the
              // file then holds both changes, while FileSaveAs's action keeps Ctrl+Shift+S.
              dialog.findChild<QPushButton *>(QStringLiteral("Button3"))->click();
              return true;
          }}});
    run.trigger("SetupKeyboardconfiguration");
    ASSERT_EQ(first.answered.size(), 1);
    EXPECT_EQ(pendings, (QStringList{QString(), QStringLiteral("DECIMAL")}));
    ASSERT_EQ(run.prompts.asked().size(), 1);
    EXPECT_EQ(run.prompts.asked()[0].text, Hotkeys::ShortcutTakenMessage);
    // The expected file is the earlier snapshot with exactly two lines changed. The delete leaves
    // an empty value after "FileNew=", and FileSaveAs's value becomes the captured key.
    QByteArray expected = before;
    expected.replace("FileNew=Ctrl+N", "FileNew=");
    expected.replace("FileSaveAs=Ctrl+Shift+S", "FileSaveAs=Shift+F12");
    EXPECT_EQ(QString::fromUtf8(contents(run.userFile())), QString::fromUtf8(expected));
    // Delete acts at once; a captured key waits for Apply.
    EXPECT_EQ(run.key("FileNew"), QString());
    EXPECT_EQ(run.key("FileSaveAs"), QStringLiteral("Ctrl+Shift+S"));

    // A second session that only presses Button1. Afterwards FileSaveAs takes the Shift+F12 stored
    // earlier, and FileNew stays without a key.
    ModalAnswers second({{QStringLiteral("Hotkeys"), [](QWidget &w) {
                              w.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
                              return true;
                          }}});
    run.trigger("SetupKeyboardconfiguration");
    EXPECT_EQ(run.key("FileSaveAs"), QStringLiteral("Shift+F12"));
    EXPECT_EQ(run.key("FileNew"), QString());
}

TEST(HotkeysWindow, AHandEditedTypingKeyIsRefusedAndLogged)
{
    // The run's log lands in the test's own data folder.
    Mq::Core::ResetLogForTests();
    // Resets the log again however the test ends, including an early return from a failed ASSERT.
    const auto restore = qScopeGuard([] { Mq::Core::ResetLogForTests(); });
    PresetHotkeyRun run("[MenuGroupFormat]\nFormatToggleItalic=E\n"
                        "[MenuGroupEdit]\nEditDelete=Return\nEditInsert=Ctrl+Alt+I\n");
    EXPECT_EQ(
        Hotkeys::ShortcutToText(run.window().Commands().action(Cmd::FormatToggleItalic).shortcut()),
        QStringLiteral("Ctrl+I"));
    EXPECT_EQ(Hotkeys::ShortcutToText(run.window().Commands().action(Cmd::EditDelete).shortcut()),
              QStringLiteral("Ctrl+Shift+D"));
    EXPECT_EQ(Hotkeys::ShortcutToText(run.window().Commands().action(Cmd::EditInsert).shortcut()),
              QStringLiteral("Ctrl+Alt+I"));
    // Typing goes into the subtitle, and Enter deletes nothing.
    run.window().show();
    run.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.window()));
    // Typing "e" and pressing Return in the editor must leave the item count unchanged. This shows
    // neither key was bound to a command.
    const int count = run.document().Count();
    run.type(QStringLiteral("e"));
    QTest::keyClick(run.window().StageArea().editor()->widget(), Qt::Key_Return);
    EXPECT_EQ(run.document().Count(), count);
    QFile log(Mq::Core::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    // The log line names the section, the command, the refused value and the reason, in that
    // order.
    EXPECT_TRUE(lines.contains("Hot keys: [MenuGroupFormat] FormatToggleItalic=E is ignored: " +
                               Hotkeys::ShortcutReservedMessage))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains("EditDelete=Return is ignored")) << lines.toStdString();
}

TEST(HotkeysWindow, AMistypedNameInTheFileIsLoggedWithItsLine)
{
    Mq::Core::ResetLogForTests();
    const auto restore = qScopeGuard([] { Mq::Core::ResetLogForTests(); });
    PresetHotkeyRun run("[MenuGroupFile]\nFileNew=Ctrl+Alt+N\nFileExprt=Ctrl+Alt+E\n");
    // A bad line does not stop the good line before it from being applied.
    EXPECT_EQ(Hotkeys::ShortcutToText(run.window().Commands().action(Cmd::FileNew).shortcut()),
              QStringLiteral("Ctrl+Alt+N"));
    QFile log(Mq::Core::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains("Hot keys: line 3: [MenuGroupFile] FileExprt names no command"))
        << lines.toStdString();
}

TEST(HotkeysWindow, OneKeyForOneCommandInASessionAndTheListTellsTheTruth)
{
    HotkeyRun run;
    using Hotkeys::THotkeys;
    QString refusedShows, existingShows;
    bool captureKeptFocus = true;
    QString escapedShows;
    ModalAnswers answers(
        {{QStringLiteral("Hotkeys"), [&](QWidget &w) {
              auto &dialog = dynamic_cast<THotkeys &>(w);
              // The box is taken before the selection changes. The same box then serves both items
              // in turn.
              QWidget *box = dialog.capture();
              selectItem(dialog, QStringLiteral("File"), QStringLiteral("FileSaveAs"));
              box->setFocus();
              QTest::keyClick(box, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
              // Another command, the same key, before Apply: refused.
              selectItem(dialog, QStringLiteral("File"), QStringLiteral("FileNew"));
              // Ctrl+Alt+K is only pending for FileSaveAs, not yet applied, yet it is still
              // refused for FileNew within the same session.
              QTest::keyClick(box, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
              // After the refusal, both the list's key column and the existing-key field must
              // still show FileNew's real key.
              refusedShows = dialog.items()->currentItem()->text(1);
              existingShows = dialog.existing()->text();
              // Escape leaves the box; the item keeps its key.
              box->setFocus();
              // Shift+F7 is pressed but never released, and it already belongs to
              // FormatGlobalcheck. Only one prompt is counted below, so this press raises no
              // second refusal before Escape ends the capture.
              QTest::keyPress(box, Qt::Key_F7, Qt::ShiftModifier);
              QTest::keyClick(box, Qt::Key_Escape);
              captureKeptFocus = box->hasFocus();
              escapedShows = dialog.items()->currentItem()->text(1);
              // Apply stores only the accepted pending key. FileSaveAs gets Ctrl+Alt+K, and
              // FileNew keeps Ctrl+N.
              dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
              return true;
          }}});
    run.window().show();
    run.trigger("SetupKeyboardconfiguration");
    ASSERT_EQ(answers.answered.size(), 1);
    ASSERT_EQ(run.prompts.asked().size(), 1);
    EXPECT_EQ(run.prompts.asked()[0].text, Hotkeys::ShortcutTakenMessage);
    EXPECT_EQ(refusedShows, QStringLiteral("Ctrl+N"));
    EXPECT_EQ(existingShows, QStringLiteral("Ctrl+N"));
    EXPECT_FALSE(captureKeptFocus);
    EXPECT_EQ(escapedShows, QStringLiteral("Ctrl+N"));
    EXPECT_EQ(run.key("FileSaveAs"), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(run.key("FileNew"), QStringLiteral("Ctrl+N"));
}

TEST(HotkeysWindow, AHiddenCommandIsListedAndGetsAKey)
{
    HotkeyRun run;
    // ToolsAutoTranslate is hidden from the menus but is still expected in the dialog's Tools
    // group.
    ASSERT_TRUE(run.window().Commands().isHidden(QStringLiteral("ToolsAutoTranslate")));
    using Hotkeys::THotkeys;
    bool listed = false;
    ModalAnswers answers(
        {{QStringLiteral("Hotkeys"), [&](QWidget &w) {
              auto &dialog = dynamic_cast<THotkeys &>(w);
              selectItem(dialog, QStringLiteral("Tools"), QStringLiteral("ToolsAutoTranslate"));
              QTreeWidgetItem *item = dialog.items()->currentItem();
              // Checked by command name because selectItem quietly leaves the current item
              // unchanged when nothing matches.
              listed = item && item->data(0, Qt::UserRole).toString() ==
                                   QStringLiteral("ToolsAutoTranslate");
              QTest::keyClick(dialog.capture(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
              dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
              return true;
          }}});
    run.trigger("SetupKeyboardconfiguration");
    EXPECT_TRUE(listed);
    EXPECT_EQ(run.key("ToolsAutoTranslate"), QStringLiteral("Ctrl+Alt+T"));
}

TEST(HotkeysWindow, MenuTitlesHaveTheirOwnLettersAndCtrlShiftZRedoes)
{
    HotkeyRun run;
    // Returns the uppercase letter after the first '&', e.g. "&Edit" gives 'E'. A title with no
    // '&' gives a null QChar, which the loop skips.
    auto mnemonic = [](const QString &text) {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        return at < 0 ? QChar() : text.at(at + 1).toUpper();
    };
    QSet<QChar> seen;
    for (QAction *title : run.window().menuBar()->actions()) {
        const QChar letter = mnemonic(title->text());
        if (letter.isNull())
            continue;
        EXPECT_FALSE(seen.contains(letter)) << title->text().toStdString();
        seen.insert(letter);
    }
    // Two entries that would otherwise share a letter must have different mnemonics.
    EXPECT_NE(mnemonic(run.action(Cmd::Index1)->text()),
              mnemonic(run.action(Cmd::HelpIndexsearch)->text()));

    // Ctrl+Y is Redo's primary key. Ctrl+Shift+Z sits in the same shortcut list as an extra key.
    EXPECT_EQ(run.key("EditRedo"), QStringLiteral("Ctrl+Y"));
    EXPECT_TRUE(run.action(Cmd::EditRedo)
                    ->shortcuts()
                    .contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    run.window().show();
    run.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.window()));
    const int count = run.document().Count();
    // Insert then Undo gives Redo something to redo, so the count must rise by one again after
    // Ctrl+Shift+Z.
    run.trigger("EditInsert");
    ASSERT_EQ(run.document().Count(), count + 1);
    run.trigger("EditUndo");
    ASSERT_EQ(run.document().Count(), count);
    QTest::keyClick(run.window().StageArea().editor()->widget(), Qt::Key_Z,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(run.document().Count(), count + 1);
}

// Ctrl+Shift+Z is Redo's second key only while Redo has a key of its own and no other command
// takes it: deleting Redo's key in the dialog ends both, a key given to Redo brings it back.
TEST(HotkeysWindow, CtrlShiftZRedoesOnlyBesideAKeyOfRedosOwn)
{
    using Hotkeys::THotkeys;
    // In each row the dialog acts on one Edit item, and then Redo's complete shortcut list is
    // compared. Deleting Redo's key leaves the list empty. Giving Redo Ctrl+Alt+R puts that key
    // first, with Ctrl+Shift+Z after it. Deleting Undo's key leaves Redo's default Ctrl+Y and
    // Ctrl+Shift+Z.
    const QKeySequence ctrlShiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    const struct
    {
        const char *item; // the Edit item the dialog acts on
        int key;          // with Ctrl+Alt, or 0: the item's key is deleted
        QList<QKeySequence> redo;
    } rows[] = {
        {"EditRedo", 0, {}},
        {"EditRedo", Qt::Key_R, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), ctrlShiftZ}},
        {"EditUndo", 0, {QKeySequence(Qt::CTRL | Qt::Key_Y), ctrlShiftZ}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.item << (r.key ? " gets a key" : " loses its key"));
        // Each row gets a fresh run and data folder, so it starts from the shipped keys rather
        // than the previous row's changes.
        HotkeyRun run;
        ModalAnswers answers({{QStringLiteral("Hotkeys"), [&r](QWidget &w) {
                                   auto &dialog = dynamic_cast<THotkeys &>(w);
                                   selectItem(dialog, QStringLiteral("Edit"),
                                              QString::fromLatin1(r.item));
                                   // A nonzero key is captured with Ctrl+Alt. Zero means the
                                   // item's key is deleted instead. Apply follows in both cases.
                                   if (r.key)
                                       QTest::keyClick(dialog.capture(), Qt::Key(r.key),
                                                       Qt::ControlModifier | Qt::AltModifier);
                                   else
                                       dialog.findChild<QPushButton *>("ButtonDelete")->click();
                                   dialog.findChild<QPushButton *>("Button1")->click();
                                   return true;
                               }}});
        run.trigger("SetupKeyboardconfiguration");
        ASSERT_EQ(answers.answered.size(), 1);
        // The list is compared whole and in order, so the extra key must follow Redo's own key.
        EXPECT_EQ(run.action(Cmd::EditRedo)->shortcuts(), r.redo);
    }
}
