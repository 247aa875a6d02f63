// SPDX-License-Identifier: GPL-3.0-or-later
#include "asfwriter.h"

#include <media/grab/asftimecode.h>
#include <media/grab/framegrabber.h>
#include <media/timecode/timecodesynclist.h>

#include <core/timecode.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Mq::Media {
namespace {

// Wraps the bytes in a read-only QBuffer so the reader runs on in-memory data. maxObjects is
// passed on unchanged; the probe-limit test shows 50 giving 50 codes.
AsfTimeCodes readBytes(const QByteArray &bytes, int32_t maxObjects = 0)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadAsfTimeCodes(buffer, maxObjects);
}

// One parameter row: a name that becomes the test's suffix, and the writer options for one packet
// layout.
struct Layout
{
    const char *name;
    AsfFixture::Options options;
};

class AsfLayouts : public ::testing::TestWithParam<Layout>
{
};

TEST_P(AsfLayouts, EveryFrameGivesItsCodeAndTime)
{
    AsfFixture::Options o = GetParam().options;
    o.frames = 12;
    o.firstFrameCode = 25 * 3600 * 10 - 5; // crosses 10:00:00:00
    const AsfTimeCodes read = readBytes(AsfFixture::MakeAsf(o));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.videoStreams, std::vector<int>{1});
    // Under MultiplePayloads the writer splits each video frame into two fragments that carry the
    // same replicated data. The reader must still give one code per frame.
    ASSERT_EQ(read.codes.size(), 12u); // one per frame, however many fragments it has
    for (int i = 0; i < 12; ++i) {
        const AsfTimeCode &c = read.codes[static_cast<size_t>(i)];
        EXPECT_EQ(c.stream, 1);
        // The writer stores prerollMs + frame * frameMs in milliseconds. The expected values are
        // 40 ms steps in 100-ns units with the preroll removed, which assumes the default frame
        // length of 40 ms.
        EXPECT_EQ(c.presentationTime, int64_t(i) * 40 * 10000) << "preroll taken off";
        EXPECT_EQ(c.timeCode, AsfFixture::BcdTimeCode(o.firstFrameCode + i));
        EXPECT_EQ(c.userBits, 0x12345678u);
    }
    EXPECT_EQ(read.codes[5].timeCode, 0x10000000u);
    EXPECT_TRUE(read.hasVideoStart);
    EXPECT_EQ(read.videoStart, 0);
}

// Builds default options with one change applied, so each layout row spells out only how it
// differs from the defaults.
AsfFixture::Options with(void (*change)(AsfFixture::Options &))
{
    AsfFixture::Options o;
    change(o);
    return o;
}

// Runs the every-frame test once per packet layout: single payloads, multiple payloads,
// variable-size timecode data without error correction, and a timecode system with no duration
// system ahead of it plus a zero data-object size.
INSTANTIATE_TEST_SUITE_P(
    Asf, AsfLayouts,
    ::testing::Values(Layout{"SinglePayloads", {}},
                      Layout{"MultiplePayloads",
                             with([](AsfFixture::Options &o) { o.multiplePayloads = true; })},
                      Layout{"VariableSizeNoEcc", with([](AsfFixture::Options &o) {
                                 o.variableSize = true;
                                 o.errorCorrection = false;
                             })},
                      Layout{"OnlySystemUnknownDataSize", with([](AsfFixture::Options &o) {
                                 o.extraSystemFirst = false;
                                 o.unknownDataSize = true;
                                 o.multiplePayloads = true;
                             })}),
    [](const auto &info) { return std::string(info.param.name); });

// With no timecode extension system declared, a well-formed file still reads as ok and yields an
// empty list.
TEST(AsfTimeCodes, WithoutTheSystemThereAreNoCodes)
{
    AsfFixture::Options o;
    o.timecodes = false;
    const AsfTimeCodes read = readBytes(AsfFixture::MakeAsf(o));
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.codes.empty());
}

TEST(AsfTimeCodes, ProbeLimitStopsAfterThatManyFrames)
{
    AsfFixture::Options o;
    o.frames = 80;
    o.multiplePayloads = true;
    // With 80 frames and a limit of 50, exactly 50 codes come back and the read still counts as
    // ok.
    const AsfTimeCodes read = readBytes(AsfFixture::MakeAsf(o), 50);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.codes.size(), 50u);
}

