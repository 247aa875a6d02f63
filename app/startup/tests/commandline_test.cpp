// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/startup/commandline.h>
#include <app/startup/recentfiles.h>

#include <core/settings/registrymanager.h>
#include <platform/registry/hive.h>

#include <gtest/gtest.h>

using namespace Mq::App;

// Each row gives the argument list with argv[0] included, the expected -nologo flag, whether a
// file was found, and which file was picked. The switch matches only in lower case: "-NOLOGO"
// neither sets it nor counts as a file. The first name with an accepted extension wins even when
// the switch comes after it. argv[0] is skipped even when it ends in ".pac".
TEST(CommandLine, Table)
{
    struct Case
    {
        QStringList args;
        bool noLogo, found;
        const char *file;
    } cases[] = {
        // The name is kept as given; the extension ignores case.
        {{"mq", "/home/u/Film/X.PAC"}, false, true, "/home/u/Film/X.PAC"},
        {{"mq", "a.usf", "b.txt"}, false, false, ""},
        {{"mq", "-nologo"}, true, false, ""},
        {{"mq", "-NOLOGO"}, false, false, ""},
        {{"mq", "first.pac", "second.rac"}, false, true, "first.pac"},
        {{"mq", "a.890", "-nologo"}, true, true, "a.890"},
        {{"/opt/prog.pac"}, false, false, ""}, // the program itself is never the file
        {{"mq", "Été 2.Rac"}, false, true, "Été 2.Rac"},
    };
    for (const Case &c : cases) {
        const CommandLineOptions o = ParseCommandLine(c.args);
        // Attaches the joined arguments to any failing expectation, so a failure names its row.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(o.noLogo, c.noLogo);
        EXPECT_EQ(o.fileFound, c.found);
        // The expected name is decoded as UTF-8, so "Été 2.Rac" matches only when this source file
        // is saved as UTF-8. The row shows that spaces and accented letters pass through
        // unchanged.
        EXPECT_EQ(o.file, QString::fromUtf8(c.file));
    }
}

// A name that is not opened is never dropped without a word: the message names it and says why.
TEST(CommandLine, NamesNotOpenedAreListedWithTheirReason)
{
    // Each row lists the names that must land in o.ignored, in argument order, and a phrase the
    // message must contain. An empty reason is contained in every string, so those rows rely on
    // the empty ignored list to demand an empty message.
    struct Case
    {
        QStringList args;
        QStringList ignored;
        const char *reason; // in the message; empty: no message
    } cases[] = {
        {{"mq", "film.usf"}, {"film.usf"}, "Only PAC, RAC and Scantitling (.890) files"},
        {{"mq", "-nologo", "notes.TXT", "x.pac"}, {"notes.TXT"}, "use File > Open"},
        {{"mq", "first.pac", "second.rac"}, {"second.rac"}, "Only the first file named"},
        {{"mq", "x.pac", "-nologo"}, {}, ""},
        {{"mq"}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLineOptions o = ParseCommandLine(c.args);
        EXPECT_EQ(o.ignored, c.ignored);
        const QString message = IgnoredFilesMessage(o);
        // The message is empty exactly when nothing was ignored: a silent run and an unexplained
        // ignored name both fail here.
        EXPECT_EQ(message.isEmpty(), c.ignored.isEmpty());
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason)));
        // Each ignored name must appear after "Not opened: ", so the user sees which file was
        // skipped.
        for (const QString &name : c.ignored)
            EXPECT_TRUE(message.contains(QStringLiteral("Not opened: ") + name));
    }
}

// Adding eleven names to an empty list keeps ten, newest first; /f/0.pac, the oldest, is dropped.
TEST(RecentFiles, NewestFirstAtMostTenAndAShorterListReadsBackWhole)
{
    QStringList list;
    for (int i = 0; i < 11; ++i)
        AddRecentFile(list, QStringLiteral("/f/%1.pac").arg(i));
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), QStringLiteral("/f/10.pac"));
    EXPECT_FALSE(list.contains(QStringLiteral("/f/0.pac")));
    // A newly added name goes to the front, and the list stays at ten entries.
    AddRecentFile(list, QStringLiteral("/F/5.PAC"));
    EXPECT_EQ(list.first(), QStringLiteral("/F/5.PAC"));
    EXPECT_EQ(list.size(), 10);

    // An in-memory hive keeps the test away from any real settings store.
    auto hive = Mq::Platform::Registry::Hive::inMemory();
    {
        Mq::Core::TRegistryManager store(*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false);
        WriteRecentFiles(list, store);
        // Writing two names after ten tests that the write replaces the stored list rather than
        // overwriting only its first entries.
        WriteRecentFiles({"/a.pac", "/b.pac"}, store);
    }
    // This manager is made after the writing one has gone out of scope, and reads RecentFiles back
    // from the same hive. Exactly two entries means nothing from the ten-entry write survived.
    Mq::Core::TRegistryManager again(*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true);
    EXPECT_EQ(again.RecentFiles, (QStringList{"/a.pac", "/b.pac"}));
}

#include <app/startup/virtualstore.h>

// The first call copies "Font" from the VirtualStore key under ClassesRoot into the store, returns
// true and sets "VirtualStoreMigrated". After that flag is set, a second call returns false and
// leaves the later "New Font" in place.
TEST(VirtualStore, CopiedOnceAndFlagged)
{
    using Mq::Platform::Registry::Root;
    using Mq::Platform::Registry::Value;
    auto hive = Mq::Platform::Registry::Hive::inMemory();
    ASSERT_TRUE(hive->setValue(Root::ClassesRoot, "\\VirtualStore\\MACHINE\\SOFTWARE\\marrowquill",
                               "Font", Value::string("Old Font")));
    Mq::Core::TRegistryManager store(*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false);
    EXPECT_TRUE(MigrateVirtualStore(store));
    EXPECT_EQ(store.Read("Font"), QStringLiteral("Old Font"));
    EXPECT_TRUE(store.ReadBoolean("VirtualStoreMigrated"));
    store.Write("Font", "New Font");
    EXPECT_FALSE(MigrateVirtualStore(store)); // never again
    EXPECT_EQ(store.Read("Font"), QStringLiteral("New Font"));
}
