// SPDX-License-Identifier: GPL-3.0-or-later
#include "videosettingsdialog.h"

#include "devicepropertiesdialog.h"

#include <app/video/capturedevices.h>
#include <app/video/videohandler.h>
#include <core/settings/registrymanager.h>
#include <core/widgets/tcedit.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Mq::App::Video {

using Media::PictureControl;
using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

// Registry key under which the chosen video cache directory is read and written;
// SelectVidCacheDirClick writes it as soon as a folder is picked, and FormShow reads it back into
// the directory field.
const QString DirectoryName = QStringLiteral("Videocapture directory");
const QString FileName = QStringLiteral("Videocapture file");
// Pictures, PictureSettings and PictureNames are parallel arrays walked with the same index 0..2,
// so entry i of each describes one picture control. pictureChanged turns a PictureControl back
// into that index with int(control), so this order must match the enum's underlying values.
const PictureControl Pictures[3] = {PictureControl::Hue, PictureControl::Brightness,
                                    PictureControl::Contrast};
const char *const PictureSettings[3] = {"VPAColor", "VPABrightness", "VPAContrast"};
const char *const PictureNames[3] = {"ColorTrackBar", "BrightnessTrackBar", "ContrastTrackBar"};

// Builds a horizontal slider with ticks drawn below it. The range and tick spacing set here are
// only a starting point for the picture sliders, because FormShow replaces them with the range the
// device reports.
QSlider *slider(const char *name, int minimum, int maximum, int tick)
{
    auto *s = new QSlider(Qt::Horizontal);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(minimum, maximum);
    s->setTickInterval(tick);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

// Shows a slider's current number; the 32-pixel minimum width keeps the row from shifting when the
// value gains or loses a digit.
QLabel *valueLabel(const char *name)
{
    auto *l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(32);
    return l;
}

// Sets the object name and hands back the same pointer with its exact type, so a widget can be
// created, named and stored in a member in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Lays the widgets out left to right in a layout that has no parent; it gets an owner only when a
// form or grid row adopts it.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *h = new QHBoxLayout;
    for (QWidget *w : widgets)
        h->addWidget(w);
    return h;
}

} // namespace

// Creates the four tabs in a fixed order, and FormShow later depends on the cache page being tab
// 0. Every widget the builders create ends up owned by this dialog through layouts and parents. No
// values are loaded here; that happens on every show.
VideoSettingsDialog::VideoSettingsDialog(TVideoHandler &handler, Core::TRegistryManager &store,
                                         Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_handler(handler), m_store(store), m_prompts(prompts)
{
    setObjectName(QStringLiteral("VideoSettingsDialog"));
    setWindowTitle(QStringLiteral("Video configuration settings"));
    Platform::Help::setTopic(this, Platform::Help::TopicVideoConfiguration);
    resize(500, 425);
    // The tab order set below matters because OkClick jumps to index 0 to show the speed field
    // when it is invalid.
    m_pages = named(new QTabWidget, "PageControl");
    m_pages->addTab(buildCachePage(), QStringLiteral("Video cache"));
    m_pages->addTab(buildScenePage(), QStringLiteral("Scene change"));
    m_pages->addTab(buildVideoInputPage(), QStringLiteral("Video input device"));
    m_pages->addTab(buildAudioInputPage(), QStringLiteral("Audio input device"));
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok =
        named(buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole), "OkButton");
    QPushButton *cancel = named(
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "CancelButton");
    // Ok goes through OkClick rather than straight to accept, so an invalid speed list keeps the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
}

