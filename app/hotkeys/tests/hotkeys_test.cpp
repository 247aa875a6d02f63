// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/hotkeys/hotkeys.h>
#include <app/hotkeys/shortcuttext.h>
#include <tests/support/filesizecap.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Mq::App::Hotkeys;

namespace {

// File > Open, Save, Send to > Mail; Edit > Undo; a hidden Tools > Translate.
struct Menu
{
    // Each action gets its name as both text and objectName. at() finds actions by objectName, so
    // the tree and the checks use the same objects.
    Menu()
    {
        for (const char *name :
             {"FileOpen", "FileSave", "FileSendTo", "FileSendMail", "EditUndo", "ToolsTranslate"}) {
            actions.emplace_back(std::make_unique<QAction>(QString::fromLatin1(name)));
            actions.back()->setObjectName(QString::fromLatin1(name));
        }
        // Only Open, Save and Undo start with keys; SendTo, SendMail and Translate start with
        // none, and the expected results below rely on that.
        at("FileOpen")->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        at("FileSave")->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        at("EditUndo")->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    }
    QAction *at(const char *name)
    {
        for (auto &a : actions) {
            if (a->objectName() == QLatin1String(name))
                return a.get();
        }
        return nullptr;
    }
    // Nodes built here have no alternative key.
    MenuNode node(const char *name, QList<MenuNode> children = {}, bool visible = true)
    {
        return {QString::fromLatin1(name), at(name), visible, children};
    }
    MenuTree tree()
    {
        // Groups carry no action of their own. FileSendMail is a sub-item of FileSendTo, and the
        // Tools group and its item are hidden, so Groups() lists only File and Edit.
        return {{QStringLiteral("MenuGroupFile"),
                 nullptr,
                 true,
                 {node("FileOpen"), node("FileSave"), node("FileSendTo", {node("FileSendMail")})}},
                {QStringLiteral("MenuGroupEdit"), nullptr, true, {node("EditUndo")}},
                {QStringLiteral("MenuGroupTools"),
                 nullptr,
                 false,
                 {node("ToolsTranslate", {}, false)}}};
    }
    // Returns the item's first key in portable text, or an empty string when it has none.
    QString key(const char *name) { return ShortcutToText(at(name)->shortcut()); }
    // Owns the actions for the Menu's lifetime; the trees from tree() point into them, so a tree
    // must not outlive its Menu.
    std::vector<std::unique_ptr<QAction>> actions;
};

// ASSERT_TRUE in a void helper ends only this helper on failure, not the calling test.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A missing or unreadable file gives empty bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Hotkeys, ReadIniFileRules)
{
    // Each case names the text to read and the expected portable keys of Open, Save, SendMail and
    // Undo, with an empty string for no key.
    struct Case
    {
        const char *what;
        const char *file;
        const char *open, *save, *mail, *undo;
    } cases[] = {
        {"a later line takes the key from its holder", "[MenuGroupFile]\nFileSave=Ctrl+O\n", "",
         "Ctrl+O", "", "Ctrl+Z"},
        {"across groups too", "[MenuGroupEdit]\nEditUndo=Ctrl+S\n", "Ctrl+O", "", "", "Ctrl+S"},
        {"sections and names in any case, sub-items found",
         "[menugroupfile]\nfilesendmail=Shift+Ctrl+M\n", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+M",
         "Ctrl+Z"},
        {"unknown sections and names are ignored",
         "[MenuGroupNothing]\nFileOpen=F2\n[MenuGroupFile]\nNoSuchItem=F3\nEditUndo=F4\n", "Ctrl+O",
         "Ctrl+S", "", "Ctrl+Z"},
        {"an empty value clears", "[MenuGroupFile]\nFileOpen=\n", "", "Ctrl+S", "", "Ctrl+Z"},
        {"an unreadable value clears",
         "[MenuGroupFile]\nFileOpen=DECIMAL\nFileSave=Ctrl+Nonsense\n", "", "", "", "Ctrl+Z"},
        {"a comma key, comments and blanks",
         "; comment\n\n[MenuGroupFile]\n; more\nFileSendMail = Ctrl+,\n", "Ctrl+O", "Ctrl+S",
         "Ctrl+,", "Ctrl+Z"},
        {"lines apply in file order", "[MenuGroupFile]\nFileOpen=F5\nFileSave=F5\nFileOpen=F6\n",
         "F6", "F5", "", "Ctrl+Z"},
        // Keys the dialog refuses are refused from the file too: the item keeps its key.
        {"typing and editor keys are refused",
         "[MenuGroupFile]\nFileOpen=E\nFileSave=Return\nFileSendMail=Shift+A\n"
         "[MenuGroupEdit]\nEditUndo=PgDown\n",
         "Ctrl+O", "Ctrl+S", "", "Ctrl+Z"},
        {"a refused key takes nothing from its holder", "[MenuGroupFile]\nFileSave=Num+0\n",
         "Ctrl+O", "Ctrl+S", "", "Ctrl+Z"},
    };
    // Each case gets a fresh Menu, so keys start from Ctrl+O, Ctrl+S, none and Ctrl+Z. In the
    // file-order case, FileSave=F5 takes F5 from FileOpen, and FileOpen=F6 then gives FileOpen its
    // last key. EditUndo under the File section is ignored because only that group's items are
    // searched.
    for (const Case &c : cases) {
        Menu menu;
        // parse takes the case's text as bytes, as load would read it from disk.
        ReadIniFile(menu.tree(), HotkeyFile::parse(c.file));
        EXPECT_EQ(menu.key("FileOpen"), QString::fromLatin1(c.open)) << c.what;
        EXPECT_EQ(menu.key("FileSave"), QString::fromLatin1(c.save)) << c.what;
        EXPECT_EQ(menu.key("FileSendMail"), QString::fromLatin1(c.mail)) << c.what;
        EXPECT_EQ(menu.key("EditUndo"), QString::fromLatin1(c.undo)) << c.what;
    }
}

TEST(Hotkeys, ShortcutTextsRoundTripAndOlderSpellingsRead)
{
    // Each pair is an input text and the portable text expected from it. The second check reparses
    // that text, so every result, the empty one included, must read back to the same sequence.
    const std::pair<const char *, const char *> cases[] = {
        {"F1", "F1"},
        {"F12", "F12"},
        {"F24", "F24"},
        {"Shift+F3", "Shift+F3"},
        {"Num+0", "Num+0"},
        {"Num 7", "Num+7"},
        {"Ctrl+Num 5", "Ctrl+Num+5"},
        {"Ins", "Ins"},
        {"Del", "Del"},
        {"Shift+Ctrl+S", "Ctrl+Shift+S"},
        {"ctrl+alt+x", "Ctrl+Alt+X"},
        {"Ctrl++", "Ctrl++"},
        {"Ctrl+,", "Ctrl+,"},
        {"BkSp", "Backspace"},
        {"PgDn", "PgDown"},
        {"Enter", "Return"},
        {"", ""},
        {"DECIMAL", ""},
        {"Ctrl", ""},
        {"Ctrl+", ""},
        {"Hyper+S", ""},
        {"Ctrl+S, Ctrl+T", ""},
    };
    for (const auto &[text, portable] : cases) {
        const QKeySequence k = ShortcutFromText(QString::fromLatin1(text));
        EXPECT_EQ(ShortcutToText(k), QString::fromLatin1(portable)) << text;
        EXPECT_EQ(ShortcutFromText(ShortcutToText(k)), k) << text;
    }
}

TEST(Hotkeys, KeyNameTableAndCapturedCodes)
{
    // Gaps in the table (5, 136) and codes outside 1..165 (0, 166) give "UNKNOWN"; 136 is the
    // first code after F24.
    const std::pair<int, const char *> names[] = {
        {0, "UNKNOWN"}, {1, "LBUTTON"}, {5, "UNKNOWN"},   {13, "ENTER"},  {48, "0"},
        {65, "A"},      {90, "Z"},      {96, "NUM 0"},    {105, "NUM 9"}, {110, "DECIMAL"},
        {112, "F1"},    {135, "F24"},   {136, "UNKNOWN"}, {165, "RMENU"}, {166, "UNKNOWN"}};
    for (const auto &[code, name] : names)
        EXPECT_EQ(KeyName(code), QString::fromLatin1(name)) << code;
    // The keypad flag turns Qt's period, comma and digit keys into the table's DECIMAL and NUM
    // codes. Without it, Key_3 keeps its character code 51, and Ctrl leaves F9 at 120.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Period, Qt::KeypadModifier), 110);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Comma, Qt::KeypadModifier), 110); // comma-decimal layouts
    EXPECT_EQ(VirtualKeyOf(Qt::Key_3, Qt::KeypadModifier), 99);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_3, Qt::NoModifier), 51);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_F9, Qt::ControlModifier), 120);
}

