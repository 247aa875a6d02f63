// SPDX-License-Identifier: GPL-3.0-or-later
// "Video configuration settings" over a real handler: what it shows from the settings store and
// the capture device's picture controls, what acts at once, and what Ok and Cancel write.
#include "dialogshots.h"

#include <app/video/dialogs/videosettingsdialog.h>
#include <app/video/tests/handlerrig.h>
#include <app/video/videohandler.h>
#include <core/settings/registrymanager.h>
#include <media/engine/capturetables.h>
#include <media/engine/tests/tapsink.h>
#include <media/engine/videoengine.h>
#include <platform/registry/hive.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace Mq::App::Video;
using Mq::App::Video::Testing::SaveShot;
using Mq::Platform::Registry::Hive;

namespace {

// A card with hue -180..180, brightness 0..255 and contrast 0..127 and every standard; it refuses
// a hue of 99 and any Sharpness. It records what was set: picture values, standards by their
// stored names, other controls as "name=value".
struct FakeControls final : Mq::Media::IV4l2Io
{
    using PictureControl = Mq::Media::PictureControl;
    using ControlRange = Mq::Media::ControlRange;

    // With no video inputs, audio inputs or tuner, switching any of them always succeeds.
    std::vector<Mq::Media::V4l2Input> inputs() override { return {}; }
    Mq::Core::Result<void> setInput(int) override { return Mq::Core::Success(); }
    std::vector<Mq::Media::V4l2AudioInput> audioInputs() override { return {}; }
    Mq::Core::Result<void> setAudioInput(int) override { return Mq::Core::Success(); }
    bool hasTuner() override { return false; }
    // Every bit is set, so every standard counts as supported.
    uint64_t supportedStandards() override { return ~uint64_t(0); }
    Mq::Core::Result<void> setStandard(uint64_t standard) override
    {
        // This is a reverse lookup from id to stored name. Every name whose id equals the given
        // value is recorded, so a test expecting one name also checks that the id is unique.
        for (const QString &name : Mq::Media::BroadcastStandardNames())
            if (Mq::Media::BroadcastStandardId(name) == standard)
                standards << name;
        return Mq::Core::Success();
    }
    std::optional<ControlRange> queryControl(PictureControl c) override
    {
        // The array is indexed by int(PictureControl), so its order (hue, brightness, contrast)
        // must match the enum. The fourth field is the default the dialog restores: 128 for
        // brightness, 64 for contrast.
        static const ControlRange ranges[3] = {
            {-180, 180, 1, 0, 0}, {0, 255, 1, 128, 0}, {0, 127, 1, 64, 0}};
        return ranges[int(c)];
    }
    // Reports -1 for a control the dialog never set.
    std::optional<int32_t> control(PictureControl c) override { return values[int(c)]; }
    Mq::Core::Result<void> setControl(PictureControl c, int32_t value) override
    {
        // The value is stored before the refusal check, so a refused hue of 99 still shows in
        // values.
        values[int(c)] = value;
        if (c == PictureControl::Hue && value == 99)
            return Mq::Core::Error{QStringLiteral("Invalid argument")};
        return Mq::Core::Success();
    }
    std::vector<Mq::Media::V4l2Control> controls() override { return properties; }
    // Each attempt on a known id is recorded first. Sharpness then breaks out to the Error return.
    // An unknown id is refused without being recorded.
    Mq::Core::Result<void> setControlValue(uint32_t id, int32_t value) override
    {
        for (const Mq::Media::V4l2Control &p : properties)
            if (p.id == id) {
                set << QStringLiteral("%1=%2").arg(p.name).arg(value);
                if (p.name == "Sharpness")
                    break;
                return Mq::Core::Success();
            }
        return Mq::Core::Error{QStringLiteral("Invalid argument")};
    }