QWidget *VideoSettingsDialog::buildCachePage()
{
    auto *page = new QWidget;
    auto *configuration = new QGroupBox(QStringLiteral("Configuration"));
    m_captureDirectory = named(new QLineEdit, "CaptureDirectory");
    auto *select = named(new QPushButton(QStringLiteral("select directory")), "SelectVidCacheDir");
    connect(select, &QPushButton::clicked, this, [this] { SelectVidCacheDirClick(); });
    m_resizing = named(new QComboBox, "VideoResizingCombo");
    m_resizing->addItems(ResizingItems);
    auto *configurationForm = new QFormLayout(configuration);
    configurationForm->addRow(new QLabel(QStringLiteral("Video cache files directory")));
    configurationForm->addRow(row({m_captureDirectory, select}));
    configurationForm->addRow(QStringLiteral("Video resizing "), m_resizing);

    auto *control = new QGroupBox(QStringLiteral("Video cache control"));
    m_disableDisplayMode = named(new QCheckBox(QStringLiteral("Disable display mode activation")),
                                 "DisableDisplayModeActivation");
    m_jumpFrames = named(new QSpinBox, "VideoJumpXFrames");
    // The spin box clamps whatever value is loaded into 0..10000, and the scrubbing delay below
    // into 0..500 milliseconds.
    m_jumpFrames->setRange(0, 10000);
    m_jumpFrames->setSuffix(QStringLiteral(" Frames"));
    m_scrubbingDelay = named(new QSpinBox, "VideoAudioScrubbingDelay");
    m_scrubbingDelay->setRange(0, 500);
    m_scrubbingDelay->setSuffix(QStringLiteral(" Milliseconds"));
    m_speedText = named(new QLineEdit, "VideoChangeSpeedEdit");
    auto *controlForm = new QFormLayout(control);
    controlForm->addRow(m_disableDisplayMode);
    controlForm->addRow(QStringLiteral("Jump forward/backward:"), m_jumpFrames);
    controlForm->addRow(QStringLiteral("Audio scrubbing delay"), m_scrubbingDelay);
    controlForm->addRow(QStringLiteral("Change speed in these steps:"), m_speedText);

    auto *clip = new QGroupBox(QStringLiteral("Video clip properties"));
    m_volume = slider("VideoVolumeTrackbar", 0, 100, 5);
    m_volumeLabel = valueLabel("VidVolLabel");
    // Slider moves go to the live handler at once. The m_loading guard stops FormShow's setValue
    // calls from pushing the values it is only displaying, while the label is still updated either
    // way.
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        m_volumeLabel->setNum(v);
        if (!m_loading)
            m_handler.Live().SetVolume(v);
    });
    m_balance = slider("VideoBalanceTrackBar", -100, 100, 10);
    m_balanceLabel = valueLabel("VidBalLabel");
    connect(m_balance, &QSlider::valueChanged, this, [this](int v) {
        m_balanceLabel->setNum(v);
        if (!m_loading)
            m_handler.Live().SetBalance(v);
    });
    // The default start timecode is edited as text and stored as text by OkClick; hours are capped
    // at 23.
    m_defaultStart = named(new Core::Widgets::TTCEdit, "DefaultStartTime");
    m_defaultStart->SetMaxHours(23);
    auto *clipForm = new QFormLayout(clip);
    clipForm->addRow(QStringLiteral("Video clip volume"), row({m_volume, m_volumeLabel}));
    clipForm->addRow(QStringLiteral("Video clip balance"),
                     row({new QLabel(QStringLiteral("Left")), m_balance,
                          new QLabel(QStringLiteral("Right")), m_balanceLabel}));
    clipForm->addRow(QStringLiteral("Default start timecode"),
                     row({m_defaultStart, new QLabel(QStringLiteral("(when generating new)"))}));

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(configuration);
    layout->addWidget(control);
    layout->addWidget(clip);
    layout->addStretch();
    return page;
}

