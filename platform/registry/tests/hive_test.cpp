// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/registry/hive.h>
#include <tests/support/filesizecap.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>

using namespace Mq::Platform::Registry;
using Mq::Platform::Result;

using Mq::Testing::FileSizeCap;

namespace {

class FileHive : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/registry"); }
};

mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// Larger than the cap, so every file that holds it fails to be written under the cap.
const QString Filler = QString(4000, QLatin1Char('x'));
constexpr rlim_t Cap = 1024;

} // namespace

TEST(Hive, KeysAndValuesIgnoreCaseButKeepTheirFirstSpelling)
{
    auto hive = Hive::inMemory();
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "SOFTWARE\\marrowquill", "TimeCardAddress",
                               Value::string("$300")));
    for (const char *path :
         {"\\SOFTWARE\\Marrowquill", "software\\MARROWQUILL\\", "Software\\\\marrowQuill"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(hive->keyExists(Root::LocalMachine, path));
        EXPECT_EQ(hive->value(Root::LocalMachine, path, "timecardaddress"), Value::string("$300"));
    }
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "Software\\MarrowQuill", "TIMECARDADDRESS",
                               Value::string("$240")));
    EXPECT_EQ(hive->subKeys(Root::LocalMachine, ""), QStringList{"SOFTWARE"});
    EXPECT_EQ(hive->subKeys(Root::LocalMachine, "software"), QStringList{"marrowquill"});
    const auto values = hive->values(Root::LocalMachine, "software\\marrowquill");
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].name, "TimeCardAddress");
    EXPECT_EQ(values[0].value, Value::string("$240"));
    // Roots are separate trees.
    EXPECT_FALSE(hive->keyExists(Root::CurrentUser, "software"));
}

TEST_F(FileHive, EveryValueTypeSurvivesTheFileAndIsSeenByAnotherHive)
{
    const QList<NamedValue> written{
        {"Text", Value::string(QString::fromUtf8("/home/ü/Ελληνικά/字幕.pac"))},
        {"Expand", Value::expandString("%HOME%\\x")},
        {"Small", Value::dword(0xFFFFFFFFu)},
        {"Big", Value::qword(0xFEDCBA9876543210ull)},
        {"Blob", Value::binary(QByteArray("\0\x01\xff[x]\r\n", 7))},
        // Names and texts that look like other keys or values stay plain data.
        {"a=str=b\r\n[SOFTWARE\\Evil]", Value::string("x\r\n[SOFTWARE\\Evil]\r\nName=str=v")},
    };
    {
        Hive writer(folder());
        for (const NamedValue &v : written) {
            const Result<void> stored =
                writer.setValue(Root::CurrentUser, "Software\\Test", v.name, v.value);
            ASSERT_TRUE(stored) << stored.error().toStdString();
        }
    }
    Hive reader(folder());
    const auto values = reader.values(Root::CurrentUser, "software\\test");
    ASSERT_EQ(values.size(), written.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].name, written[i].name);
        EXPECT_EQ(values[i].value, written[i].value) << values[i].name.toStdString();
    }
    EXPECT_FALSE(reader.keyExists(Root::CurrentUser, "SOFTWARE\\Evil"));
    EXPECT_EQ(reader.subKeys(Root::CurrentUser, "Software"), QStringList{"Test"});
}