TEST(Hotkeys, HotkeyFileKeepsOrderAndReplacesAValueInPlace)
{
    // The File section holds FileOpen twice in different case and ends in a blank line before
    // [MenuGroupEdit].
    HotkeyFile f = HotkeyFile::parse("; mine\n[MenuGroupFile]\nFileOpen=Ctrl+O\nFileSave=Ctrl+S\n"
                                     "fileopen=F2\n\n[MenuGroupEdit]\nEditUndo=Ctrl+Z\n");
    // The upper-case section name still matches. FileOpen takes F9 in place, and the later
    // fileopen line is removed.
    f.setValue(QStringLiteral("MENUGROUPFILE"), QStringLiteral("FileOpen"), QStringLiteral("F9"));
    // A new key goes before the blank line that ends the section, not after it.
    f.setValue(QStringLiteral("MenuGroupFile"), QStringLiteral("FileNew"),
               QStringLiteral("Ctrl+,"));
    // A missing section is appended at the end of the file, holding the key with an empty value.
    f.setValue(QStringLiteral("MenuGroupHelp"), QStringLiteral("HelpAbout"), QString());
    EXPECT_EQ(f.text(), QByteArray("; mine\n[MenuGroupFile]\nFileOpen=F9\nFileSave=Ctrl+S\n"
                                   "FileNew=Ctrl+,\n\n[MenuGroupEdit]\nEditUndo=Ctrl+Z\n"
                                   "[MenuGroupHelp]\nHelpAbout=\n"));
    // The edited file must survive another parse and text() unchanged.
    EXPECT_EQ(HotkeyFile::parse(f.text()).text(), f.text());
}