    // Indexed like ranges. -1 means not set since the fake was made.
    int values[3] = {-1, -1, -1};
    // Tests fill this before opening the properties dialog.
    std::vector<Mq::Media::V4l2Control> properties;
    QStringList set;
    QStringList standards;
};

// A missing widget is reported as a failure naming it, and null is returned.
template <typename T> T *child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

struct DialogRig
{
    // With withDevice false, captureControls stays unset, so no FakeControls is ever made and
    // controls stays null.
    explicit DialogRig(bool withDevice)
    {
        // The lambda edits the handler's options before the handler is built.
        handler = rig.make(nullptr, [this, withDevice](TVideoHandler::Options &o) {
            if (withDevice)
                o.captureControls = [this](const QString &) {
                    auto made = std::make_unique<FakeControls>();
                    controls = made.get();
                    return made;
                };
        });
        if (withDevice) {
            // Controls come with a configured device.
            rig.store->Write(QStringLiteral("VideoDevice"), QStringLiteral("ATI test (lavfi)"));
            // Giving the handler a video area with the device configured is what makes the fake;
            // tests expect controls to be set once the constructor returns.
            Mq::App::VideoSurfaces surfaces;
            surfaces.videoArea = &rig.sink;
            handler->SetPreferences(surfaces);
        }
    }
    // Every value under the program's key, as text.
    std::map<QString, QString> snapshot() const
    {
        // A std::map, so two snapshots compare equal only with the same names and values. Numbers
        // are turned into text so both kinds compare alike.
        std::map<QString, QString> values;
        for (const auto &v : rig.hive->values(Mq::Platform::Registry::Root::LocalMachine,
                                              QStringLiteral("\\SOFTWARE\\Marrowquill")))
            values[v.name] = v.value.isText() ? v.value.text : QString::number(v.value.number);
        return values;
    }
    Testing::HandlerRig rig;
    FakeControls *controls = nullptr;
    std::unique_ptr<TVideoHandler> handler;
};

} // namespace

TEST(VideoSettingsDialog, PictureControlsFollowTheDeviceRangesOrStayOff)
{
    DialogRig with(true);
    ASSERT_NE(with.controls, nullptr);
    // A stored brightness of 200 lies within 0..255, so the dialog shows it instead of the device
    // default. Hue and contrast show their defaults, 0 and 64.
    with.rig.store->WriteInteger(QStringLiteral("VPABrightness"), 200);
    VideoSettingsDialog dialog(*with.handler, *with.rig.store, with.rig.prompts);
    dialog.show();
    EXPECT_TRUE(dialog.ProcAmpReady());
    struct Row
    {
        const char *slider;
        int minimum, maximum, value;
    };
    for (const Row &r : {Row{"ColorTrackBar", -180, 180, 0}, Row{"BrightnessTrackBar", 0, 255, 200},
                         Row{"ContrastTrackBar", 0, 127, 64}}) {
        auto *s = child<QSlider>(dialog, r.slider);
        EXPECT_TRUE(s->isEnabled()) << r.slider;
        EXPECT_EQ(s->minimum(), r.minimum) << r.slider;
        EXPECT_EQ(s->maximum(), r.maximum) << r.slider;
        EXPECT_EQ(s->value(), r.value) << r.slider;
        // The tick interval is a tenth of the range, by integer division: hue 360/10 = 36,
        // brightness 255/10 = 25, contrast 127/10 = 12.
        EXPECT_EQ(s->tickInterval(), (r.maximum - r.minimum) / 10) << r.slider;
    }
    // The defaults were stored on show; a moved slider reaches the device at once.
    EXPECT_EQ(with.rig.store->ReadInt(QStringLiteral("VPAContrast")), 64);
    child<QSlider>(dialog, "ContrastTrackBar")->setValue(100);
    // values[2] is contrast: the move reached the device without Ok.
    EXPECT_EQ(with.controls->values[2], 100);
    // Default puts brightness back from 200 to 128, and Ok later stores 128.
    child<QPushButton>(dialog, "VideoPropDefault")->click();
    EXPECT_EQ(with.controls->values[1], 128);
    child<QComboBox>(dialog, "BroadcastCombo")->setCurrentText(QStringLiteral("SECAM_L1"));
    EXPECT_EQ(with.controls->standards, QStringList{"SECAM_L1"});
    // Ok stores the sliders' current values, so this 90 wins over the 100 set above.
    child<QSlider>(dialog, "ContrastTrackBar")->setValue(90);
    child<QPushButton>(dialog, "OkButton")->click();
    EXPECT_EQ(with.rig.store->ReadInt(QStringLiteral("VPAContrast")), 90);
    EXPECT_EQ(with.rig.store->ReadInt(QStringLiteral("VPABrightness")), 128);
    EXPECT_EQ(with.rig.store->Read(QStringLiteral("BroadcastStandard")), "SECAM_L1");

    // Without a device the picture keys must be absent from the store, not merely unchanged.
    DialogRig without(false);
    VideoSettingsDialog plain(*without.handler, *without.rig.store, without.rig.prompts);
    plain.show();
    EXPECT_FALSE(plain.ProcAmpReady());
    for (const char *name : {"ColorTrackBar", "BrightnessTrackBar", "ContrastTrackBar"})
        EXPECT_FALSE(child<QSlider>(plain, name)->isEnabled()) << name;
    child<QPushButton>(plain, "OkButton")->click();
    const auto written = without.snapshot();
    for (const char *name : {"VPAColor", "VPABrightness", "VPAContrast"})
        EXPECT_EQ(written.count(QString::fromLatin1(name)), 0u) << name;
}