TEST_F(FileHive, AChangeByAnotherWriterIsSeenOnTheNextRead)
{
    Hive editor(folder());
    Hive setup(folder());
    ASSERT_TRUE(editor.setValue(Root::LocalMachine, "S\\M", "V", Value::dword(1)));
    EXPECT_EQ(setup.value(Root::LocalMachine, "s\\m", "v"), Value::dword(1));
    // Same size, same second: only the replaced file tells the versions apart.
    for (uint32_t n = 2; n < 6; ++n) {
        ASSERT_TRUE(setup.setValue(Root::LocalMachine, "S\\M", "V", Value::dword(n)));
        EXPECT_EQ(editor.value(Root::LocalMachine, "S\\M", "V"), Value::dword(n));
    }
    // A write starts from the file, so neither writer loses the other's values.
    ASSERT_TRUE(editor.setValue(Root::LocalMachine, "S\\M", "A", Value::dword(7)));
    ASSERT_TRUE(setup.setValue(Root::LocalMachine, "S\\M", "B", Value::dword(8)));
    EXPECT_EQ(editor.values(Root::LocalMachine, "S\\M").size(), 3);
}

TEST_F(FileHive, FilesArePrivateToTheUser)
{
    Hive hive(folder());
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "TranslateGoogleKey", Value::string("k")));
    EXPECT_EQ(modeOf(hive.fileFor(Root::LocalMachine)), 0600u);
    EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(FileHive, DeletingAKeyRemovesItsWholeSubtree)
{
    Hive hive(folder());
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S\\M\\Toolbars\\Notes", "Top", Value::dword(1)));
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S\\M", "Keep", Value::dword(2)));
    EXPECT_TRUE(hive.deleteKey(Root::LocalMachine, "s\\m\\TOOLBARS"));
    EXPECT_FALSE(hive.keyExists(Root::LocalMachine, "S\\M\\Toolbars\\Notes"));
    EXPECT_FALSE(hive.deleteKey(Root::LocalMachine, "S\\M\\Toolbars"));
    EXPECT_FALSE(hive.deleteKey(Root::LocalMachine, "\\"));
    EXPECT_EQ(Hive(folder()).value(Root::LocalMachine, "S\\M", "Keep"), Value::dword(2));
    EXPECT_TRUE(hive.deleteValue(Root::LocalMachine, "S\\M", "KEEP"));
    EXPECT_FALSE(hive.deleteValue(Root::LocalMachine, "S\\M", "Keep"));
}

TEST_F(FileHive, AnUnusableFolderFailsWritesWithoutLosingReads)
{
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    Hive hive(blocker.fileName() + "/registry");
    const Result<void> stored = hive.setValue(Root::LocalMachine, "S", "V", Value::dword(1));
    EXPECT_FALSE(stored);
    EXPECT_FALSE(stored.error().isEmpty());
    EXPECT_FALSE(hive.createKey(Root::LocalMachine, "S"));
    EXPECT_FALSE(hive.keyExists(Root::LocalMachine, "S"));
    EXPECT_EQ(hive.value(Root::LocalMachine, "S", "V"), std::nullopt);
}

TEST_F(FileHive, ADamagedFileIsKeptAsideAndReadsAsEmpty)
{
    Hive hive(folder());
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "V", Value::dword(1)));
    QFile file(hive.fileFor(Root::LocalMachine));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not a registry");
    file.close();
    EXPECT_EQ(hive.value(Root::LocalMachine, "S", "V"), std::nullopt);
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "W", Value::dword(2)));
    QFile kept(file.fileName() + ".damaged");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{ not a registry");
    EXPECT_EQ(Hive(folder()).value(Root::LocalMachine, "S", "W"), Value::dword(2));

    // Damaged again later: the newer damage is kept and the settings are still stored.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("{ damaged again");
    file.close();
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "X", Value::dword(3)));
    kept.close();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{ damaged again");
    EXPECT_EQ(Hive(folder()).value(Root::LocalMachine, "S", "X"), Value::dword(3));
}

// The deepest key the hive takes is stored, and read back from its file; one level more is not.
TEST_F(FileHive, TheDeepestKeyItTakesIsReadBackFromTheFile)
{
    Hive hive(folder());
    const QString deepest = QString("k\\").repeated(255) + QStringLiteral("last");
    ASSERT_TRUE(hive.createKey(Root::LocalMachine, deepest));
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, deepest, "V", Value::dword(7)));
    EXPECT_EQ(Hive(folder()).value(Root::LocalMachine, deepest, "V"), Value::dword(7));
    EXPECT_FALSE(hive.createKey(Root::LocalMachine, deepest + QStringLiteral("\\one more")));
    EXPECT_FALSE(hive.setValue(Root::LocalMachine, deepest + QStringLiteral("\\one more"), "V",
                               Value::dword(8)));
}