TEST(Hotkeys, FirstStartCopiesTheDefaultsAndLeavesThemAlone)
{
    QTemporaryDir dir;
    // The defaults file is made read-only so the checks below can show that the user's copy is
    // still writable and the defaults gain no write bit.
    const QString defaults = dir.filePath(QStringLiteral("data/default"));
    // The user file sits in a folder that does not exist yet, which the copy has to create.
    const QString user = dir.filePath(QStringLiteral("user/Marrowquill/default"));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    writeFile(defaults, "[MenuGroupFile]\nFileOpen=F2\n");
    QFile::setPermissions(defaults, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    Menu menu;
    HotkeyConfig config(defaults, user, [&menu] { return menu.tree(); });
    const auto put = config.PutMenuItems();
    ASSERT_TRUE(put) << put.error().toStdString();
    EXPECT_EQ(readFile(user), QByteArray("[MenuGroupFile]\nFileOpen=F2\n"));
    EXPECT_TRUE(QFile::permissions(user).testFlag(QFile::WriteOwner));
    const QFile::Permissions source = QFile::permissions(defaults);
    EXPECT_FALSE(source & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // The copied defaults are applied, so FileOpen moves from Ctrl+O to F2.
    EXPECT_EQ(menu.key("FileOpen"), QStringLiteral("F2"));

    // The user's file wins over the defaults and is never replaced by them again.
    writeFile(user, "[MenuGroupFile]\nFileOpen=F3\n");
    // A new Menu and HotkeyConfig stand for the next start. The user file exists, so nothing is
    // copied, and its F3 is applied after the defaults' F2.
    Menu next;
    HotkeyConfig again(defaults, user, [&next] { return next.tree(); });
    ASSERT_TRUE(again.PutMenuItems());
    EXPECT_EQ(next.key("FileOpen"), QStringLiteral("F3"));
    EXPECT_EQ(readFile(user), QByteArray("[MenuGroupFile]\nFileOpen=F3\n"));

    // Without a defaults file the menu keeps its own keys and the reason is told.
    Menu bare;
    // Neither path exists. The copy fails on the defaults path, while loading the two missing
    // files succeeds with empty files, so the menu keeps its own keys and the error names the
    // defaults path.
    HotkeyConfig none(dir.filePath(QStringLiteral("missing")),
                      dir.filePath(QStringLiteral("other/default")),
                      [&bare] { return bare.tree(); });
    const auto failed = none.PutMenuItems();
    EXPECT_FALSE(failed);
    const QString error = failed.error();
    EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
    EXPECT_EQ(bare.key("FileOpen"), QStringLiteral("Ctrl+O"));
}

TEST(Hotkeys, GroupsItemsAssignAndDelete)
{
    QTemporaryDir dir;
    const QString defaults = dir.filePath(QStringLiteral("default.ini"));
    const QString user = dir.filePath(QStringLiteral("user.ini"));
    writeFile(defaults, "[MenuGroupFile]\nFileOpen=Ctrl+O\n");
    Menu menu;
    // Items() drops the '&' from this caption, giving "Open..."; the other items keep their object
    // names as captions.
    menu.at("FileOpen")->setText(QStringLiteral("&Open..."));
    HotkeyConfig config(defaults, user, [&menu] { return menu.tree(); });
    // The copy makes the user file the same text as the defaults, which the later file checks
    // compare against.
    ASSERT_TRUE(config.PutMenuItems());
    // Hidden groups are not listed; sub-items are.
    EXPECT_EQ(config.Groups(), (QStringList{QStringLiteral("File"), QStringLiteral("Edit")}));
    QStringList captions;
    for (const HotkeyConfig::Entry &e : config.Items(0))
        captions << e.caption + QLatin1Char('=') + e.shortcut;
    // Sub-items follow their parent, and items without keys show an empty shortcut.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Open...=Ctrl+O"), QStringLiteral("FileSave=Ctrl+S"),
                           QStringLiteral("FileSendTo="), QStringLiteral("FileSendMail=")}));

    // Ctrl+S and Ctrl+Z are held by other items, and the taken check runs before the reserved one.
    // The rest are reserved: a page key, a keypad key, Home with Ctrl, and a plain letter.
    struct Refusal
    {
        const char *keys, *message;
    } refused[] = {
        {"Ctrl+S", "Error! shortcut already defined."},
        {"Ctrl+Z", "Error! shortcut already defined."},
        {"PgDown", "Error! The editor uses this key itself; choose another shortcut."},
        {"Num+0", "Error! The editor uses this key itself; choose another shortcut."},
        {"Ctrl+Home", "Error! The editor uses this key itself; choose another shortcut."},
        {"A", "Error! The editor uses this key itself; choose another shortcut."}};
    for (const Refusal &r : refused) {
        const auto assigned =
            config.Assign(0, QStringLiteral("FileSendMail"), QString::fromLatin1(r.keys));
        EXPECT_FALSE(assigned) << r.keys;
        EXPECT_EQ(assigned.error(), QString::fromLatin1(r.message)) << r.keys;
    }
    // No refused Assign writes anything, so the file is still the copied defaults.
    EXPECT_EQ(readFile(user), QByteArray("[MenuGroupFile]\nFileOpen=Ctrl+O\n"));

    // Assign writes at once but leaves the menu as it is, and the new line goes at the end of the
    // File section.
    ASSERT_TRUE(config.Assign(0, QStringLiteral("FileSendMail"), QStringLiteral("Ctrl+M")));
    EXPECT_EQ(readFile(user),
              QByteArray("[MenuGroupFile]\nFileOpen=Ctrl+O\nFileSendMail=Ctrl+M\n"));
    EXPECT_EQ(menu.key("FileSendMail"), QString()); // written, applied by Apply
    // Delete clears the action at once and writes an empty value over the existing line, in place.
    ASSERT_TRUE(config.Delete(0, QStringLiteral("FileOpen")));
    EXPECT_EQ(menu.key("FileOpen"), QString()); // at once
    EXPECT_EQ(readFile(user), QByteArray("[MenuGroupFile]\nFileOpen=\nFileSendMail=Ctrl+M\n"));
    config.Apply();
    EXPECT_EQ(menu.key("FileSendMail"), QStringLiteral("Ctrl+M"));

    // A key written in this session is taken although Apply has not put it on the menu yet, and
    // a key whose holder was given another one in this session is free.
    ASSERT_TRUE(config.Assign(0, QStringLiteral("FileSendTo"), QStringLiteral("Ctrl+K")));
    // FileSendTo's Ctrl+K exists only in the file, but heldByAnother replays the file over the
    // menu and finds it taken.
    EXPECT_EQ(config.Assign(0, QStringLiteral("FileSave"), QStringLiteral("Ctrl+K")).error(),
              ShortcutTakenMessage);
    // FileSave moves to F8 in the file, so its Ctrl+S is free once the file is replayed, and
    // EditUndo may take it although the menu still shows Ctrl+S on FileSave.
    ASSERT_TRUE(config.Assign(0, QStringLiteral("FileSave"), QStringLiteral("F8")));
    const auto undo = config.Assign(1, QStringLiteral("EditUndo"), QStringLiteral("Ctrl+S"));
    EXPECT_TRUE(undo) << undo.error().toStdString();
    // Giving an item the key it has is no clash.
    EXPECT_TRUE(config.Assign(0, QStringLiteral("FileSendTo"), QStringLiteral("Ctrl+K")));
    // Apply replays the whole user file, giving Ctrl+K to FileSendTo, F8 to FileSave and Ctrl+S to
    // EditUndo.
    config.Apply();
    EXPECT_EQ(menu.key("FileSendTo"), QStringLiteral("Ctrl+K"));
    EXPECT_EQ(menu.key("FileSave"), QStringLiteral("F8"));
    EXPECT_EQ(menu.key("EditUndo"), QStringLiteral("Ctrl+S"));

    // A user file that cannot be written is told, and nothing is taken as written.
    writeFile(dir.filePath(QStringLiteral("plain")), "not a folder");
    // The user path lies under a regular file, so neither the copy nor any save can create it.
    // PutMenuItems fails, and Assign reports the failed save with its message prefix.
    HotkeyConfig blocked(defaults, dir.filePath(QStringLiteral("plain/user.ini")),
                         [&menu] { return menu.tree(); });
    EXPECT_FALSE(blocked.PutMenuItems());
    const auto unsaved = blocked.Assign(0, QStringLiteral("FileSave"), QStringLiteral("F11"));
    EXPECT_FALSE(unsaved);
    EXPECT_TRUE(
        unsaved.error().startsWith(QStringLiteral("The keyboard configuration could not be saved")))
        << unsaved.error().toStdString();
}

