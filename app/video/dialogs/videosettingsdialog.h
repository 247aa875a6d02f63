// SPDX-License-Identifier: GPL-3.0-or-later
// "Video configuration settings": the clip folder, playback and shuttle values, scene-change
// thresholds, the capture device with its compressor, standard and picture controls, and the
// sound capture device. Most controls act on the handler at once (and stay in force after
// Cancel); Ok checks the speed text and writes every value to the settings store, Cancel writes
// nothing. GUI thread only; the handler must outlive the dialog.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace Mq::Core {
class TRegistryManager;
namespace Widgets {
class TTCEdit;
}
} // namespace Mq::Core
namespace Mq::Media {
enum class PictureControl;
}

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App::Video {

class TVideoHandler;

class VideoSettingsDialog : public QDialog
{
public:
    VideoSettingsDialog(TVideoHandler &handler, Core::TRegistryManager &store,
                        Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    // The picture-control ranges were read when the dialog showed.
    bool ProcAmpReady() const { return m_procAmpReady; }

protected:
    void showEvent(QShowEvent *event) override;
    // The folder browser from a start folder (the Qt folder dialog); empty: cancelled. Tests
    // answer it themselves.
    virtual QString chooseFolder(const QString &start);

private:
    void FormShow();
    void OkClick();
    void SelectVidCacheDirClick();
    void EnableSceneDetectionClick();
    void SceneChangeAutodetectClick();
    void pictureChanged(Media::PictureControl control, int position);
    void VideoPropDefaultClick();
    void showProperties();
    QWidget *buildCachePage();
    QWidget *buildScenePage();
    QWidget *buildVideoInputPage();
    QWidget *buildAudioInputPage();
    static void fillCombo(QComboBox *combo, const QStringList &items, const QString &current);

    TVideoHandler &m_handler;
    Core::TRegistryManager &m_store;
    Platform::Prompts::Prompts &m_prompts;
    bool m_procAmpReady = false;
    bool m_loading = false;
    int m_pictureDefaults[3] = {0, 0, 0};

    QTabWidget *m_pages = nullptr;
    QLineEdit *m_captureDirectory = nullptr;
    QComboBox *m_resizing = nullptr;
    QCheckBox *m_disableDisplayMode = nullptr;
    QSpinBox *m_jumpFrames = nullptr;
    QSpinBox *m_scrubbingDelay = nullptr;
    QLineEdit *m_speedText = nullptr;
    QSlider *m_volume = nullptr;
    QLabel *m_volumeLabel = nullptr;
    QSlider *m_balance = nullptr;
    QLabel *m_balanceLabel = nullptr;
    Core::Widgets::TTCEdit *m_defaultStart = nullptr;
    QCheckBox *m_sceneDetection = nullptr;
    QCheckBox *m_stillImages = nullptr;
    QSlider *m_cut = nullptr;
    QLabel *m_cutLabel = nullptr;
    QSlider *m_fade = nullptr;
    QLabel *m_fadeLabel = nullptr;
    QCheckBox *m_autodetect = nullptr;
    QSlider *m_framesToSync = nullptr;
    QLabel *m_framesToSyncLabel = nullptr;
    QSpinBox *m_cueShift = nullptr;
    QComboBox *m_videoDevice = nullptr;
    QComboBox *m_videoCompression = nullptr;
    QComboBox *m_broadcast = nullptr;
    QSlider *m_picture[3] = {nullptr, nullptr, nullptr};
    QSlider *m_quality = nullptr;
    QLabel *m_qualityLabel = nullptr;
    QComboBox *m_audioDevice = nullptr;
    QComboBox *m_audioFormat = nullptr;
    QComboBox *m_audioCompression = nullptr;
};

} // namespace Mq::App::Video