TEST(VideoSettingsDialog, ThresholdsAndSceneDetectionActAtOnce)
{
    DialogRig d(false);
    // The cut slider runs inverted. A stored 20 shows as 255 - 20 = 235, and a slider value of 240
    // becomes 255 - 240 = 15. The fade threshold is shown as stored.
    d.rig.store->WriteInteger(QStringLiteral("CutThreshold"), 20);
    d.rig.store->WriteInteger(QStringLiteral("FadeThreshold"), 7);
    VideoSettingsDialog dialog(*d.handler, *d.rig.store, d.rig.prompts);
    dialog.show();
    auto *cut = child<QSlider>(dialog, "CutTrackBar");
    EXPECT_EQ(cut->value(), 235);
    EXPECT_EQ(child<QLabel>(dialog, "CutLabel")->text(), "235");
    EXPECT_EQ(child<QSlider>(dialog, "FadeTrackBar")->value(), 7);

    // "Autodetect" takes the two thresholds out of the subtitler's hands.
    auto *autodetect = child<QCheckBox>(dialog, "SceneChangeAutodetect");
    EXPECT_TRUE(autodetect->isChecked());
    EXPECT_FALSE(cut->isEnabled());
    autodetect->click();
    EXPECT_TRUE(cut->isEnabled());
    // With autodetect off, a slider move reaches the handler's settings at once, before Ok.
    cut->setValue(240);
    EXPECT_EQ(d.handler->settings().cutThreshold, 15);

    auto *detection = child<QCheckBox>(dialog, "EnableSceneDetection");
    auto *thumbnails = child<QCheckBox>(dialog, "EnableStillImages");
    // Turning scene detection off clears and disables still images. Turning it on again re-enables
    // the box but leaves it unchecked, and asks exactly once for a restart.
    thumbnails->setChecked(true);
    detection->click();
    EXPECT_FALSE(thumbnails->isChecked());
    EXPECT_FALSE(thumbnails->isEnabled());
    EXPECT_FALSE(d.handler->EnableSceneDetection());
    d.rig.prompts.clear();
    detection->click();
    EXPECT_EQ(d.rig.prompts.asked().size(), 1);
    EXPECT_EQ(d.rig.prompts.asked().last().text,
              "Restart program in order for changes to take effect.");
    EXPECT_TRUE(thumbnails->isEnabled());
    EXPECT_FALSE(thumbnails->isChecked());
    EXPECT_TRUE(d.handler->EnableSceneDetection());

    // Ok stores the threshold already applied: 15, not the 20 read at start.
    child<QPushButton>(dialog, "OkButton")->click();
    EXPECT_EQ(d.rig.store->ReadInt(QStringLiteral("CutThreshold")), 15);
}