// On a full disk neither the first copy of the defaults nor an assignment leaves a cut-short key
// file (a cut copy would be kept for good, as the user's own): the failure is told and the file
// that was there stays whole.
TEST(Hotkeys, AFullDiskNeverLeavesACutShortKeyFile)
{
    // Each file is larger than the cap, so no whole copy of it fits.
    QByteArray keys = "[MenuGroupFile]\nFileOpen=F2\n";
    // Unused keys pad the file past 4000 bytes, well over the 1024-byte cap. They name no item, so
    // they change no key.
    for (int i = 0; keys.size() < 4000; ++i)
        keys += "Unused" + QByteArray::number(i) + "=\n";
    QTemporaryDir dir;
    const QString defaults = dir.filePath(QStringLiteral("default"));
    const QString user = dir.filePath(QStringLiteral("user/default"));
    writeFile(defaults, keys);
    Menu menu;
    HotkeyConfig config(defaults, user, [&menu] { return menu.tree(); });
    {
        const Mq::Testing::FileSizeCap cap(1024);
        // The copy cannot be written whole, so PutMenuItems fails with an error that starts with
        // the user path.
        const auto put = config.PutMenuItems();
        EXPECT_FALSE(put);
        EXPECT_TRUE(put.error().startsWith(user + QStringLiteral(": ")))
            << put.error().toStdString();
    }
    // No user file and no leftover temporary file may remain; QDir::Hidden also lists dot files.
    EXPECT_FALSE(QFile::exists(user)) << readFile(user).size() << " bytes copied";
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("user"))).entryList(QDir::Files | QDir::Hidden),
              QStringList());

    // With the cap gone, the next PutMenuItems copies the defaults whole.
    ASSERT_TRUE(config.PutMenuItems());
    ASSERT_EQ(readFile(user), keys);
    QString message;
    {
        const Mq::Testing::FileSizeCap cap(1024);
        // The save fails under the cap, and write() keeps m_user unchanged when saving fails.
        const auto assigned =
            config.Assign(0, QStringLiteral("FileSendMail"), QStringLiteral("Ctrl+M"));
        EXPECT_FALSE(assigned);
        message = assigned.error();
    }
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("The keyboard configuration could not be saved to ") + user + ": "))
        << message.toStdString();
    // The user file keeps its full earlier text and is still the only file in the folder.
    EXPECT_EQ(readFile(user), keys);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("user"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("default")});
}
