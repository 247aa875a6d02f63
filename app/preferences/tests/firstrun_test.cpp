// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/preferences/firstrun.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Mq::App;

namespace {
// Writes the bytes to the path. When the file cannot be opened, the ASSERT fails the test, but it
// only returns from this void helper, not from the test.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// A missing or unreadable file gives an empty array, so a check on a file that was never made
// fails on the comparison.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The second call shows that copying happens only where the target is absent: the user's edited
// welcome.pac stays, and the newly shipped dummy.pac is added.
TEST(PrepareSubtitleFolder, CopiesTheSamplesOnceAndKeepsTheUsersFiles)
{
    QTemporaryDir data, docs;
    const QString folder = docs.path() + "/Marrowquill/Subtitles/";
    write(data.filePath("welcome.pac"), "sample");
    PrepareSubtitleFolder(folder, data.path());
    EXPECT_EQ(contents(folder + "welcome.pac"), "sample");
    EXPECT_FALSE(QFile::exists(folder + "dummy.pac")); // not shipped: skipped quietly

    write(folder + "welcome.pac", "edited by the user");
    write(data.filePath("dummy.pac"), "dummy");
    PrepareSubtitleFolder(folder, data.path());
    EXPECT_EQ(contents(folder + "welcome.pac"), "edited by the user");
    EXPECT_EQ(contents(folder + "dummy.pac"), "dummy");
}

// The target folder path runs through an existing file, so it cannot be created; the call must
// return without touching that file.
TEST(PrepareSubtitleFolder, UnwritablePlaceIsPassedOver)
{
    QTemporaryDir data;
    write(data.filePath("welcome.pac"), "sample");
    PrepareSubtitleFolder(data.filePath("welcome.pac") + "/Subtitles/", data.path());
    EXPECT_EQ(contents(data.filePath("welcome.pac")), "sample");
}