TEST(Hive, RefusesKeysTooDeepToStore)
{
    auto hive = Hive::inMemory();
    const QString deep = QString("k\\").repeated(300);
    EXPECT_FALSE(hive->setValue(Root::LocalMachine, deep, "V", Value::dword(1)));
    EXPECT_FALSE(hive->createKey(Root::LocalMachine, deep));
    EXPECT_TRUE(hive->createKey(Root::LocalMachine, QString("k\\").repeated(20)));
}

// A refused change says why, naming what it could not find; a change that works says nothing.
TEST(Hive, ARefusedChangeCarriesItsReason)
{
    auto hive = Hive::inMemory();
    ASSERT_TRUE(hive->setValue(Root::LocalMachine, "S\\M", "Keep", Value::dword(1)));
    const struct
    {
        const char *what;
        Result<void> result;
        QString reason;
    } cases[] = {
        {"missing key", hive->deleteKey(Root::LocalMachine, "S\\Gone"),
         "The key \"S\\Gone\" does not exist"},
        {"root key", hive->deleteKey(Root::LocalMachine, "\\"), "The root key cannot be deleted"},
        {"missing value", hive->deleteValue(Root::LocalMachine, "S\\M", "Gone"),
         "The value \"Gone\" of the key \"S\\M\" does not exist"},
        {"too deep", hive->createKey(Root::LocalMachine, QString("k\\").repeated(300)),
         "The key path is deeper than 256 keys"},
        {"stored", hive->deleteValue(Root::LocalMachine, "S\\M", "keep"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.ok(), c.reason.isEmpty());
        EXPECT_EQ(c.result.error(), c.reason);
    }
}

TEST(Hive, DefaultFolderFollowsTheEnvironment)
{
    qputenv("MARROWQUILL_REGISTRY_DIR", "/tmp/somewhere");
    EXPECT_EQ(Hive::defaultFolder(), "/tmp/somewhere");
    qunsetenv("MARROWQUILL_REGISTRY_DIR");
    EXPECT_TRUE(Hive::defaultFolder().endsWith("/Marrowquill/registry"));
}

// A write that cannot be stored leaves no trace: the hive reads what the file holds, and the next
// write stores the file's values with its own, not the lost one.
TEST_F(FileHive, AWriteThatCannotBeStoredIsNotSeenAfterwards)
{
    Hive hive(folder());
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "Filler", Value::string(Filler)));
    {
        const FileSizeCap cap(Cap);
        const Result<void> stored = hive.setValue(Root::LocalMachine, "S", "Lost", Value::dword(1));
        ASSERT_FALSE(stored);
        EXPECT_TRUE(
            stored.error().startsWith("Cannot write " + hive.fileFor(Root::LocalMachine) + ": "))
            << stored.error().toStdString();
    }
    EXPECT_EQ(hive.value(Root::LocalMachine, "S", "Lost"), std::nullopt);
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "Kept", Value::dword(2)));
    Hive reader(folder());
    EXPECT_EQ(reader.value(Root::LocalMachine, "S", "Lost"), std::nullopt);
    EXPECT_EQ(reader.value(Root::LocalMachine, "S", "Kept"), Value::dword(2));
}