QWidget *VideoSettingsDialog::buildScenePage()
{
    auto *page = new QWidget;
    auto *group = new QGroupBox(QStringLiteral("Scene change thresholds"));
    group->setToolTip(QStringLiteral(
        "Changing these values will reset the scene changes found in your currently loaded video "
        "clip, however they will not affect any other video clips that already have been used "
        "with the Scene change finder."));
    m_sceneDetection = named(new QCheckBox(QStringLiteral("Enable scene change detection")),
                             "EnableSceneDetection");
    m_stillImages = named(new QCheckBox(QStringLiteral("Enable thumbnails")), "EnableStillImages");
    connect(m_sceneDetection, &QCheckBox::clicked, this, [this] { EnableSceneDetectionClick(); });
    m_cut = slider("CutTrackBar", 0, 255, 5);
    m_cutLabel = valueLabel("CutLabel");
    // The cut slider is inverted: the label shows the slider position, but the handler gets 255
    // minus it. For example, position 200 sends a cut threshold of 55, so moving right makes
    // detection more sensitive, which matches the labels placed under the grid.
    connect(m_cut, &QSlider::valueChanged, this, [this](int v) {
        m_cutLabel->setNum(v);
        if (!m_loading)
            m_handler.Live().SetCutThreshold(255 - v);
    });
    m_fade = slider("FadeTrackBar", 0, 255, 5);
    m_fadeLabel = valueLabel("FadeLabel");
    connect(m_fade, &QSlider::valueChanged, this, [this](int v) {
        m_fadeLabel->setNum(v);
        if (!m_loading)
            m_handler.Live().SetFadeThreshold(v);
    });
    m_autodetect = named(new QCheckBox(QStringLiteral("Autodetect")), "SceneChangeAutodetect");
    connect(m_autodetect, &QCheckBox::clicked, this, [this] { SceneChangeAutodetectClick(); });
    m_framesToSync = slider("FramesToSyncTrackBar", 1, 20, 1);
    m_framesToSyncLabel = valueLabel("FramesToSyncLabel");
    // Unlike the other sliders, this one has no m_loading check, so the value FormShow loads from
    // CueFramesToCorrect is written straight back to the handler.
    connect(m_framesToSync, &QSlider::valueChanged, this, [this](int v) {
        m_framesToSyncLabel->setNum(v);
        m_handler.Live().SetCueFramesToCorrect(v);
    });
    m_cueShift = named(new QSpinBox, "CueShiftSpinEdit");
    m_cueShift->setRange(-10, 10);
    m_cueShift->setSuffix(QStringLiteral(" frames"));
    auto *reset =
        named(new QPushButton(QStringLiteral("Reset scene change")), "ResetSceneChangeButton");
    // Clearing scene change information happens immediately on click and is not tied to Ok or
    // Cancel.
    connect(reset, &QPushButton::clicked, this, [this] { m_handler.ClearSceneChangeInfo(); });

    auto *grid = new QGridLayout(group);
    grid->addWidget(m_sceneDetection, 0, 0, 1, 2);
    grid->addWidget(m_stillImages, 0, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Cut")), 1, 0);
    grid->addWidget(m_cut, 1, 1, 1, 2);
    grid->addWidget(m_cutLabel, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Fade:")), 2, 0);
    grid->addWidget(m_fade, 2, 1, 1, 2);
    grid->addWidget(m_fadeLabel, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Less sensitive")), 3, 1);
    auto *more = new QLabel(QStringLiteral("More sensitive"));
    more->setAlignment(Qt::AlignRight);
    grid->addWidget(more, 3, 2);
    grid->addWidget(m_autodetect, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral(
                        "Max frames that will be corrected during cueing in Display mode: ")),
                    4, 0, 1, 4);
    grid->addWidget(m_framesToSync, 5, 1, 1, 2);
    grid->addWidget(m_framesToSyncLabel, 5, 3);
    grid->addWidget(new QLabel(QStringLiteral("Scene change cue shift:")), 6, 0, 1, 2);
    grid->addWidget(m_cueShift, 6, 2);
    grid->addWidget(reset, 7, 2, 1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *VideoSettingsDialog::buildVideoInputPage()
{
    auto *page = new QWidget;
    auto *select = new QGroupBox(QStringLiteral("Select video"));
    m_videoDevice = named(new QComboBox, "VideoDeviceCombo");
    m_videoCompression = named(new QComboBox, "VideoCompressionCombo");
    connect(m_videoCompression, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_loading)
            m_handler.Live().SetVideoCompressor(t);
    });
    // The encoders' options are set by the recorder itself.
    auto *configureCompression =
        named(new QPushButton(QStringLiteral("Configure")), "ConfigureVideoCompression");
    // The compression Configure button is kept disabled; only the codec name is passed on.
    configureCompression->setEnabled(false);
    auto *selectForm = new QFormLayout(select);
    selectForm->addRow(QStringLiteral("Device:"), m_videoDevice);
    selectForm->addRow(QStringLiteral("Compression Codec:"),
                       row({m_videoCompression, configureCompression}));

    auto *configuration = new QGroupBox(QStringLiteral("Video device configuration"));
    m_broadcast = named(new QComboBox, "BroadcastCombo");
    m_broadcast->addItems(BroadcastStandards);
    // A new broadcast standard is applied to the live handler at once, except while FormShow is
    // filling the combo.
    connect(m_broadcast, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_loading)
            m_handler.Live().ApplyBroadcastStandard(t);
    });
    auto *configureVideo =
        named(new QPushButton(QStringLiteral("Configure video device")), "ConfigureVideo");
    connect(configureVideo, &QPushButton::clicked, this, [this] { showProperties(); });
    auto *configurationForm = new QFormLayout(configuration);
    configurationForm->addRow(QStringLiteral("Broadcast standard"), m_broadcast);
    configurationForm->addRow(configureVideo);

    auto *properties = new QGroupBox(QStringLiteral("Video properties"));
    auto *propertiesForm = new QFormLayout(properties);
    const char *labels[3] = {"Color", "Brightness", "Contrast"};
    for (int i = 0; i < 3; ++i) {
        // Each slider's lambda captures its index so it can look up the matching PictureControl.
        // The range of 0..100 is a placeholder until FormShow sets the device's range.
        m_picture[i] = slider(PictureNames[i], 0, 100, 10);
        connect(m_picture[i], &QSlider::valueChanged, this,
                [this, i](int v) { pictureChanged(Pictures[i], v); });
        propertiesForm->addRow(QString::fromLatin1(labels[i]), m_picture[i]);
    }
    auto *defaults = named(new QPushButton(QStringLiteral("Default")), "VideoPropDefault");
    connect(defaults, &QPushButton::clicked, this, [this] { VideoPropDefaultClick(); });
    propertiesForm->addRow(defaults);
    // Recording quality runs from 0 to 99 and, like volume, is sent live, with the label mirroring
    // the position.
    m_quality = slider("VideoQualityTrackbar", 0, 99, 5);
    m_qualityLabel = valueLabel("VidClipLabel");
    connect(m_quality, &QSlider::valueChanged, this, [this](int v) {
        m_qualityLabel->setNum(v);
        if (!m_loading)
            m_handler.Live().SetQuality(v);
    });
    propertiesForm->addRow(QStringLiteral("Video recording quality"),
                           row({m_quality, m_qualityLabel}));

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(select);
    layout->addWidget(configuration);
    layout->addWidget(properties);
    layout->addStretch();
    return page;
}