TEST(VideoSettingsDialog, OkWritesEveryValueCancelWritesNothing)
{
    DialogRig d(false);
    const QString folder = d.rig.folder.path();
    // Stored without a trailing slash; Ok writes it back with one.
    d.rig.store->Write(QStringLiteral("Videocapture directory"), folder);
    {
        VideoSettingsDialog dialog(*d.handler, *d.rig.store, d.rig.prompts);
        dialog.show();
        SaveShot(dialog, QStringLiteral("videosettings-cache"));
        // Tabs 1 to 3 are shown only for pictures; tab 0 was shot above.
        for (int page = 1; page < 4; ++page) {
            child<QTabWidget>(dialog, "PageControl")->setCurrentIndex(page);
            SaveShot(dialog, QStringLiteral("videosettings-page%1").arg(page));
        }
        const auto before = d.snapshot();
        // Volume reaches the handler at once. Cancel then leaves the store as it was but does not
        // undo the handler's volume.
        child<QSlider>(dialog, "VideoVolumeTrackbar")->setValue(40);
        EXPECT_EQ(d.handler->settings().volume, 40);
        child<QPushButton>(dialog, "CancelButton")->click();
        EXPECT_EQ(d.snapshot(), before);
        EXPECT_EQ(d.handler->settings().volume, 40);
    }

    VideoSettingsDialog dialog(*d.handler, *d.rig.store, d.rig.prompts);
    dialog.show();
    // Text that gives no speed at all is refused with a message, and nothing is written.
    const auto before = d.snapshot();
    // Text with no number in it is refused: the window stays open, one message is shown and the
    // store is untouched.
    child<QLineEdit>(dialog, "VideoChangeSpeedEdit")->setText(QStringLiteral("fast, faster"));
    d.rig.prompts.clear();
    child<QPushButton>(dialog, "OkButton")->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(d.rig.prompts.asked().size(), 1);
    EXPECT_TRUE(d.rig.prompts.asked().last().text.contains("Change speed in these steps:"));
    EXPECT_EQ(d.snapshot(), before);

    child<QLineEdit>(dialog, "VideoChangeSpeedEdit")->setText(QStringLiteral("2, 5, 10"));
    child<QComboBox>(dialog, "AudioFormatCombo")->setCurrentIndex(5);
    // A negative balance is stored as its unsigned 32-bit pattern: -30 becomes 4294967296 - 30 =
    // 4294967266.
    child<QSlider>(dialog, "VideoBalanceTrackBar")->setValue(-30);
    child<QCheckBox>(dialog, "EnableStillImages")->setChecked(true);
    child<QPushButton>(dialog, "OkButton")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(d.handler->speedTable(), (std::vector<double>{2, 5, 10}));
    EXPECT_TRUE(d.handler->EnableStillImages());

    // Only these names are checked; other keys in the store are ignored. Several values here are
    // defaults this test never changed.
    const std::map<QString, QString> expected = {
        {"Videocapture directory", folder + "/"},
        {"Video resizing", "Software (slow but high quality)"},
        {"VideoDevice", "No video device"},
        {"VideoCompressionCodec", "MJPEG"},
        {"BroadcastStandard", "PAL_B"},
        {"AudioDevice", "ATI test (lavfi)"},
        {"AudioCompressionCodec", "PCM"},
        {"AudioFormat", "5"},
        {"VideoClipVolume", "40"},
        {"VideoClipBalance", QString::number(uint32_t(-30))},
        {"VideoClipQuality", "80"},
        {"Video default start timecode", "00:00:00:00"},
        {"DisableDisplayModeActivation", "0"},
        {"VideoJumpXFrames", "5"},
        {"VideoChangeSpeed", "2, 5, 10"},
        {"AudioScrubbingDelay", "0"},
        {"SceneDetection", "1"},
        {"CutThreshold", "20"},
        {"FadeThreshold", "4"},
        {"CueFramesToCorrect", "10"},
        {"StillImages", "1"},
        {"CueShift", "0"},
        {"SceneChangeAutodetect", "1"},
    };
    const auto after = d.snapshot();
    for (const auto &[name, value] : expected) {
        // ASSERT stops at the first missing name, so a missing key is not followed by a cascade of
        // value failures.
        ASSERT_EQ(after.count(name), 1u) << name.toStdString();
        EXPECT_EQ(after.at(name), value) << name.toStdString();
    }
}

namespace {

// The settings dialog whose folder browser answers chosen and keeps the folder it was offered.
class FolderAnswered final : public VideoSettingsDialog
{
public:
    using VideoSettingsDialog::VideoSettingsDialog;
    QString chosen;
    QString offered;

protected:
    // Replaces the folder browser: it keeps the folder it was offered and returns chosen without
    // showing anything.
    QString chooseFolder(const QString &start) override
    {
        offered = start;
        return chosen;
    }
};

} // namespace

TEST(VideoSettingsDialog, ANewClipFolderIsStoredAndUsedAtOnce)
{
    DialogRig d(false);
    d.rig.store->Write(QStringLiteral("Videocapture file"), QStringLiteral("talk.avi"));
    FolderAnswered dialog(*d.handler, *d.rig.store, d.rig.prompts);
    const QString chosen = d.rig.folder.path();
    dialog.chosen = chosen;
    // A reference, so it reads offered after the click has filled it.
    const QString &offered = dialog.offered;
    dialog.show();
    const QString shown = child<QLineEdit>(dialog, "CaptureDirectory")->text();
    child<QPushButton>(dialog, "SelectVidCacheDir")->click();
    EXPECT_EQ(offered, shown);
    // The chosen folder is stored with a trailing slash. The clip path is rebuilt at once from it
    // and the stored file name.
    EXPECT_EQ(child<QLineEdit>(dialog, "CaptureDirectory")->text(), chosen + "/");
    EXPECT_EQ(d.rig.store->Read(QStringLiteral("Videocapture directory")), chosen + "/");
    EXPECT_EQ(d.handler->engine()->clipFile(), chosen + "/talk.avi");
}