// Each kind of change in a batch: seen by the hive's own reads at once, by another process only
// once the batch has stored it in one rewrite. When the batch's end cannot store (a full disk, or
// the folder a file for the moment), it says why as a single write would, and the change is seen
// by neither afterwards, while what was stored before stays and the next change is stored.
TEST_F(FileHive, ABatchStoresItsChangesTogetherOrNotAtAll)
{
    const struct
    {
        const char *what;
        std::function<Result<void>(Hive &)> change;
        std::function<bool(const Hive &)> seen;
    } changes[] = {
        {"write",
         [](Hive &h) { return h.setValue(Root::LocalMachine, "S\\M", "New", Value::dword(4)); },
         [](const Hive &h) {
             return h.value(Root::LocalMachine, "s\\m", "new") == Value::dword(4);
         }},
        {"delete value", [](Hive &h) { return h.deleteValue(Root::LocalMachine, "S\\M", "Gone"); },
         [](const Hive &h) { return !h.value(Root::LocalMachine, "S\\M", "Gone"); }},
        {"delete key", [](Hive &h) { return h.deleteKey(Root::LocalMachine, "S\\M\\Sub"); },
         [](const Hive &h) { return !h.keyExists(Root::LocalMachine, "S\\M\\Sub"); }},
    };
    enum class End { Stored, DiskFull, FolderIsAFile };
    for (const auto &c : changes) {
        for (const End end : {End::Stored, End::DiskFull, End::FolderIsAFile}) {
            const bool fails = end != End::Stored;
            SCOPED_TRACE(std::string(c.what) + ", end " + std::to_string(int(end)));
            QTemporaryDir dir;
            const QString folder = dir.filePath("registry");
            Hive hive(folder);
            ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S\\M", "Filler", Value::string(Filler)));
            ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S\\M", "Gone", Value::dword(2)));
            ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S\\M\\Sub", "V", Value::dword(3)));
            const Hive other(folder);
            const uint64_t writes = hive.fileWrites();

            hive.beginBatch();
            ASSERT_TRUE(c.change(hive));
            EXPECT_TRUE(c.seen(hive));
            EXPECT_FALSE(c.seen(other));
            EXPECT_EQ(hive.fileWrites(), writes);
            QString reason;
            if (end == End::DiskFull) {
                const FileSizeCap cap(Cap);
                const Result<void> ended = hive.endBatch();
                reason = ended.ok() ? QString() : ended.error();
                EXPECT_TRUE(
                    reason.startsWith("Cannot write " + hive.fileFor(Root::LocalMachine) + ": "))
                    << reason.toStdString();
            } else if (end == End::FolderIsAFile) {
                // Put back afterwards, as it was: only the hive's own view can still be wrong.
                ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
                QFile blocker(folder);
                ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
                const Result<void> ended = hive.endBatch();
                reason = ended.ok() ? QString() : ended.error();
                EXPECT_EQ(reason, "Cannot create the registry folder " + folder);
                ASSERT_TRUE(blocker.remove());
                ASSERT_TRUE(QDir().rename(folder + ".away", folder));
            } else {
                const Result<void> ended = hive.endBatch();
                EXPECT_TRUE(ended) << ended.error().toStdString();
            }
            EXPECT_EQ(hive.fileWrites(), writes + (fails ? 0 : 1));
            for (const Hive *view : {static_cast<const Hive *>(&hive), &other}) {
                EXPECT_EQ(c.seen(*view), !fails);
                EXPECT_EQ(view->value(Root::LocalMachine, "S\\M", "Filler"), Value::string(Filler));
            }
            // Only the batch is lost: the next change is stored as ever.
            ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "After", Value::dword(5)));
            const Hive reader(folder);
            EXPECT_EQ(reader.value(Root::LocalMachine, "S", "After"), Value::dword(5));
            EXPECT_EQ(c.seen(reader), !fails);
        }
    }
}

