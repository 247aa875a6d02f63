// SPDX-License-Identifier: GPL-3.0-or-later
// TLayoutForm, "Layout": the window layout variant, the video ratio, the editor's font and
// spacing, the display-mode colour and the overview list's look, over the layout settings. Every
// change goes into the settings at once and Changed runs, so the main window shows it while the
// dialog is open. "Ok" checks the ratio and writes the settings store; "Cancel" puts the
// settings (and the two process-wide spacing switches) back as they were when it was shown and
// writes nothing. The five "Disabled windows" boxes belong to the main window's command, which
// fills and reads them.
//
// The settings, store and prompts are the caller's and outlive the dialog. GUI thread only.
#pragma once

#include <app/layout/layoutsettings.h>

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QFrame;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Editing::Widgets {
class TSubtitleControl;
}

namespace Mq::App::Widgets {

inline const QString RatioErrorMessage =
    QStringLiteral("Error in \"Video window ratio\" the format should be width:height (ie. "
                   "1.33:1), resetting to 4:3 mode.");

class TLayoutForm final : public QDialog
{
    Q_OBJECT

public:
    TLayoutForm(LayoutSettings &settings, Core::TRegistryManager &store,
                Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    // Picks a colour starting at the given one; invalid when cancelled. Default: QColorDialog; a
    // test may give its own.
    std::function<QColor(const QColor &)> ChooseColor;

    // The controls show the settings; remembered for Cancel.
    void FormActivate();

    QCheckBox *DisableUpper, *DisableLower, *DisableOverview, *DisableNotesWindow, *DisableTimeBar;
    QToolButton *Panel[3];
    QCheckBox *ClassicScreenCB;
    QComboBox *VideoWindowScaleCombo;
    QFontComboBox *FontComboBox;
    QFontComboBox *TeletextFontComboBox;
    QSpinBox *GutterSizeSpinEdit, *LineSpacingSpinEdit, *VerticalOffsetSpinEdit,
        *OverViewFontSizeSpin;
    QCheckBox *cbItalicSpacing, *cbColorTagSpacing;
    QCheckBox *OverviewCenterFocusedSubtitle, *OverviewShowSubtitleAlignment;
    QFrame *ColorPanel;
    // The five overview colours, in the order of their settings.
    QToolButton *OverviewColor[5];
    QTabWidget *PageControl1;
    Editing::Widgets::TSubtitleControl *SubtitleControl1;

    void btnOkClick();
    void BitBtn1Click(); // "Choose color"
    void btnResetColorClick();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

signals:
    // After every change of a setting (and after Cancel put them back).
    void settingsChanged();

private:
    void ImageClick(int variant);
    void ClassicScreenCBClick();
    void showVariant();
    void paintSwatches();
    void updateSample();
    void changed();
    QToolButton *colorButton(int32_t LayoutSettings::*field);

    LayoutSettings &m_settings;
    Core::TRegistryManager &m_store;
    Platform::Prompts::Prompts &m_prompts;
    LayoutSettings m_shown;
    QString m_fontShown; // the stored name, kept unless the subtitler picks another font
    bool m_filling = false;
};

// A picture of a layout variant: video, editor and list as rectangles (3: the classic look).
QPixmap PaintLayoutVariant(int variant, const QSize &size);

} // namespace Mq::App::Widgets
