// SPDX-License-Identifier: GPL-3.0-or-later
#include <setup/boardkeys.h>

#include <core/settings/registrymanager.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Mq::Setup;
using Mq::Platform::Registry::Hive;
using Mq::Platform::Registry::Root;
using Mq::Platform::Registry::Value;

namespace {

// A file-backed hive in its own folder; other() reads the same files as another process would.
class BoardKeysTest : public ::testing::Test
{
protected:
    // Reading through a fresh Hive on the same folder shows what reached the files; an absent
    // value comes back as nullopt.
    std::optional<Value> machineValue(const QString &key, const QString &name)
    {
        Hive other(m_dir.path());
        return other.value(Root::LocalMachine, key, name);
    }
    // Writes a DWORD under the machine root as a board driver would; a failed ASSERT returns from
    // this helper only, so the calling test goes on.
    void setDriverValue(const QString &key, const QString &name, uint32_t number)
    {
        ASSERT_TRUE(m_hive.setValue(Root::LocalMachine, key, name, Value::dword(number)));
    }
    // Every later write to the machine root fails: its file's place is taken by a folder.
    void breakMachineRoot()
    {
        // The file is removed first so that mkpath can put a folder at its path; the result of
        // remove is ignored, so it does not matter whether a file was there.
        QFile::remove(m_hive.fileFor(Root::LocalMachine));
        ASSERT_TRUE(QDir().mkpath(m_hive.fileFor(Root::LocalMachine)));
    }

    // Declared before m_hive and m_keys, and members are built in declaration order, so the folder
    // exists before the hive takes its path and is removed only after both are gone.
    QTemporaryDir m_dir;
    Hive m_hive{m_dir.path()};
    // The keys object works on m_hive itself, so values set by setDriverValue and a root broken by
    // breakMachineRoot are exactly what it reads and writes.
    ReaderBoardKeys m_keys{m_hive};
};

} // namespace

