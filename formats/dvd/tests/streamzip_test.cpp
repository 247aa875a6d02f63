// SPDX-License-Identifier: GPL-3.0-or-later
// The streamed zip archive read back through libzip: entries whole and in order, from 65,535
// entries on too (the zip64 end records), and a sink that fails stops the archive.
#include <formats/dvd/streamzip.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

using Mq::Formats::Dvd::StreamZip;

namespace {

QByteArray entryData(int i)
{
    return QByteArray::number(i).repeated(1 + i % 7);
}

TEST(StreamZip, EveryEntryReadsBackInOrderAlsoPastTheSixteenBitCount)
{
    for (const int count : {0, 3, 65534, 65535, 70000}) {
        SCOPED_TRACE(count);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.zip"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        StreamZip zip(
            [&](const char *data, qsizetype size) { return file.write(data, size) == size; });
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(zip.add(QStringLiteral("e%1").arg(i), entryData(i)));
        const auto finished = zip.finish();
        ASSERT_TRUE(finished) << finished.error().toStdString();
        file.close();
        // From 65,535 entries on, the 16-bit count holds the value that sends readers to the
        // zip64 end record, whose locator then comes right before the end record.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray tail = file.readAll().right(20 + 22);
        file.close();
        EXPECT_EQ(tail.startsWith(QByteArray("PK\x06\x07", 4)), count >= 65535);

        int code = 0;
        zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        ASSERT_NE(z, nullptr) << "libzip error " << code;
        EXPECT_EQ(zip_get_num_entries(z, 0), count);
        // The first, the last and a few between.
        for (const int i : {0, 1, count / 2, count - 2, count - 1}) {
            if (i < 0 || i >= count)
                continue;
            zip_stat_t st;
            ASSERT_EQ(zip_stat_index(z, zip_uint64_t(i), 0, &st), 0);
            EXPECT_EQ(QString::fromUtf8(st.name), QStringLiteral("e%1").arg(i));
            QByteArray data(qsizetype(st.size), '\0');
            zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(zip_fread(f, data.data(), st.size), zip_int64_t(st.size));
            zip_fclose(f);
            EXPECT_EQ(data, entryData(i));
        }
        zip_discard(z);
    }
}

quint64 readLe(const QByteArray &bytes, qsizetype at, int size)
{
    quint64 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | quint8(bytes.at(at + i));
    return v;
}

// The zip64 end record read byte by byte, as a reader that trusts its fields finds it: the size
// it gives for itself ends it where the locator starts, and its counts and offsets lead to the
// central directory (libzip reads past some of these fields, so it cannot tell).
TEST(StreamZip, TheZip64EndRecordsFieldsAreRight)
{
    for (const int count : {65535, 65600}) {
        SCOPED_TRACE(count);
        QByteArray archive;
        StreamZip zip([&](const char *data, qsizetype size) {
            archive.append(data, size);
            return true;
        });
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(zip.add(QStringLiteral("e%1").arg(i), entryData(i)));
        ASSERT_TRUE(zip.finish());

        const qsizetype end = archive.size() - 22;
        const qsizetype locator = end - 20;
        ASSERT_GT(locator, 0);
        ASSERT_EQ(readLe(archive, end, 4), 0x06054b50u);
        ASSERT_EQ(readLe(archive, locator, 4), 0x07064b50u);
        EXPECT_EQ(readLe(archive, locator + 4, 4), 0u);  // the record's disk
        EXPECT_EQ(readLe(archive, locator + 16, 4), 1u); // disks
        const auto record = qsizetype(readLe(archive, locator + 8, 8));
        ASSERT_GE(record, 0);
        ASSERT_LT(record, locator);
        ASSERT_EQ(readLe(archive, record, 4), 0x06064b50u);
        // The size counts the bytes after its own field: 44 without an extensible data sector.
        EXPECT_EQ(readLe(archive, record + 4, 8), 44u);
        EXPECT_EQ(record + 12 + qsizetype(readLe(archive, record + 4, 8)), locator);
        EXPECT_EQ(readLe(archive, record + 14, 2), 45u); // version needed: zip64
        EXPECT_EQ(readLe(archive, record + 16, 4), 0u);  // this disk
        EXPECT_EQ(readLe(archive, record + 20, 4), 0u);  // the directory's disk
        EXPECT_EQ(readLe(archive, record + 24, 8), quint64(count));
        EXPECT_EQ(readLe(archive, record + 32, 8), quint64(count));
        const auto directorySize = qsizetype(readLe(archive, record + 40, 8));
        const auto directory = qsizetype(readLe(archive, record + 48, 8));
        EXPECT_EQ(directory + directorySize, record);
        EXPECT_EQ(archive.mid(directory, 4), QByteArray("PK\x01\x02", 4));
        // The 16-bit counts of the end record send readers to the zip64 one.
        EXPECT_EQ(readLe(archive, end + 8, 2), 0xFFFFu);
        EXPECT_EQ(readLe(archive, end + 10, 2), 0xFFFFu);
    }
}

// A reader that follows the format strictly takes a name without the UTF-8 flag as code page 437:
// names beyond ASCII carry the flag, and every name reads back as it was given.
TEST(StreamZip, NamesReadBackAsGivenByAStrictReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    StreamZip zip([&](const char *data, qsizetype size) { return file.write(data, size) == size; });
    const QStringList names{QStringLiteral("phil0001.tif"),
                            QString::fromUtf8("\xc3\x86r\xc3\xb8 \xe5\xad\x97\xe5\xb9\x95.tif")};
    for (const QString &name : names)
        ASSERT_TRUE(zip.add(name, "x"));
    ASSERT_TRUE(zip.finish());
    file.close();

    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    ASSERT_NE(z, nullptr) << "libzip error " << code;
    ASSERT_EQ(zip_get_num_entries(z, 0), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_STRICT)), names[i]);
    zip_discard(z);
}

TEST(StreamZip, AFailingSinkStopsTheArchive)
{
    int writes = 0;
    StreamZip zip([&](const char *, qsizetype) { return ++writes < 3; });
    EXPECT_TRUE(zip.add(QStringLiteral("one"), "1"));
    const auto stopped = zip.add(QStringLiteral("two"), "2");
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(stopped.error().isEmpty());
    EXPECT_FALSE(zip.add(QStringLiteral("three"), "3"));
    EXPECT_FALSE(zip.finish());
    EXPECT_EQ(writes, 3);
}

} // namespace
