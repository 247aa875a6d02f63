// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/common/atomicfile.h>
#include <formats/common/bytereader.h>
#include <formats/common/formatoperation.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Mq::Formats;

TEST(ByteReader, NeverReadsPastTheEnd)
{
    const QByteArray bytes("\x01\x02\x03", 3);
    ByteReader r(bytes);
    uint16_t w = 0;
    // A nonzero start shows that a failed read leaves the output as it was.
    uint32_t d = 7;
    EXPECT_TRUE(r.readU16LE(w));
    EXPECT_EQ(w, 0x0201);
    // Four bytes are needed and only one is left, so the position stays at 2.
    EXPECT_FALSE(r.readU32LE(d));
    EXPECT_EQ(d, 7u);
    EXPECT_EQ(r.pos(), 2);
    QByteArray out = "keep";
    EXPECT_FALSE(r.readBytes(2, out));
    EXPECT_EQ(out, "keep");
    EXPECT_FALSE(r.readBytes(-1, out));
    // Two bytes are past the one that remains.
    EXPECT_FALSE(r.skip(2));
    uint8_t b = 0;
    EXPECT_TRUE(r.readU8(b));
    EXPECT_EQ(b, 3);
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.readU8(b));
    // Position 4 lies beyond the end of three bytes. 0 is valid and lets the same bytes be read
    // big-endian.
    EXPECT_FALSE(r.seek(4));
    EXPECT_TRUE(r.seek(0));
    EXPECT_TRUE(r.readU16BE(w));
    EXPECT_EQ(w, 0x0102);
}

TEST(FormatOperation, WarnsOnceAndClampsProgress)
{
    std::vector<int> seen;
    // No prompter, so askYesNo must return the default answer.
    FormatOperation op([&](int p) { seen.push_back(p); }, nullptr);
    op.warn("a");
    op.warn("b");
    op.warn("a");
    EXPECT_EQ(op.warnings(), (QStringList{"a", "b"}));
    // 1 of 4 gives 25, a total of 0 gives 0, and 250 is clamped to 100.
    op.progressOf(1, 4);
    op.progressOf(5, 0);
    op.progress(250);
    EXPECT_EQ(seen, (std::vector<int>{25, 0, 100}));
    EXPECT_TRUE(op.askYesNo("?", true));
}

TEST(AtomicFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.pac");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    Mq::Core::Result<QByteArray> data = ReadWholeFile(path, 100);
    ASSERT_TRUE(data);
    EXPECT_EQ(data.value(), "old");
    // The file holds three bytes, more than the limit of 2.
    EXPECT_FALSE(ReadWholeFile(path, 2));
    // The folder does not exist, so the write fails with a sentence to show.
    const Mq::Core::Result<void> written = WriteFileAtomically(dir.filePath("missing/b.pac"), "x");
    const QString error = written.error();
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    // A folder standing where the file should go: the write fails and the folder stays.
    QDir().mkpath(dir.filePath("taken.pac"));
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("taken.pac"), "x"));
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.pac")).isDir());
    // The earlier file is still read back whole after the failed writes.
    data = ReadWholeFile(path, 100);
    ASSERT_TRUE(data);
    EXPECT_EQ(data.value(), "old");
}
