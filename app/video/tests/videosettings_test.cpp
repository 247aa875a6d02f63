// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/video/videosettings.h>
#include <core/settings/registrymanager.h>
#include <platform/registry/hive.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace Mq::App::Video {
namespace {

using Platform::Registry::Hive;
using Platform::Registry::Root;

// The store is built on this key and the hive is read back under the same key at the local-machine
// root, so both must use identical text.
const QString Key = QStringLiteral("\\SOFTWARE\\Marrowquill");

// Load on an empty in-memory hive must store every listed name; the table gives the value expected
// for each, as text or as a number.
TEST(VideoSettings, AFirstLoadWritesEveryDefaultAndASecondReadsThemBack)
{
    auto hive = Hive::inMemory();
    Core::TRegistryManager store(*hive, Key, false);
    VideoSettings first;
    first.Load(store);
    const struct
    {
        const char *name;
        // Which field is compared depends on the kind the hive stored, not on this field:
        // "VideoDevice" is expected as empty text, while the {} entries are expected as numbers.
        QString text; // empty: a number
        uint64_t number;
    } defaults[] = {
        {"LastStopPos", {}, 0},
        {"VideoDevice", "", 0},
        {"PreferFFDShowCodecs", {}, 0},
        {"Videocapture file", "capture.avi", 0},
        {"Video resizing", "Software (slow but high quality)", 0},
        {"VideoCompressionCodec", "MJPEG", 0},
        {"AudioCompressionCodec", "PCM", 0},
        {"AudioFormat", {}, 0},
        {"BroadcastStandard", "PAL_B", 0},
        {"VideoClipVolume", {}, 100},
        {"VideoClipBalance", {}, 0},
        {"VideoClipQuality", {}, 80},
        {"Video default start timecode", "00:00:00:00", 0},
        {"DisableDisplayModeActivation", {}, 0},
        {"VideoJumpXFrames", {}, 5},
        {"VideoChangeSpeed", "2, 5, 10, 25, 50", 0},
        {"AudioScrubbingDelay", {}, 0},
        {"SceneDetection", {}, 1},
        {"CutThreshold", {}, 20},
        {"FadeThreshold", {}, 4},
        {"CueFramesToCorrect", {}, 10},
        {"CueShift", {}, 0},
        {"StillImages", {}, 0},
        {"SceneChangeAutodetect", {}, 1},
    };
    for (const auto &d : defaults) {
        const auto value = hive->value(Root::LocalMachine, Key, QString::fromUtf8(d.name));
        ASSERT_TRUE(value.has_value()) << d.name << " was not written";
        // A default stored as text is checked only against its text, and a number only against its
        // number.
        if (value->isText()) {
            EXPECT_EQ(value->text, d.text) << d.name;
        } else {
            EXPECT_EQ(value->number, d.number) << d.name;
        }
    }
    // Plain reads write nothing: the device's own picture values stay.
    EXPECT_FALSE(hive->value(Root::LocalMachine, Key, QStringLiteral("VPAColor")).has_value());
    // With no stored picture value the loaded field stays -1, so the device keeps its own setting.
    EXPECT_EQ(first.vpaColor, -1);

    // These writes come after the first load, so the second load must take them instead of the
    // defaults.
    store.WriteInteger(QStringLiteral("VideoJumpXFrames"), 12);
    store.Write(QStringLiteral("VideoChangeSpeed"), QStringLiteral("3, 6"));
    store.Write(QStringLiteral("Video resizing"),
                QStringLiteral("Hardware (fast but lower quality)"));
    VideoSettings second;
    second.Load(store);
    EXPECT_EQ(second.jumpFrames, 12);
    EXPECT_EQ(second.SpeedTable(), (std::vector<double>{3, 6}));
    // The hardware resizing text maps to mode 0.
    EXPECT_EQ(second.ResizingMode(), 0);
}

TEST(VideoSettings, WindowsValuesAreBroughtOver)
{
    QTemporaryDir dir;
    const QString existing = dir.path();
    QString windowsForm = existing;
    // The backslash spelling of an existing temporary folder, as a Windows edition would store it.
    windowsForm.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const struct
    {
        QString stored, expected;
    } folders[] = {
        {QStringLiteral("C:\\Users\\ann\\Documents\\Marrowquill\\Videos\\"), {}},
        {{}, {}},
        {existing, existing + "/"},
        {existing + "/", existing + "/"},
        {windowsForm + "\\", existing + "/"},
        {existing + "/missing/", {}},
    };
    // An absent folder or an empty text gives empty; an existing folder in either spelling comes
    // back in slash form with one trailing slash.
    for (const auto &f : folders)
        EXPECT_EQ(NormaliseFolder(f.stored), f.expected) << f.stored.toStdString();

    auto hive = Hive::inMemory();
    Core::TRegistryManager store(*hive, Key, false);
    // Codec names not known here are replaced by the defaults on load, and the replacements are
    // written back to the store.
    store.Write(QStringLiteral("VideoCompressionCodec"), QStringLiteral("Morgan MJPEG Compressor"));
    store.Write(QStringLiteral("AudioCompressionCodec"), QStringLiteral("Windows Media Audio"));
    VideoSettings s;
    s.Load(store);
    EXPECT_EQ(s.videoCompressionCodec, "MJPEG");
    EXPECT_EQ(s.audioCompressionCodec, "PCM");
    EXPECT_EQ(store.Read(QStringLiteral("VideoCompressionCodec")), "MJPEG");
    EXPECT_EQ(store.Read(QStringLiteral("AudioCompressionCodec")), "PCM");
    // NoCompression goes through the migration unchanged.
    EXPECT_EQ(MigrateVideoCodec(NoCompression), NoCompression);
}

TEST(VideoSettings, SpeedTextsAreReadLenientlyWithTheDefaultAsFallback)
{
    const std::vector<double> standard{2, 5, 10, 25, 50};
    const struct
    {
        const char *text;
        std::vector<double> speeds;
        bool valid;
    } cases[] = {
        {"2, 5, 10, 25, 50", standard, true},
        {"5", {5}, true},
        {" 2,5 ", {2, 5}, true},
        {"2.5, 10", {2.5, 10}, true},
        {"2,,x", {2}, true},
        {"", standard, false},
        {"x, y", standard, false},
        {"0, -3", standard, false},
    };
    // The parser keeps the positive numbers it can read, so "2,,x" gives {2}. When nothing usable
    // is left it returns the standard table, and the text then counts as invalid; "0, -3" is such
    // a case.
    for (const auto &c : cases) {
        EXPECT_EQ(ParseSpeedTable(QString::fromUtf8(c.text)), c.speeds) << c.text;
        EXPECT_EQ(SpeedTextValid(QString::fromUtf8(c.text)), c.valid) << c.text;
    }
}

} // namespace
} // namespace Mq::App::Video
