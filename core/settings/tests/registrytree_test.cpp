// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/settings/registrytree.h>

#include <core/timecode.h>

#include <gtest/gtest.h>

using namespace Mq::Core;
using namespace Mq::Platform::Registry;

namespace {

// The source tree used by each copy test, placed under ClassesRoot so it cannot overlap the
// LocalMachine destination.
const QString VirtualStore = QStringLiteral("\\VirtualStore\\MACHINE\\SOFTWARE\\marrowquill");

} // namespace

// The destination already holds Font and Keep, so the test shows a value of the same name being
// overwritten and another being kept.
TEST(CopyRegistryTree, CopiesNestedKeysBelowTheDestination)
{
    auto hive = Hive::inMemory();
    ASSERT_TRUE(hive->setValue(Root::ClassesRoot, VirtualStore, "Font", Value::string("Courier")));
    ASSERT_TRUE(hive->setValue(Root::ClassesRoot, VirtualStore + "\\Toolbars\\Notes", "Top",
                               Value::dword(5)));
    // A binary value, which the text form leaves out, is copied here.
    ASSERT_TRUE(hive->setValue(Root::ClassesRoot, VirtualStore + "\\Toolbars", "State",
                               Value::binary("\x01\x02")));
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "SOFTWARE\\Marrowquill", "Font",
                               Value::string("Arial")));
    ASSERT_TRUE(
        hive->setValue(Root::LocalMachine, "SOFTWARE\\Marrowquill", "Keep", Value::dword(1)));

    // The destination path is given with a leading backslash in lower case but read back without
    // it in mixed case.
    ASSERT_TRUE(CopyRegistryTree(*hive, Root::ClassesRoot, VirtualStore, Root::LocalMachine,
                                 "\\software\\marrowquill"));
    EXPECT_EQ(hive->value(Root::LocalMachine, "SOFTWARE\\Marrowquill", "Font"),
              Value::string("Courier"));
    EXPECT_EQ(hive->value(Root::LocalMachine, "SOFTWARE\\Marrowquill", "Keep"), Value::dword(1));
    EXPECT_EQ(hive->value(Root::LocalMachine, "SOFTWARE\\Marrowquill\\Toolbars\\Notes", "Top"),
              Value::dword(5));
    EXPECT_EQ(hive->value(Root::LocalMachine, "SOFTWARE\\Marrowquill\\Toolbars", "State"),
              Value::binary("\x01\x02"));
    // Nothing is deleted at the source.
    EXPECT_TRUE(hive->keyExists(Root::ClassesRoot, VirtualStore + "\\Toolbars\\Notes"));
}

TEST(CopyRegistryTree, KeepsEveryValueTypeEmptyKeysAndDeepKeys)
{
    auto hive = Hive::inMemory();
    const struct
    {
        QString key, name;
        Value value;
    } values[] = {
        {"", "Path", Value::expandString("%HOME%\\Videos")},
        {"", "Big", Value::qword(0x1'0000'0001ULL)},
        {"", "Empty", Value::string("")},
        {"\\A\\B\\C", "Deep", Value::dword(0xFFFFFFFF)},
        {"\\A", "Blob", Value::binary(QByteArray("\0\xff", 2))},
    };
    for (const auto &v : values)
        ASSERT_TRUE(hive->setValue(Root::ClassesRoot, VirtualStore + v.key, v.name, v.value));
    // A key with no values must still appear at the destination.
    ASSERT_TRUE(hive->createKey(Root::ClassesRoot, VirtualStore + "\\NoValues"));

    ASSERT_TRUE(CopyRegistryTree(*hive, Root::ClassesRoot, VirtualStore, Root::LocalMachine,
                                 "\\software\\marrowquill"));
    for (const auto &v : values) {
        SCOPED_TRACE(v.name.toStdString());
        EXPECT_EQ(hive->value(Root::LocalMachine, "software\\marrowquill" + v.key, v.name),
                  v.value);
    }
    EXPECT_TRUE(hive->keyExists(Root::LocalMachine, "software\\marrowquill\\NoValues"));
    // Three values at the top: Path, Big and Empty.
    EXPECT_EQ(hive->values(Root::LocalMachine, "software\\marrowquill").size(), 3);
}

TEST(CopyRegistryTree, AMissingSourceChangesNothing)
{
    auto hive = Hive::inMemory();
    EXPECT_TRUE(CopyRegistryTree(*hive, Root::ClassesRoot, VirtualStore, Root::LocalMachine,
                                 "\\software\\marrowquill"));
    // Not even the first level of the destination path is created.
    EXPECT_FALSE(hive->keyExists(Root::LocalMachine, "software"));
}

