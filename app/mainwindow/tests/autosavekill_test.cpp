// SPDX-License-Identifier: GPL-3.0-or-later
// A process writing the backup and the saved file of a 10,000-subtitle document is killed at
// random moments: each file on disk is always a whole file of one generation, old or new.
#include <core/memmanager.h>
#include <formats/broadcast/broadcastsettings.h>
#include <formats/broadcast/fileroutines.h>
#include <formats/common/formatoperation.h>
#include <formats/usf/usfreader.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Empty when the document is whole and of one generation; else what is wrong.
std::string checkDocument(const Mq::Core::TMemManager &doc, bool ok, const char *what)
{
    if (!ok)
        return std::string(what) + " does not read";
    // The USF backup carries the zero subtitle too.
    if (doc.Count() < 10000)
        return std::string(what) + " has " + std::to_string(doc.Count()) + " subtitles";
    const QString mark = doc.At(doc.Count() - 1).Lines[11];
    for (int i = doc.Count() - 10000; i < doc.Count(); ++i)
        if (doc.At(i).Lines[11] != mark)
            return std::string(what) + " mixes generations at " + std::to_string(i);
    return {};
}

} // namespace

TEST(AutoSaveKill, EveryFileIsAlwaysAWholeOldOrNewFile)
{
    QTemporaryDir dir;
    int trials = 0;
    for (int trial = 0; trial < 100; ++trial) {
        QProcess child;
        child.start(QStringLiteral(KILL_CHILD), {dir.path()});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (trial == 0) {
            ASSERT_TRUE(child.waitForReadyRead(60000));
        }
        QThread::msleep(QRandomGenerator::global()->bounded(5, 400));
        child.kill();
        child.waitForFinished(10000);
        ++trials;
        Mq::Core::TMemManager usf;
        usf.SetCount(0);
        Mq::Core::MetaData meta;
        Mq::Formats::FormatOperation op;
        const bool usfOk = Mq::Formats::Usf::ReadUSFFile(
            dir.filePath(QStringLiteral("MarrowquillBackup0.usf")), usf, meta, op);
        EXPECT_EQ(checkDocument(usf, usfOk, "backup"), std::string()) << "trial " << trial;
        Mq::Core::TMemManager pac;
        Mq::Formats::Broadcast::TFileRoutines routines(&pac,
                                                       Mq::Formats::Broadcast::BroadcastSettings());
        const bool pacOk = routines.LoadPacFile(dir.filePath(QStringLiteral("film.pac")));
        EXPECT_EQ(checkDocument(pac, pacOk, "saved file"), std::string()) << "trial " << trial;
    }
    EXPECT_EQ(trials, 100);
}