QWidget *VideoSettingsDialog::buildAudioInputPage()
{
    auto *page = new QWidget;
    auto *select = new QGroupBox(QStringLiteral("Select audio device"));
    m_audioDevice = named(new QComboBox, "AudioDeviceCombo");
    (new QVBoxLayout(select))->addWidget(m_audioDevice);
    auto *configuration = new QGroupBox(QStringLiteral("Audio device configuration"));
    m_audioFormat = named(new QComboBox, "AudioFormatCombo");
    m_audioFormat->addItems(AudioFormats);
    m_audioCompression = named(new QComboBox, "AudioCompressionCombo");
    // A new format re-applies the compressor, as the compressor list itself does.
    const auto applyCompressor = [this] {
        if (!m_loading)
            m_handler.Live().SetAudioCompressor(m_audioCompression->currentText());
    };
    connect(m_audioCompression, &QComboBox::currentTextChanged, this, applyCompressor);
    connect(m_audioFormat, &QComboBox::currentIndexChanged, this, applyCompressor);
    auto *configureAudio =
        named(new QPushButton(QStringLiteral("Configure audio device")), "ConfigureAudio");
    configureAudio->setEnabled(false);
    auto *form = new QFormLayout(configuration);
    form->addRow(QStringLiteral("Audio format"), m_audioFormat);
    form->addRow(new QLabel(QStringLiteral("Select audio compression Codec")));
    form->addRow(m_audioCompression);
    form->addRow(configureAudio);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(select);
    layout->addWidget(configuration);
    layout->addStretch();
    return page;
}