TEST(CopyRegistryTree, ValueTextsThatLookLikeKeysStayValues)
{
    auto hive = Hive::inMemory();
    // A text holding CR LF and a bracketed key path, which the text form would have read as a new
    // key and value.
    const QString evil = "x\r\n\r\n[\\SOFTWARE\\Other]\r\nInjected=str=yes";
    ASSERT_TRUE(hive->setValue(Root::ClassesRoot, VirtualStore, "A", Value::string(evil)));
    // A name containing "=str=" must stay one name.
    ASSERT_TRUE(hive->setValue(Root::ClassesRoot, VirtualStore, "B=str=c", Value::string("d")));
    ASSERT_TRUE(CopyRegistryTree(*hive, Root::ClassesRoot, VirtualStore, Root::LocalMachine,
                                 "\\software\\marrowquill"));
    // The root holds only "software", so no key was made from the text.
    EXPECT_EQ(hive->subKeys(Root::LocalMachine, ""), QStringList{"software"});
    EXPECT_EQ(hive->value(Root::LocalMachine, "software\\marrowquill", "A"), Value::string(evil));
    EXPECT_EQ(hive->value(Root::LocalMachine, "software\\marrowquill", "B=str=c"),
              Value::string("d"));
    EXPECT_EQ(hive->values(Root::LocalMachine, "software\\marrowquill").size(), 2);
}

TEST(CopyRegistryTree, ADestinationInsideTheSourceIsCopiedOnce)
{
    auto hive = Hive::inMemory();
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "A\\B", "V", Value::dword(1)));
    // The destination lies inside the source; because the tree is read first, "Copy" is not in it
    // and is copied at most once.
    ASSERT_TRUE(CopyRegistryTree(*hive, Root::LocalMachine, "A", Root::LocalMachine, "A\\Copy"));
    EXPECT_EQ(hive->value(Root::LocalMachine, "A\\Copy\\B", "V"), Value::dword(1));
    EXPECT_FALSE(hive->keyExists(Root::LocalMachine, "A\\Copy\\Copy"));
}

// A key that cannot be written (here: too deep below the destination) fails the copy, but every
// key and value after it is still copied: one bad key does not lose the rest of the settings.
TEST(CopyRegistryTree, AKeyThatCannotBeWrittenLeavesTheOthersCopied)
{
    auto hive = Hive::inMemory();
    QString deep = QStringLiteral("S\\A");
    // The chain is accepted at the source, but placed below the eight-level destination it becomes
    // too deep for the hive.
    for (int i = 0; i < 250; ++i)
        deep += QStringLiteral("\\K");
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, deep, "Deep", Value::dword(1)));
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "S\\Z", "Last", Value::dword(2)));
    const QString dest = QStringLiteral("D1\\D2\\D3\\D4\\D5\\D6\\D7\\D8");
    // The copy reports failure, yet Z, a sibling of A, is still written.
    EXPECT_FALSE(CopyRegistryTree(*hive, Root::LocalMachine, "S", Root::LocalMachine, dest));
    EXPECT_EQ(hive->value(Root::LocalMachine, dest + "\\Z", "Last"), Value::dword(2));
}

TEST(RegistryText, ExportsTheLineFormAndImportsItBack)
{
    auto hive = Hive::inMemory();
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "S\\M", "Font", Value::string("Arial")));
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "S\\M", "Path", Value::expandString("%HOME%")));
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "S\\M", "X", Value::dword(0xFFFFFFFF)));
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "S\\M", "Blob", Value::binary("b")));
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "S\\M", "Broken", Value::string("a\r\nb")));
    ASSERT_TRUE(
        hive->setValue(Root::LocalMachine, "S\\M\\Toolbars\\Notes", "Top", Value::dword(3)));
    QStringList lines;
    ExportRegistryKey(*hive, Root::LocalMachine, "S", "M", true, lines);
    // Blob (binary) and Broken (text with CR LF) are missing, X shows as -1, and Toolbars has a
    // header and empty line though it holds no values.
    const QStringList expected{"[S\\M]",
                               "Font=str=Arial",
                               "Path=expstr=%HOME%",
                               "X=int=-1",
                               "",
                               "[S\\M\\Toolbars]",
                               "",
                               "[S\\M\\Toolbars\\Notes]",
                               "Top=int=3",
                               ""};
    EXPECT_EQ(lines, expected);

    auto other = Hive::inMemory();
    // Imported under another root and read back with lower-case names.
    ImportRegistryKeys(*other, Root::CurrentUser, lines);
    EXPECT_EQ(other->value(Root::CurrentUser, "s\\m", "x"), Value::dword(0xFFFFFFFF));
    EXPECT_EQ(other->value(Root::CurrentUser, "s\\m", "Path"), Value::expandString("%HOME%"));
    EXPECT_EQ(other->value(Root::CurrentUser, "s\\m\\toolbars\\notes", "Top"), Value::dword(3));
}

TEST(RegistryText, ImportReportsBadNumbersAndKeysThatCannotBeMade)
{
    auto hive = Hive::inMemory();
    EXPECT_THROW(ImportRegistryKeys(*hive, Root::LocalMachine, {"[K]", "N=int=ten"}),
                 EConvertError);
    // A path 300 levels deep, which createKey refuses.
    const QString deep = "[" + QString("k\\").repeated(300) + "]";
    try {
        ImportRegistryKeys(*hive, Root::LocalMachine, {deep});
        FAIL() << "no exception";
    } catch (const ERegistryException &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith("UnableToCreateKey: k\\k\\"));
    }
}