// "Configure video device" shows every control of the device; each change reaches it at once and
// a value it refuses is shown.
TEST(VideoSettingsDialog, ConfigureVideoDeviceShowsTheDevicesControls)
{
    DialogRig d(true);
    ASSERT_NE(d.controls, nullptr);
    // Saturation will be accepted; the fake refuses any Sharpness.
    d.controls->properties = {{1, "Saturation", {0, 127, 1, 64, 0}, 70},
                              {2, "Sharpness", {0, 15, 1, 8, 0}, 8}};
    VideoSettingsDialog dialog(*d.handler, *d.rig.store, d.rig.prompts);
    dialog.show();
    QString status;
    // The properties dialog runs with exec inside the click, so these checks are queued to run
    // from its event loop. Accept ends exec, and the click returns.
    QTimer::singleShot(0, [&] {
        QWidget *properties = nullptr;
        // Found by object name among the visible top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "DevicePropertiesDialog" && w->isVisible())
                properties = w;
        ASSERT_NE(properties, nullptr);
        SaveShot(*properties, QStringLiteral("deviceproperties"));
        EXPECT_EQ(child<QSlider>(*properties, "Saturation")->value(), 70);
        child<QSlider>(*properties, "Saturation")->setValue(90);
        child<QSlider>(*properties, "Sharpness")->setValue(3);
        // Read after the Sharpness refusal, so it holds that message; Saturation's success had
        // cleared the line before.
        status = child<QLabel>(*properties, "PropertyStatus")->text();
        static_cast<QDialog *>(properties)->accept();
    });
    child<QPushButton>(dialog, "ConfigureVideo")->click();
    // Both values were sent in order; the refused one is recorded too.
    EXPECT_EQ(d.controls->set, (QStringList{"Saturation=90", "Sharpness=3"}));
    EXPECT_EQ(status, "The device refused Sharpness = 3.");
}

// The balance track bar, moved while a clip plays, sends the sound the way its labels say: towards
// "Left" the right channel is turned down, towards "Right" the left one; a handler made afresh
// from the stored position plays it the same way.
TEST(VideoSettingsDialog, TheBalanceSendsTheSoundTowardsTheSideItsLabelNames)
{
    Testing::HandlerRig rig;
    Mq::Media::Fixture::TapSink *tap = nullptr;
    // Replaces the audio output with a TapSink and keeps a pointer to it in tap. The graph log is
    // off to keep output quiet.
    const auto tapped = [&tap](TVideoHandler::Options &o) {
        o.engineSetUp = [&tap](Mq::Media::VideoEngine &engine) {
            engine.setAudioSinkFactory([&tap](int rate, bool *fellBack) {
                if (fellBack)
                    *fellBack = false;
                auto sink = std::make_unique<Mq::Media::Fixture::TapSink>(rate);
                tap = sink.get();
                return sink;
            });
            engine.setGraphLog(false);
        };
    };
    // True once the sound is on that side (-1 left, 1 right): the other channel far quieter (the
    // tone is alike on both). What was decoded before a change plays out first.
    const auto heardOn = [&tap](int side) {
        // Reads up to 100 chunks of 2048 so that sound decoded before the change can play out.
        // Silence on both channels returns false at once.
        for (int chunk = 0; chunk < 100; ++chunk) {
            const auto [left, right] = tap->loudness(2048);
            if (left + right == 0)
                return false;
            // Towards the left means the right channel is below a thousandth of the left, and the
            // mirror for the right.
            if (side < 0 ? right < left / 1000 : left < right / 1000)
                return true;
        }
        return false;
    };
    rig.handler = rig.make(nullptr, tapped);
    const QString clip = rig.copyClip("h264.mp4"); // a tone alike on both channels
    rig.open(clip);
    ASSERT_NE(tap, nullptr);
    VideoSettingsDialog dialog(*rig.handler, *rig.store, rig.prompts);
    dialog.show();
    auto *balance = child<QSlider>(dialog, "VideoBalanceTrackBar");
    balance->setValue(balance->minimum() + 40); // -60, towards "Left"
    EXPECT_TRUE(heardOn(-1)) << "towards Left";
    // The mirror of the left case: 40 in from the maximum.
    balance->setValue(balance->maximum() - 40);
    EXPECT_TRUE(heardOn(1)) << "towards Right";
    // Set back towards Left before Ok, so the stored balance is a left one.
    balance->setValue(-60);
    child<QPushButton>(dialog, "OkButton")->click();

    // The old handler and its sink are destroyed before the new one is made. The new handler
    // starts from the stored balance alone.
    rig.handler.reset();
    tap = nullptr;
    rig.handler = rig.make(nullptr, tapped);
    rig.open(clip);
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(heardOn(-1)) << "stored towards Left";
}