// Replaces the combo's entries with items and then selects current. An empty current picks index
// 0. Otherwise the text is looked up, after it has been appended if missing. For example, items
// {A, B} with current "C" become {A, B, C} with index 2 selected. Clearing and refilling emits
// change signals, so callers set m_loading first.
void VideoSettingsDialog::fillCombo(QComboBox *combo, const QStringList &items,
                                    const QString &current)
{
    combo->clear();
    combo->addItems(items);
    // A stored choice this machine does not offer now stays what it is.
    if (!current.isEmpty() && !items.contains(current))
        combo->addItem(current);
    combo->setCurrentIndex(current.isEmpty() ? 0 : int(combo->findText(current)));
}

// FormShow runs on every show, not only the first, so the controls are reloaded from the handler
// and the store each time the dialog opens.
void VideoSettingsDialog::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Loads every control from the handler's settings, the store and the capture device. m_loading
// stays true for the whole method so the change handlers do not echo loaded values back to the
// live handler. Each exception to that is called out below.
void VideoSettingsDialog::FormShow()
{
    m_loading = true;
    // Reopening the dialog always starts on the cache page, whatever tab was left open last time.
    m_pages->setCurrentIndex(0);
    // Preview starts only when video is initialised, no graph exists yet and a capture device is
    // present; otherwise the state is left alone.
    if (m_handler.IsVideoInitialized() && m_handler.PlayState() == Media::StateNoGraph &&
        m_handler.HasCaptureDevice())
        m_handler.StartPreview();
    const VideoSettings &s = m_handler.settings();

    // Picture controls: only those whose range the device reports.
    m_procAmpReady = false;
    // captureControls can be null, in which case every picture slider is disabled below and
    // m_procAmpReady stays false.
    Media::IV4l2Io *controls = m_handler.captureControls();
    for (int i = 0; i < 3; ++i) {
        const std::optional<Media::ControlRange> known =
            controls ? controls->queryControl(Pictures[i]) : std::nullopt;
        m_picture[i]->setEnabled(bool(known));
        if (!known)
            continue;
        const Media::ControlRange &range = *known;
        // The device's defaults are kept so that VideoPropDefaultClick can restore them later
        // without querying the device again.
        m_pictureDefaults[i] = range.defaultValue;
        // The stored value is fetched under the control's registry key, passing the device
        // default, and is also sent straight to the live handler, because pictureChanged ignores
        // changes while m_loading is set.
        const int value =
            m_store.UpdateInteger(QString::fromLatin1(PictureSettings[i]), range.defaultValue);
        m_picture[i]->setRange(range.minimum, range.maximum);
        // Ticks are spaced at a tenth of the device range; for example, a range of 0..255 gives a
        // tick every 25 steps.
        m_picture[i]->setTickInterval((range.maximum - range.minimum) / 10);
        m_picture[i]->setValue(value);
        m_handler.Live().SetPictureValue(Pictures[i], value);
    }
    // Ready means a control interface existed, even if no single control reported a range. OkClick
    // reads this flag to decide whether the picture values are kept.
    m_procAmpReady = controls != nullptr;

    m_captureDirectory->setText(m_store.Read(DirectoryName));
    fillCombo(m_resizing, ResizingItems, s.videoResizing);
    m_disableDisplayMode->setChecked(s.disableDisplayModeActivation);
    m_jumpFrames->setValue(s.jumpFrames);
    m_scrubbingDelay->setValue(s.audioScrubbingDelay);
    m_speedText->setText(s.speedText);
    m_volume->setValue(s.volume);
    m_volumeLabel->setNum(m_volume->value());
    m_balance->setValue(s.balance);
    m_balanceLabel->setNum(m_balance->value());
    m_defaultStart->SetText(s.defaultStartTime);

    const bool detection =
        m_store.Updateboolean(QStringLiteral("SceneDetection"), s.sceneDetection);
    m_sceneDetection->setChecked(detection);
    // Thumbnails can be checked and enabled only when scene detection is on, which matches the
    // rule EnableSceneDetectionClick enforces later.
    m_stillImages->setChecked(detection && s.stillImages);
    m_stillImages->setEnabled(detection);
    // The stored cut threshold is inverted back into a slider position. For example, a stored 55
    // shows as 200, and OkClick saves 255 minus 200, which is 55 again.
    m_cut->setValue(255 - m_store.ReadInt(QStringLiteral("CutThreshold")));
    m_cutLabel->setNum(m_cut->value());
    m_fade->setValue(m_store.ReadInt(QStringLiteral("FadeThreshold")));
    m_fadeLabel->setNum(m_fade->value());
    m_framesToSync->setValue(m_handler.Live().CueFramesToCorrect());
    m_framesToSyncLabel->setNum(m_framesToSync->value());
    m_cueShift->setValue(m_store.UpdateInteger(QStringLiteral("CueShift"), s.cueShift));
    m_autodetect->setChecked(
        m_store.Updateboolean(QStringLiteral("SceneChangeAutodetect"), s.sceneChangeAutodetect));
    // setChecked does not emit clicked, so the enabled state of the cut and fade sliders is synced
    // here by hand.
    SceneChangeAutodetectClick();

    fillCombo(m_videoDevice, VideoCaptureDevices(), s.videoDevice);
    fillCombo(m_videoCompression, VideoCompressors(), s.videoCompressionCodec);
    fillCombo(m_broadcast, BroadcastStandards, s.broadcastStandard);
    m_quality->setValue(s.quality);
    m_qualityLabel->setNum(m_quality->value());
    fillCombo(m_audioDevice, AudioCaptureDevices(), s.audioDevice);
    // A stored format index outside the list falls back to the first format instead of leaving the
    // combo with no selection.
    m_audioFormat->setCurrentIndex(
        s.audioFormat >= 0 && s.audioFormat < AudioFormats.size() ? s.audioFormat : 0);
    fillCombo(m_audioCompression, AudioCompressors(), s.audioCompressionCodec);
    // Loading ends only after every combo is refilled, so the signals fired by clear and addItems
    // in fillCombo are all ignored.
    m_loading = false;
}