TEST(AsfTimeCodes, DamagedFilesAreRefusedWithAReason)
{
    AsfFixture::Options o;
    o.multiplePayloads = true;
    const QByteArray good = AsfFixture::MakeAsf(o);
    // The first eight bytes of DataObject in the order guid() writes them. headerEnd is therefore
    // where the data object starts.
    const int headerEnd = good.indexOf(QByteArray::fromHex("3626b2758e66cf11"));
    ASSERT_GT(headerEnd, 0);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *error;
    };
    QByteArray wrongPacketSize = good;
    // File properties: the maximum packet size no longer equals the minimum.
    const int fp = good.indexOf(QByteArray::fromHex("a1dcab8c47a9cf11"));
    // Skips the 24-byte object header and 72 body bytes (16 id, six 8-byte fields, 4 flags, 4
    // minimum packet size). That lands on the first byte of the maximum packet size.
    wrongPacketSize[fp + 24 + 72] = 'x';
    QByteArray longReplicated = good;
    // The first payload's replicated-data length byte, past the packet.
    longReplicated[headerEnd + 50 + 3 + 2 + 2 + 4 + 2 + 1 + 1 + 1 + 4] = char(0xF0);
    QByteArray hugeHeader = good;
    // Byte 5 of the header object's little-endian 64-bit size, which starts after the 16-byte id.
    // Setting it to 0x7F makes the size around 2^46.
    hugeHeader[16 + 5] = char(0x7F);
    const Case cases[] = {
        {"not asf", QByteArray("RIFF....AVI LIST") + QByteArray(40, '\0'), "not an ASF file"},
        {"empty", {}, "not an ASF file"},
        {"header cut", good.left(headerEnd - 10), "the file ends inside its header"},
        {"no data object", good.left(headerEnd), "no data object follows the header"},
        {"packet cut", good.left(good.size() - 7), "the file ends inside data packet 10"},
        {"variable packets", wrongPacketSize, "the header object is damaged"},
        {"replicated data past the packet", longReplicated, "data packet 1 is damaged"},
        {"header size", hugeHeader, "the header object has an impossible size"},
    };
    for (const Case &c : cases) {
        const AsfTimeCodes read = readBytes(c.bytes);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_EQ(read.error.toStdString(), c.error) << c.what;
    }
    // Codes read before the damage stay.
    EXPECT_EQ(readBytes(good.left(good.size() - 7)).codes.size(), 9u);
}

// Three frames keep the work small: each byte position costs one prefix read plus three altered
// copies.
TEST(AsfTimeCodes, EveryCutAndByteChangeIsAnswered)
{
    // Every cut and a few values at every byte: the reader answers, never reads out of bounds.
    AsfFixture::Options o;
    o.frames = 3;
    o.multiplePayloads = true;
    const QByteArray good = AsfFixture::MakeAsf(o);
    for (int i = 0; i < good.size(); ++i) {
        readBytes(good.left(i));
        for (char v : {'\0', '\x7F', '\xFF'}) {
            QByteArray bad = good;
            bad[i] = v;
            const AsfTimeCodes read = readBytes(bad);
            // The only demand is an answer: either ok, or a non-empty error text.
            EXPECT_TRUE(read.ok || !read.error.isEmpty()) << i;
        }
    }
}

TEST(AsfTimeCodes, BcdBecomesMilliseconds)
{
    EXPECT_EQ(AsfTimeCodeToMs(0x10000000), Core::ByteToMilisec(10, 0, 0, 0));
    EXPECT_EQ(AsfTimeCodeToMs(0x01020304), Core::ByteToMilisec(1, 2, 3, 4));
    // 0x0A in the hours byte and 0xF0 in the frames byte are not two decimal digits, so both give
    // -1.
    EXPECT_EQ(AsfTimeCodeToMs(0x0A000000), -1);
    EXPECT_EQ(AsfTimeCodeToMs(0x000000F0), -1);
}