// A batch starts its rewrite from the file as it is at the end, so another writer's change made
// meanwhile is kept; reads in the batch see that change beside the held ones, and a change that
// does not apply fails at once without dropping what is held. Nested batches store at the
// outermost end.
TEST_F(FileHive, ABatchKeepsWhatAnotherWriterStoredMeanwhile)
{
    Hive editor(folder());
    Hive setup(folder());
    ASSERT_TRUE(editor.setValue(Root::LocalMachine, "S", "Old", Value::dword(1)));
    editor.beginBatch();
    editor.beginBatch();
    for (uint32_t i = 0; i < 50; ++i)
        ASSERT_TRUE(
            editor.setValue(Root::LocalMachine, "S", QString("Default%1").arg(i), Value::dword(i)));
    ASSERT_TRUE(editor.deleteValue(Root::LocalMachine, "S", "Old"));
    ASSERT_TRUE(editor.setValue(Root::CurrentUser, "S", "User", Value::dword(6)));
    ASSERT_TRUE(setup.setValue(Root::LocalMachine, "S", "TimeCardAddress", Value::string("$300")));
    EXPECT_EQ(editor.value(Root::LocalMachine, "S", "TimeCardAddress"), Value::string("$300"));
    EXPECT_EQ(editor.value(Root::LocalMachine, "S", "Default49"), Value::dword(49));
    EXPECT_EQ(editor.value(Root::LocalMachine, "S", "Old"), std::nullopt);
    EXPECT_EQ(editor.deleteValue(Root::LocalMachine, "S", "Missing").error(),
              "The value \"Missing\" of the key \"S\" does not exist");
    EXPECT_EQ(editor.value(Root::LocalMachine, "S", "Default0"), Value::dword(0));
    const uint64_t writes = editor.fileWrites();
    ASSERT_TRUE(editor.endBatch());
    EXPECT_EQ(setup.value(Root::LocalMachine, "S", "Default0"), std::nullopt);
    ASSERT_TRUE(editor.endBatch());
    // One rewrite for each root that changed.
    EXPECT_EQ(editor.fileWrites(), writes + 2);
    EXPECT_EQ(setup.values(Root::LocalMachine, "S").size(), 51);
    EXPECT_EQ(setup.value(Root::LocalMachine, "S", "TimeCardAddress"), Value::string("$300"));
    EXPECT_EQ(setup.value(Root::LocalMachine, "S", "Default49"), Value::dword(49));
    EXPECT_EQ(setup.value(Root::LocalMachine, "S", "Old"), std::nullopt);
    EXPECT_EQ(setup.value(Root::CurrentUser, "S", "User"), Value::dword(6));
}

// The hive ends an open batch as it goes, so nothing held is lost with it.
TEST_F(FileHive, AHiveGoneInsideABatchStoresIt)
{
    {
        Hive hive(folder());
        hive.beginBatch();
        ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "V", Value::dword(1)));
    }
    EXPECT_EQ(Hive(folder()).value(Root::LocalMachine, "S", "V"), Value::dword(1));
}

// Storing what the file holds already leaves the file as it is: no sync, no wait for the lock,
// and no change for another process to read again.
TEST_F(FileHive, StoringWhatTheFileHoldsAlreadyLeavesItAsItIs)
{
    Hive hive(folder());
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "V", Value::dword(1)));
    const uint64_t writes = hive.fileWrites();
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "s", "v", Value::dword(1)));
    hive.beginBatch();
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "V", Value::dword(2)));
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "V", Value::dword(1)));
    {
        // The setup program at work: a batch with nothing to store neither waits nor fails.
        QLockFile setup(hive.fileFor(Root::LocalMachine) + ".lock");
        ASSERT_TRUE(setup.tryLock(0));
        ASSERT_TRUE(hive.endBatch());
    }
    EXPECT_EQ(hive.fileWrites(), writes);
    ASSERT_TRUE(hive.setValue(Root::LocalMachine, "S", "V", Value::dword(3)));
    EXPECT_EQ(hive.fileWrites(), writes + 1);
    EXPECT_EQ(Hive(folder()).value(Root::LocalMachine, "S", "V"), Value::dword(3));
}