// Checks the speed list first. If it is invalid, it shows the cache tab, focuses the field,
// reports the error and returns with nothing saved. Otherwise it applies the speed table, copies
// every control into the handler's editable settings, saves them to the store and closes the
// dialog.
void VideoSettingsDialog::OkClick()
{
    const QString speed = m_speedText->text();
    if (!SpeedTextValid(speed)) {
        m_pages->setCurrentIndex(0);
        m_speedText->setFocus();
        m_prompts.message(Kind::Error,
                          QStringLiteral("\"Change speed in these steps:\" needs numbers "
                                         "separated by commas, such as 2, 5, 10."),
                          Button::Ok);
        return;
    }
    // The parsed speed table goes to the live handler before the settings are stored, and it is
    // parsed only after SpeedTextValid has accepted the text.
    m_handler.Live().SetSpeedTable(ParseSpeedTable(speed));
    QString folder = m_captureDirectory->text();
    // A separator is added if neither slash ends the path, so "D:/cache" becomes "D:/cache/". The
    // field is updated too, so it shows what gets stored.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    m_captureDirectory->setText(folder);

    // The settings are changed in place through the handler, so the same object the handler uses
    // is what gets saved below.
    VideoSettings &s = m_handler.Live().editableSettings();
    s.lastStopPos = m_handler.LastStopFrame();
    s.captureDirectory = folder;
    s.videoResizing = m_resizing->currentText();
    s.videoDevice = m_videoDevice->currentText();
    s.videoCompressionCodec = m_videoCompression->currentText();
    s.broadcastStandard = m_broadcast->currentText();
    s.audioDevice = m_audioDevice->currentText();
    s.audioCompressionCodec = m_audioCompression->currentText();
    s.audioFormat = m_audioFormat->currentIndex();
    s.volume = m_volume->value();
    s.balance = m_balance->value();
    s.quality = m_quality->value();
    s.defaultStartTime = m_defaultStart->text();
    s.disableDisplayModeActivation = m_disableDisplayMode->isChecked();
    s.jumpFrames = m_jumpFrames->value();
    s.speedText = speed;
    s.audioScrubbingDelay = m_scrubbingDelay->value();
    s.sceneDetection = m_sceneDetection->isChecked();
    // The same inversion as the cut slider's live handler, so the saved threshold matches what was
    // sent live.
    s.cutThreshold = 255 - m_cut->value();
    s.fadeThreshold = m_fade->value();
    s.stillImages = m_stillImages->isChecked();
    s.cueShift = m_cueShift->value();
    s.sceneChangeAutodetect = m_autodetect->isChecked();
    // Without the device's ranges the picture values are not the dialog's to store.
    if (!m_procAmpReady)
        s.vpaColor = s.vpaBrightness = s.vpaContrast = -1;
    // Settings are written to the store before accept, so anything that reacts to the dialog
    // closing reads the saved values.
    s.Save(m_store);
    accept();
}