TEST(RigwardenAddressText, FollowsTheEditorsIntegerRule)
{
    // The table pins the edges of the integer rule: leading blanks pass but trailing ones do not,
    // "$" and "0x" both mark hex, a sign is taken only as a leading "-", and hex texts of up to 32
    // bits wrap, so "$FFFFFFFF" gives -1 while "$100000000" and decimal 2147483648 are refused;
    // "-2147483648" is the lowest decimal accepted.
    struct Case
    {
        const char *text;
        bool ok;
        int64_t value;
    } cases[] = {
        {"576", true, 576},
        {"$240", true, 0x240},
        {"$1001", true, 0x1001},
        {"0x2a0", true, 0x2A0},
        {"  $3E0", true, 0x3E0},
        {"-5", true, -5},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"$", false, 0},
        {"xyz", false, 0},
        {"240h", false, 0},
        {"$240 ", false, 0},
        {"2 40", false, 0},
        {"0x", false, 0},
        {"+5", false, 0},
        {"$-5", false, 0},
        {"\xd9\xa3", false, 0},
        {"-2147483648", true, INT32_MIN},
        {"-2147483649", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The start value is only a sentinel: on failure the value is not checked at all, only the
        // returned flag.
        int64_t value = 12345;
        EXPECT_EQ(TextToInteger(QString::fromUtf8(c.text), value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// With no driver key, the read gives nullopt and records no error, so the page keeps its own
// default.
TEST_F(BoardKeysTest, AlpermannPageShowsTheDriversPortInThreeHexDigits)
{
    QStringList errors;
    EXPECT_EQ(m_keys.AlpermannAddress(errors), std::nullopt) << "no driver key: the default stays";
    struct Case
    {
        uint32_t port;
        const char *shown;
    } cases[] = {{0x240, "$240"}, {0x1001, "$1001"}, {0x5, "$005"}, {0x2a0, "$2A0"}};
    for (const Case &c : cases) {
        setDriverValue(PclDriverKey, PclPortValue, c.port);
        EXPECT_EQ(m_keys.AlpermannAddress(errors), QString::fromLatin1(c.shown));
    }
    EXPECT_TRUE(errors.isEmpty());

    // The key without its value (or with text in it): the registry's read error.
    ASSERT_TRUE(m_hive.deleteValue(Root::LocalMachine, PclDriverKey, PclPortValue));
    // Unlike a missing key, an existing key without the value is an error, and each failing call
    // appends its message, so the two failures below leave two identical entries.
    EXPECT_EQ(m_keys.AlpermannAddress(errors), std::nullopt);
    // A string where a DWORD is expected gives the same read error as a missing value.
    ASSERT_TRUE(m_hive.setValue(Root::LocalMachine, PclDriverKey, PclPortValue,
                                Value::string(QStringLiteral("$240"))));
    EXPECT_EQ(m_keys.AlpermannAddress(errors), std::nullopt);
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("Invalid data type for 'IoPortAddress'")));
}

TEST_F(BoardKeysTest, AlpermannAddressIsCheckedAndStoredAsTyped)
{
    // Parsing is checked before range: "xyz" and "" fail as integers, while "$10000" and "-1"
    // parse but fall outside 0 to $FFFF; accepted texts are stored as typed, not reformatted.
    struct Case
    {
        const char *typed;
        const char *message;
    } cases[] = {
        {"$1001", nullptr},
        {"576", nullptr},
        {"$FFFF", nullptr},
        {"0", nullptr},
        // The editor opens the board with a 16-bit port and cannot take these.
        {"xyz", "'xyz' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        {"$10000", "'$10000' is not a valid I/O port: enter a number from 0 to $FFFF."},
        {"-1", "'-1' is not a valid I/O port: enter a number from 0 to $FFFF."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset on each pass so that a refused case can show that nothing overwrote the earlier
        // value.
        ASSERT_TRUE(m_hive.setValue(Root::LocalMachine, EditorKey, TimeCardAddressValue,
                                    Value::string(QStringLiteral("before"))));
        const NextResult result = m_keys.StoreAlpermannAddress(QString::fromLatin1(c.typed));
        if (!c.message) {
            EXPECT_TRUE(result.finished);
            EXPECT_EQ(result.message,
                      QStringLiteral("Finished setting up Alpermann/Velte time code reader(nt)."));
            EXPECT_EQ(machineValue(EditorKey, TimeCardAddressValue),
                      Value::string(QString::fromLatin1(c.typed)));
        } else {
            EXPECT_FALSE(result.finished);
            EXPECT_EQ(result.message, QString::fromLatin1(c.message));
            EXPECT_EQ(machineValue(EditorKey, TimeCardAddressValue),
                      Value::string(QStringLiteral("before")));
        }
    }
}

TEST_F(BoardKeysTest, TheEditorReadsWhatTheSetupWritesWhateverTheCaseOfTheKey)
{
    {
        // The first editor and its hive live in an inner scope, so they are gone before Rigwarden
        // writes; before any write the editor sees the default "$240".
        Hive editorHive(m_dir.path());
        Mq::Core::TRegistryManager editor(editorHive, QStringLiteral("\\SOFTWARE\\Marrowquill"),
                                          true);
        EXPECT_EQ(editor.TimeCardAddress, QStringLiteral("$240"));
    }
    ASSERT_TRUE(m_keys.StoreAlpermannAddress(QStringLiteral("$1001")).finished);
    Hive editorHive(m_dir.path());
    Mq::Core::TRegistryManager editor(editorHive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true);
    EXPECT_EQ(editor.TimeCardAddress, QStringLiteral("$1001"));
    // The listing asks for "software" and finds the key the editor named
    // "\\SOFTWARE\\Marrowquill", and only one subkey is returned, so the store did not create a
    // second key that differs only in case.
    EXPECT_EQ(editorHive.subKeys(Root::LocalMachine, QStringLiteral("software")),
              QStringList{QStringLiteral("Marrowquill")});
}

TEST_F(BoardKeysTest, AlpermannAddressThatCannotBeStoredKeepsThePage)
{
    // With the machine root unwritable, a failed store reports the not-found message and leaves
    // finished false, so the page stays open.
    breakMachineRoot();
    const NextResult result = m_keys.StoreAlpermannAddress(QStringLiteral("$240"));
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(result.message,
              QStringLiteral("An Alpermann/Velte card could not be found in the registry!"));
}

TEST_F(BoardKeysTest, AdriennePageShowsTheOlderFamilysAddressWhenBothExist)
{
    QStringList errors;
    // No driver key at all: nullopt and no error.
    EXPECT_EQ(m_keys.AdrienneAddress(errors), std::nullopt);
    setDriverValue(AdrienneNtKey, MemoryAddressValue, 0xD0000);
    EXPECT_EQ(m_keys.AdrienneAddress(errors), QStringLiteral("$D0000"));
    setDriverValue(Adrienne9xKey, MemoryAddressValue, 0x800);
    // When both keys hold an address, the 9x key's value is shown, padded to five hex digits, so
    // 0x800 shows as "$00800".
    EXPECT_EQ(m_keys.AdrienneAddress(errors), QStringLiteral("$00800"));
    EXPECT_TRUE(errors.isEmpty());
    // The older key without its value: its read error, and the other key's address shows.
    ASSERT_TRUE(m_hive.deleteValue(Root::LocalMachine, Adrienne9xKey, MemoryAddressValue));
    EXPECT_EQ(m_keys.AdrienneAddress(errors), QStringLiteral("$D0000"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Invalid data type for 'MemoryAddress'")});
}

TEST_F(BoardKeysTest, AdrienneAddressGoesIntoEachDriverKeyThatExists)
{
    const QString notFound = QStringLiteral("An Adrienne card could not be found in the registry!");
    const QString nt = QStringLiteral("Finished setting up Adrienne time code reader(nt).");
    const QString older = QStringLiteral("Finished setting up Adrienne time code reader(9x).");

    // With neither driver key present, nothing is created and the not-found message comes back
    // with finished false.
    NextResult result = m_keys.StoreAdrienneAddress(QStringLiteral("$CC000"));
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(result.message, notFound);
    EXPECT_FALSE(m_hive.keyExists(Root::LocalMachine, AdrienneNtKey)) << "no key is made";

    ASSERT_TRUE(m_hive.createKey(Root::LocalMachine, AdrienneNtKey));
    result = m_keys.StoreAdrienneAddress(QStringLiteral("$CD000"));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.message, nt);
    EXPECT_EQ(machineValue(AdrienneNtKey, MemoryAddressValue), Value::dword(0xCD000));

    ASSERT_TRUE(m_hive.createKey(Root::LocalMachine, Adrienne9xKey));
    result = m_keys.StoreAdrienneAddress(QStringLiteral("$C8000"));
    // Each driver key that exists receives the address, and with both present the message names
    // the 9x family.
    EXPECT_EQ(result.message, older) << "the last key written names the message";
    EXPECT_EQ(machineValue(AdrienneNtKey, MemoryAddressValue), Value::dword(0xC8000));
    EXPECT_EQ(machineValue(Adrienne9xKey, MemoryAddressValue), Value::dword(0xC8000));
}

// A machine with the older driver only: its key gets the address although the newer family's
// key, looked at first, is missing.
TEST_F(BoardKeysTest, AdrienneAddressReachesTheOlderFamilysKeyAlone)
{
    ASSERT_TRUE(m_hive.createKey(Root::LocalMachine, Adrienne9xKey));
    const NextResult result = m_keys.StoreAdrienneAddress(QStringLiteral("$D8000"));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.message, QStringLiteral("Finished setting up Adrienne time code reader(9x)."));
    EXPECT_EQ(machineValue(Adrienne9xKey, MemoryAddressValue), Value::dword(0xD8000));
    EXPECT_FALSE(m_hive.keyExists(Root::LocalMachine, AdrienneNtKey)) << "no key is made";
    QStringList errors;
    // Reading back finds only the 9x key and shows its address; the missing NT key adds no error.
    EXPECT_EQ(m_keys.AdrienneAddress(errors), QStringLiteral("$D8000"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BoardKeysTest, AdrienneAddressOutsideTheFirstMegabyteIsRefusedAndNothingWritten)
{
    // Both keys start at 0xCC000, so each refused case can be seen to leave them unchanged.
    setDriverValue(AdrienneNtKey, MemoryAddressValue, 0xCC000);
    setDriverValue(Adrienne9xKey, MemoryAddressValue, 0xCC000);
    struct Case
    {
        const char *typed;
        const char *message;
    } cases[] = {
        {"xyz", "'xyz' is not a valid integer value"},
        {"$100000", "'$100000' is not a valid memory address: enter a number from 0 to $FFFFF."},
        {"-1", "'-1' is not a valid memory address: enter a number from 0 to $FFFFF."},
        {"$FFFFFFFF",
         "'$FFFFFFFF' is not a valid memory address: enter a number from 0 to $FFFFF."},
        {"$FFFFF", nullptr},
    };
    // The accepted "$FFFFF" case comes last, because the earlier cases expect 0xCC000 still in
    // place; "$FFFFFFFF" parses to -1 and is refused by the range check, not by the integer check.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const NextResult result = m_keys.StoreAdrienneAddress(QString::fromLatin1(c.typed));
        EXPECT_EQ(result.finished, c.message == nullptr);
        const uint32_t expected = c.message ? 0xCC000 : 0xFFFFF;
        EXPECT_EQ(machineValue(AdrienneNtKey, MemoryAddressValue), Value::dword(expected));
        EXPECT_EQ(machineValue(Adrienne9xKey, MemoryAddressValue), Value::dword(expected));
        if (c.message) {
            EXPECT_EQ(result.message, QString::fromLatin1(c.message));
        }
    }
}

TEST_F(BoardKeysTest, SettingsMoveMergesBothVirtualCopiesIntoTheEditorsKey)
{
    // An existing value in the destination is overwritten by the copies.
    ASSERT_TRUE(m_hive.setValue(Root::LocalMachine, QStringLiteral("\\SOFTWARE\\Marrowquill"),
                                QStringLiteral("Font"), Value::string(QStringLiteral("Arial"))));
    ASSERT_TRUE(m_hive.setValue(Root::ClassesRoot, VirtualStoreKey, QStringLiteral("Font"),
                                Value::string(QStringLiteral("Verdana"))));
    ASSERT_TRUE(m_hive.setValue(Root::ClassesRoot,
                                VirtualStoreKey + QStringLiteral("\\Toolbars\\Notes"),
                                QStringLiteral("Left"), Value::dword(12)));
    // The Wow copy is merged after the plain copy, so its "Font" replaces "Verdana" and its other
    // values are added.
    ASSERT_TRUE(m_hive.setValue(Root::ClassesRoot, VirtualStoreWowKey, QStringLiteral("Font"),
                                Value::string(QStringLiteral("Tahoma"))));
    ASSERT_TRUE(m_hive.setValue(Root::ClassesRoot, VirtualStoreWowKey,
                                QStringLiteral("TimeCardAddress"),
                                Value::string(QStringLiteral("$300"))));

    const Mq::Core::Result<void> moved = MoveRegistry(m_hive);
    ASSERT_TRUE(moved) << moved.error().toStdString();
    const QString editorKey = QStringLiteral("\\SOFTWARE\\Marrowquill");
    EXPECT_EQ(machineValue(editorKey, QStringLiteral("Font")),
              Value::string(QStringLiteral("Tahoma")))
        << "the second copy is written last";
    EXPECT_EQ(machineValue(editorKey, QStringLiteral("TimeCardAddress")),
              Value::string(QStringLiteral("$300")));
    // Subkeys are copied too: "Toolbars\\Notes" arrives under the editor's key and is found here
    // by a lower-case path.
    EXPECT_EQ(machineValue(editorKey + QStringLiteral("\\toolbars\\notes"), QStringLiteral("Left")),
              Value::dword(12));
    Hive other(m_dir.path());
    // Only one subkey appears under "SOFTWARE", so the merge did not create a second editor key
    // that differs only in case.
    EXPECT_EQ(other.subKeys(Root::LocalMachine, QStringLiteral("SOFTWARE")),
              QStringList{QStringLiteral("Marrowquill")});
    // Nothing is taken from the sources.
    EXPECT_TRUE(other.keyExists(Root::ClassesRoot, VirtualStoreKey + QStringLiteral("\\Toolbars")));
}

TEST_F(BoardKeysTest, SettingsMoveSkipsAMissingCopyAndReportsAFailedWrite)
{
    // With neither copy present the move succeeds and creates no destination key.
    EXPECT_TRUE(MoveRegistry(m_hive)) << "neither copy exists: nothing to do";
    EXPECT_FALSE(m_hive.keyExists(Root::LocalMachine, MoveDestinationKey));

    ASSERT_TRUE(m_hive.setValue(Root::ClassesRoot, VirtualStoreWowKey, QStringLiteral("Font"),
                                Value::string(QStringLiteral("Tahoma"))));
    EXPECT_TRUE(MoveRegistry(m_hive));
    EXPECT_EQ(machineValue(MoveDestinationKey, QStringLiteral("Font")),
              Value::string(QStringLiteral("Tahoma")));

    breakMachineRoot();
    const Mq::Core::Result<void> failed = MoveRegistry(m_hive);
    const QString error = failed.error();
    EXPECT_FALSE(failed);
    // The error starts with the failing step and the lower-cased key, then a line giving the
    // reason, which names the machine root's file.
    EXPECT_TRUE(error.startsWith(QStringLiteral("UnableToCreateKey: \\software\\marrowquill\n")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(m_hive.fileFor(Root::LocalMachine))) << "the reason follows";
}