TEST(AsfTimeCodes, ProbeOfAWindowsMediaClipRegeneratesTheListFromTheFirstCode)
{
    QTemporaryDir dir;
    AsfFixture::Options o;
    o.frames = 60;
    o.firstFrameCode = 25 * 3600 * 10; // 10:00:00:00
    const QString path = dir.filePath(QStringLiteral("coded.asf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AsfFixture::MakeAsf(o));
    }
    GrabRequest request;
    request.fileName = path;
    request.frameCount = 60;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> progress{-1};
    const ScanResult probe = ScanVideoAndAudioStreams(request, true, stop, progress);
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_TRUE(probe.timeCodesFound);
    // The probe keeps 50 codes of the 60 frames. ApplyScan still rebuilds all 60 entries from the
    // first code.
    EXPECT_EQ(probe.timeCodes.size(), 50u);
    EXPECT_TRUE(probe.marks.empty());

    TTimeCodeSyncList list;
    // 60 entries with media times 400000 apart, which is 40 ms in 100-ns units.
    list.Generate(0, 60, 0, 400000, TTimeCodeSyncList::Plain);
    ApplyScan(probe, list);
    ASSERT_EQ(list.Count(), 60);
    EXPECT_EQ(list.Entry(0).timeCode, Core::ByteToMilisec(10, 0, 0, 0));
    // Frame 59 at 25 fps is 2 seconds and 9 frames after 10:00:00:00.
    EXPECT_EQ(list.Entry(59).timeCode, Core::ByteToMilisec(10, 0, 2, 9)) << "regenerated whole";
    EXPECT_EQ(list.Entry(59).mediaTime, 59 * 400000);

    // The same bytes under another extension are not read.
    const QString other = dir.filePath(QStringLiteral("coded.avi"));
    // Same bytes under the .avi name. The probe decides by extension, so no codes are found.
    QFile::copy(path, other);
    request.fileName = other;
    EXPECT_FALSE(ScanVideoAndAudioStreams(request, true, stop, progress).timeCodesFound);
}

// Windows Media clips are known by their extension in any case, as the clips' own folders name
// them; the same bytes under other names are not read.
TEST(AsfTimeCodes, TheProbeKnowsWindowsMediaClipsWhateverTheCaseOfTheirExtension)
{
    const struct
    {
        const char *name;
        int frames;
        int firstFrameCode; // at 25 fps
        bool read;
    } rows[] = {
        {"X.WMV", 60, 25 * 3600 * 10, true},      {"take.Wmv", 30, 25 * 60 * 2 + 7, true},
        {"CLIP.ASF", 40, 25 * 3600, true},        {"old.WmF", 20, 0, true},
        {"X.wmv", 60, 25 * 3600 * 10, true},      {"X.AVI", 60, 25 * 3600 * 10, false},
        {"X.WMV.avi", 60, 25 * 3600 * 10, false}, {"X.WMVX", 60, 25 * 3600 * 10, false},
        {"WMV", 60, 25 * 3600 * 10, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        QTemporaryDir dir;
        AsfFixture::Options o;
        o.frames = r.frames;
        o.firstFrameCode = r.firstFrameCode;
        const QString path = dir.filePath(QString::fromLatin1(r.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(AsfFixture::MakeAsf(o));
        }
        GrabRequest request;
        request.fileName = path;
        request.frameCount = r.frames;
        std::atomic<bool> stop{false};
        std::atomic<int32_t> progress{-1};
        const ScanResult probe = ScanVideoAndAudioStreams(request, true, stop, progress);
        ASSERT_TRUE(probe.ok) << probe.error.toStdString();
        EXPECT_EQ(probe.timeCodesFound, r.read);
        TTimeCodeSyncList list;
        list.Generate(0, r.frames, 0, 400000, TTimeCodeSyncList::Plain);
        ApplyScan(probe, list);
        ASSERT_EQ(list.Count(), r.frames);
        // Without codes, ApplyScan leaves the list starting at 00:00:00:00.
        const int first = r.read ? r.firstFrameCode : 0;
        // Splits the 25 fps frame count into hours, minutes, seconds and frames the same way
        // BcdTimeCode does. For example, 3007 gives 0:02:00:07.
        EXPECT_EQ(list.Entry(0).timeCode,
                  Core::ByteToMilisec(uint8_t(first / 90000), uint8_t(first / 1500 % 60),
                                      uint8_t(first / 25 % 60), uint8_t(first % 25)));
    }
}

TEST(AsfTimeCodes, FramesWithoutACodeTakeTheNextOne)
{
    ScanResult r;
    r.ok = true;
    r.frameDuration = 400000;
    // Codes on frames 2, 3, 5, 6: frame 4 has none.
    for (int f : {2, 3, 5, 6})
        r.timeCodes.push_back({int64_t(f) * 400000, 1000 * f});
    TTimeCodeSyncList list;
    list.Generate(0, 8, 0, 400000, TTimeCodeSyncList::Plain);
    ApplyScan(r, list);
    // The list counts from the first coded frame: entry k is frame 2 + k.
    const int32_t expected[] = {2000, 3000, 5000, 5000, 6000};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(list.Entry(k).timeCode, expected[k]) << k;
        EXPECT_EQ(list.Entry(k).mediaTime, (k == 2 ? 5 : 2 + k) * 400000) << k;
    }
}

} // namespace
} // namespace Mq::Media

namespace Mq::Media {
namespace {

// Writes the fuzz target's seed corpus: run by hand with --gtest_also_run_disabled_tests.
TEST(AsfTimeCodes, DISABLED_WriteFuzzCorpus)
{
    const QString folder = QStringLiteral(MQ_SOURCE_DIR "/media/grab/fuzz/corpus");
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(folder + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    AsfFixture::Options o;
    o.frames = 4;
    write("single.asf", AsfFixture::MakeAsf(o));
    // Options accumulate across these writes. nocodes.asf is also multiple-payload, variable-size,
    // without error correction, and has a zero data size.
    o.multiplePayloads = true;
    write("multiple.asf", AsfFixture::MakeAsf(o));
    o.variableSize = true;
    o.errorCorrection = false;
    o.unknownDataSize = true;
    write("variable.asf", AsfFixture::MakeAsf(o));
    o.timecodes = false;
    write("nocodes.asf", AsfFixture::MakeAsf(o));
}

} // namespace
} // namespace Mq::Media