// Opens the folder picker at the current text. A cancelled picker returns an empty string, which
// the caller treats as no change.
QString VideoSettingsDialog::chooseFolder(const QString &start)
{
    return QFileDialog::getExistingDirectory(
        this,
        QStringLiteral("Select directory for video cache, we recommend a separate drive for "
                       "video recordings."),
        start);
}

// Unlike the other fields, the directory is written to the store as soon as it is chosen, before
// Ok. The handler is then given the stored capture file name again, after the directory has
// changed.
void VideoSettingsDialog::SelectVidCacheDirClick()
{
    QString chosen = chooseFolder(m_captureDirectory->text());
    if (chosen.isEmpty())
        return;
    // Uses the same trailing-separator rule as OkClick, so the field and the store hold the same
    // form of the path.
    if (!chosen.endsWith(QLatin1Char('/')) && !chosen.endsWith(QLatin1Char('\\')))
        chosen += QLatin1Char('/');
    m_captureDirectory->setText(chosen);
    m_store.Write(DirectoryName, chosen);
    m_handler.SetCaptureFileName(m_store.Read(FileName));
}

// Runs on user clicks only, not on the setChecked in FormShow. The handler is told only when the
// box differs from its current state, and the restart notice appears only when detection is
// switched on.
void VideoSettingsDialog::EnableSceneDetectionClick()
{
    const bool on = m_sceneDetection->isChecked();
    if (on != m_handler.EnableSceneDetection()) {
        m_handler.Live().SetSceneDetection(on);
        if (on)
            m_prompts.message(
                Kind::Information,
                QStringLiteral("Restart program in order for changes to take effect."), Button::Ok);
    }
    // Turning detection off both disables and unchecks thumbnails, so OkClick cannot save
    // thumbnails on with detection off.
    m_stillImages->setEnabled(on);
    if (!on)
        m_stillImages->setChecked(false);
}

// With autodetect on, the manual cut and fade sliders are disabled; their values are still saved
// by OkClick.
void VideoSettingsDialog::SceneChangeAutodetectClick()
{
    const bool automatic = m_autodetect->isChecked();
    m_cut->setEnabled(!automatic);
    m_fade->setEnabled(!automatic);
}

// Forwards a picture slider move to the live handler. Moves are ignored while loading and for
// controls the device did not report, whose sliders were disabled in FormShow.
void VideoSettingsDialog::pictureChanged(PictureControl control, int position)
{
    // The control is turned back into an index into m_picture, which relies on the Pictures array
    // order matching the enum's values.
    const int i = int(control);
    if (m_loading || !m_picture[i]->isEnabled())
        return;
    m_handler.Live().SetPictureValue(control, position);
}

// Moves each enabled slider to the device default remembered by FormShow; the valueChanged signal
// then applies it live through pictureChanged. A slider already at its default emits nothing.
void VideoSettingsDialog::VideoPropDefaultClick()
{
    for (int i = 0; i < 3; ++i)
        if (m_picture[i]->isEnabled())
            m_picture[i]->setValue(m_pictureDefaults[i]);
}

// Passes the possibly null capture control interface on, together with this dialog as parent and
// the shared prompts for any messages.
void VideoSettingsDialog::showProperties()
{
    ShowDeviceProperties(m_handler.captureControls(), QStringLiteral("Video device"), m_prompts,
                         this);
}

} // namespace Mq::App::Video
