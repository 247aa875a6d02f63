// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutform.h"

#include <core/settings/registrymanager.h>
#include <editing/widgets/subtitlecontrol.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace Mq::App::Widgets {

namespace {

// Packs a colour into the settings' 0x00BBGGRR form and drops the alpha. QColor(0x12, 0x34, 0x56)
// gives 0x563412, which SettingsColor turns back into the same colour.
int32_t settingsValue(const QColor &c)
{
    return int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Makes a 28 x 14 icon filled with the colour and outlined with the painter's default pen. Drawing
// the outline at 27 x 13 keeps the right and bottom edges inside the pixmap.
QIcon swatch(const QColor &color)
{
    QPixmap p(28, 14);
    p.fill(color);
    QPainter(&p).drawRect(0, 0, 27, 13);
    return QIcon(p);
}

// The colour button's palette: four rows of five.
const QRgb Palette[20] = {0x000000, 0x808080, 0xc0c0c0, 0xffffff, 0xf0f0f0, 0x800000, 0xff0000,
                          0x808000, 0xffff00, 0xfffbf0, 0x008000, 0x00ff00, 0x008080, 0x00ffff,
                          0xa6caf0, 0x000080, 0x0000ff, 0x800080, 0xff00ff, 0xc0dcc0};

} // namespace

// Draws a small picture of a layout variant for the picture buttons; it reads no settings. The
// list column takes a third of the width. At 96 x 64, listW is 32, the variant-0 video box is {2,
// 2, 58, 38} and the list starts at x 62.
QPixmap PaintLayoutVariant(int variant, const QSize &size)
{
    QPixmap pix(size);
    pix.fill(QColor(0xd8, 0xd8, 0xd8));
    QPainter p(&pix);
    const int w = size.width(), h = size.height();
    const QColor video(0x20, 0x20, 0x20), editor(0x3b, 0x6e, 0xb4), list(0xf4, 0xf4, 0xf4);
    auto box = [&p](const QRect &r, const QColor &c) {
        p.fillRect(r, c);
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    const int listW = w / 3;
    switch (variant) {
    case 0: // video on top, editor below it, list at the side
        box({2, 2, w - listW - 6, h * 2 / 3 - 4}, video);
        box({2, h * 2 / 3, w - listW - 6, h / 3 - 2}, editor);
        break;
    case 1: // the editor over the lower part of the video
        box({2, 2, w - listW - 6, h - 4}, video);
        box({6, h * 2 / 3, w - listW - 14, h / 4}, editor);
        break;
    case 2: // editor on top, video below
        box({2, 2, w - listW - 6, h / 3 - 2}, editor);
        box({2, h / 3 + 2, w - listW - 6, h * 2 / 3 - 4}, video);
        break;
    // Any variant other than 0, 1 or 2 draws this and returns early, so the classic picture gets
    // no side list.
    default: // the classic look: a full-width editor band under a small video
        box({w / 4, 2, w / 2, h / 2}, video);
        box({2, h / 2 + 4, w - 4, h / 2 - 6}, editor);
        return pix;
    }
    box({w - listW - 2, 2, listW, h - 4}, list);
    // Grey strokes every 6 pixels stand for the list's rows. At a height of 64 they run from y 8
    // to y 56.
    for (int y = 8; y < h - 6; y += 6)
        p.fillRect(QRect(w - listW + 2, y, listW - 10, 2), QColor(0xa0, 0xa0, 0xa0));
    return pix;
}

// The dialog builds three tabs and connects each control so that an edit writes straight into
// m_settings. m_settings is the caller's object, so changes show live. FormActivate then fills the
// controls and takes the snapshot that reject restores.
TLayoutForm::TLayoutForm(LayoutSettings &settings, Core::TRegistryManager &store,
                         Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_store(store), m_prompts(prompts)
{
    setObjectName(QStringLiteral("LayoutForm"));
    setWindowTitle(QStringLiteral("Layout"));
    Platform::Help::setTopic(this, Platform::Help::TopicLayout);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Window placement.
    auto *placement = new QWidget;
    placement->setObjectName(QStringLiteral("TabSheet1"));
    auto *viewPort = new QGroupBox(QStringLiteral("Program layout"));
    auto *pictures = new QHBoxLayout;
    // Only three picture buttons exist, for variants 0 to 2. Variant 3 is chosen with the classic
    // check box.
    for (int i = 0; i < 3; ++i) {
        Panel[i] = new QToolButton;
        Panel[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        Panel[i]->setCheckable(true);
        Panel[i]->setAutoRaise(true);
        Panel[i]->setIconSize(QSize(96, 64));
        Panel[i]->setIcon(QIcon(PaintLayoutVariant(i, QSize(96, 64))));
        // Capturing i by value gives each button its own variant index. Capturing by reference
        // would leave every button with the loop's final value.
        connect(Panel[i], &QToolButton::clicked, this, [this, i] { ImageClick(i); });
        pictures->addWidget(Panel[i]);
    }
    ClassicScreenCB = new QCheckBox(QStringLiteral("Classic \"Screen\" look"));
    ClassicScreenCB->setObjectName(QStringLiteral("ClassicScreenCB"));
    connect(ClassicScreenCB, &QCheckBox::clicked, this, [this] { ClassicScreenCBClick(); });
    auto *viewPortLayout = new QVBoxLayout(viewPort);
    viewPortLayout->addLayout(pictures);
    viewPortLayout->addWidget(ClassicScreenCB);

    auto *ratio = new QGroupBox(QStringLiteral("Video window ratio"));
    VideoWindowScaleCombo = new QComboBox;
    VideoWindowScaleCombo->setObjectName(QStringLiteral("VideoWindowScaleCombo"));
    VideoWindowScaleCombo->setEditable(true);
    VideoWindowScaleCombo->addItems({"4:3", "16:9", "None", "Same as video source", "1.33:1",
                                     "1.55:1", "1.66:1", "1.75:1 ", "1.77:1", "1.85:1 ", "2.35:1"});
    // The text is stored even when it cannot be parsed, but the layout is refreshed only for a
    // usable ratio. Unusable text is dealt with when Ok is pressed.
    connect(VideoWindowScaleCombo, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        m_settings.VideoWindowScaling = t;
        // The window follows only a ratio it can use; "Ok" tells about the others.
        double w = 0, h = 0;
        if (GetVideoRatio(t, w, h))
            changed();
    });
    (new QVBoxLayout(ratio))->addWidget(VideoWindowScaleCombo);

    auto *disabled = new QGroupBox(QStringLiteral("Disabled windows"));
    auto *disabledLayout = new QVBoxLayout(disabled);
    // Each pair holds the address of a member pointer, so the loop below can create the box and
    // store it in the matching member. The names array lines up with it by index.
    const std::pair<QCheckBox **, const char *> boxes[] = {{&DisableUpper, "Upper window"},
                                                           {&DisableLower, "Lower Window"},
                                                           {&DisableOverview, "Context window"},
                                                           {&DisableNotesWindow, "Notes window"},
                                                           {&DisableTimeBar, "Time bar"}};
    const char *names[] = {"DisableUpper", "DisableLower", "DisableOverview", "DisableNotesWindow",
                           "DisableTimeBar"};
    for (int i = 0; i < 5; ++i) {
        *boxes[i].first = new QCheckBox(QString::fromLatin1(boxes[i].second));
        (*boxes[i].first)->setObjectName(QString::fromLatin1(names[i]));
        disabledLayout->addWidget(*boxes[i].first);
    }
    auto *placementLayout = new QGridLayout(placement);
    placementLayout->addWidget(viewPort, 0, 0, 1, 2);
    placementLayout->addWidget(ratio, 1, 0);
    placementLayout->addWidget(disabled, 1, 1, 2, 1);
    placementLayout->setRowStretch(2, 1);
    PageControl1->addTab(placement, QStringLiteral("Window placement"));

    // Visual settings.
    auto *visual = new QWidget;
    visual->setObjectName(QStringLiteral("TabSheet2"));
    auto *colorGroup = new QGroupBox(QStringLiteral("Display mode background color"));
    ColorPanel = new QFrame;
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    ColorPanel->setFrameShape(QFrame::Panel);
    ColorPanel->setFrameShadow(QFrame::Sunken);
    ColorPanel->setMinimumSize(60, 24);
    ColorPanel->setAutoFillBackground(true);
    auto *choose = new QPushButton(QStringLiteral("Choose color"));
    choose->setObjectName(QStringLiteral("BitBtn1"));
    auto *reset = new QPushButton(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("btnResetColor"));
    connect(choose, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(reset, &QPushButton::clicked, this, [this] { btnResetColorClick(); });
    auto *colorRow = new QHBoxLayout(colorGroup);
    colorRow->addWidget(ColorPanel, 1);
    colorRow->addWidget(choose);
    colorRow->addWidget(reset);

    auto *text = new QGroupBox(QStringLiteral("Text properties"));
    auto *form = new QFormLayout(text);
    FontComboBox = new QFontComboBox;
    FontComboBox->setObjectName(QStringLiteral("FontComboBox"));
    TeletextFontComboBox = new QFontComboBox;
    TeletextFontComboBox->setObjectName(QStringLiteral("TeletextFontComboBox"));
    // The Teletext font combo and its label are disabled. FormActivate shows the stored font in
    // it, but nothing in this dialog writes that font back.
    TeletextFontComboBox->setEnabled(false);
    auto spin = [](const char *name, int low, int high) {
        auto *s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        return s;
    };
    // The spin boxes clamp to these ranges. A stored value outside a range is shown clamped but
    // left unchanged in the settings, because FormActivate fills the boxes with their signals
    // blocked.
    GutterSizeSpinEdit = spin("GutterSizeSpinEdit", 2, 20);
    LineSpacingSpinEdit = spin("LineSpacingSpinEdit", 0, 20);
    VerticalOffsetSpinEdit = spin("VerticalOffsetSpinEdit", 1, 101);
    VerticalOffsetSpinEdit->setSuffix(QStringLiteral(" %"));
    cbItalicSpacing =
        new QCheckBox(QStringLiteral("Insert spacing of italic characters in Display mode"));
    cbItalicSpacing->setObjectName(QStringLiteral("cbItalicSpacing"));
    cbColorTagSpacing =
        new QCheckBox(QStringLiteral("Insert spacing of color tags in display mode"));
    cbColorTagSpacing->setObjectName(QStringLiteral("cbColorTagSpacing"));
    form->addRow(QStringLiteral("Currently selected font:"), FontComboBox);
    auto *teletextLabel = new QLabel(QStringLiteral("Current Teletext font:"));
    teletextLabel->setEnabled(false);
    form->addRow(teletextLabel, TeletextFontComboBox);
    form->addRow(QStringLiteral("Gutter size in pixels on both sides:"), GutterSizeSpinEdit);
    form->addRow(QStringLiteral("Spacing between lines:"), LineSpacingSpinEdit);
    form->addRow(QStringLiteral("Subtitle vertical offset:"), VerticalOffsetSpinEdit);
    form->addRow(cbItalicSpacing);
    form->addRow(cbColorTagSpacing);

    auto *example = new QGroupBox(QStringLiteral("A two line example"));
    // The read-only sample holds a fixed two-line text with an italic tag, so updateSample can
    // show the effect of the font, gutter, spacing and offset settings.
    SubtitleControl1 = new Editing::Widgets::TSubtitleControl;
    SubtitleControl1->setObjectName(QStringLiteral("SubtitleControl1"));
    SubtitleControl1->SetMaxLineCount(2);
    SubtitleControl1->SetOptions(Editing::Control::eoReadOnly | Editing::Control::eoItalic |
                                 Editing::Control::eoTags | Editing::Control::eoPaint);
    SubtitleControl1->SetColor(Qt::black);
    SubtitleControl1->SetFontColor(Qt::white);
    SubtitleControl1->setMinimumHeight(90);
    SubtitleControl1->Model().SetLines(
        QStringLiteral("A sample text\n<This is Italic>This is normal text"));
    (new QVBoxLayout(example))->addWidget(SubtitleControl1);
    auto *visualLayout = new QVBoxLayout(visual);
    visualLayout->addWidget(colorGroup);
    visualLayout->addWidget(text);
    visualLayout->addWidget(example, 1);
    PageControl1->addTab(visual, QStringLiteral("Visual settings"));

    // Context window.
    auto *overview = new QWidget;
    overview->setObjectName(QStringLiteral("OverviewWindowTab"));
    auto *colors = new QGroupBox(QStringLiteral("Color settings"));
    auto *colorForm = new QFormLayout(colors);
    // The member pointers bind each colour button to its field. Their order must match the values
    // array in paintSwatches, which paints OverviewColor[i] from the same index.
    const std::pair<int32_t LayoutSettings::*, const char *> colorFields[5] = {
        {&LayoutSettings::OverViewFontColorNoCues, "Font color for text without cues:"},
        {&LayoutSettings::OverViewBackgroundColorNoCues, "Background color for text without cues:"},
        {&LayoutSettings::OverViewBackgroundColorNotes, "Background color for text with notes:"},
        {&LayoutSettings::OverViewBackgroundColor, "Background color:"},
        {&LayoutSettings::OverViewBackgroundColorTeletext, "Background color for Teletext:"}};
    const char *colorNames[5] = {"OverViewFontColorNoCues", "OverViewBackgroundColorNoCues",
                                 "OverViewBackgroundColorNotes", "OverViewBackgroundColor",
                                 "OverViewBackgroundColorTeletext"};
    for (int i = 0; i < 5; ++i) {
        OverviewColor[i] = colorButton(colorFields[i].first);
        OverviewColor[i]->setObjectName(QString::fromLatin1(colorNames[i]));
        colorForm->addRow(QString::fromLatin1(colorFields[i].second), OverviewColor[i]);
    }
    auto *look = new QGroupBox(QStringLiteral("Visual configuration"));
    auto *lookForm = new QFormLayout(look);
    OverViewFontSizeSpin = spin("OverViewFontSizeSpin", 6, 32);
    OverviewCenterFocusedSubtitle =
        new QCheckBox(QStringLiteral("Center focused subtitle when scrolling"));
    OverviewCenterFocusedSubtitle->setObjectName(QStringLiteral("OverviewCenterFocusedSubtitle"));
    OverviewShowSubtitleAlignment = new QCheckBox(QStringLiteral("Show alignment of subtitles"));
    OverviewShowSubtitleAlignment->setObjectName(QStringLiteral("OverviewShowSubtitleAlignment"));
    lookForm->addRow(QStringLiteral("Font size:"), OverViewFontSizeSpin);
    lookForm->addRow(OverviewCenterFocusedSubtitle);
    lookForm->addRow(OverviewShowSubtitleAlignment);
    auto *overviewLayout = new QVBoxLayout(overview);
    overviewLayout->addWidget(colors);
    overviewLayout->addWidget(look);
    overviewLayout->addStretch();
    PageControl1->addTab(overview, QStringLiteral("Context window"));

    auto *buttons = new QDialogButtonBox;
    // Ok runs btnOkClick rather than a plain accept, so the ratio is checked and the settings are
    // saved. Cancel connects through &QDialog::reject, and because reject is virtual this reaches
    // the override below.
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *all = new QVBoxLayout(this);
    all->addWidget(PageControl1);
    all->addWidget(buttons);

    // Each control writes its setting at once.
    connect(FontComboBox, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        // Filling also blocks this combo's signals. The flag guards any change that slips through
        // while the controls are being filled.
        if (m_filling)
            return;
        m_settings.Font = f.family();
        changed();
    });
    const std::pair<QSpinBox *, int32_t LayoutSettings::*> spins[] = {
        {GutterSizeSpinEdit, &LayoutSettings::GutterSize},
        {LineSpacingSpinEdit, &LayoutSettings::LineSpacing},
        {VerticalOffsetSpinEdit, &LayoutSettings::VerticalOffset},
        {OverViewFontSizeSpin, &LayoutSettings::OverViewFontSize}};
    for (const auto &[box, field] : spins) {
        // A structured binding cannot be captured directly before C++20, so the member pointer is
        // copied with an init-capture.
        connect(box, &QSpinBox::valueChanged, this, [this, field = field](int v) {
            m_settings.*field = v;
            changed();
        });
    }
    const std::pair<QCheckBox *, bool LayoutSettings::*> checks[] = {
        {cbItalicSpacing, &LayoutSettings::ItalicSpacing},
        {cbColorTagSpacing, &LayoutSettings::ColorTagSpacing},
        {OverviewCenterFocusedSubtitle, &LayoutSettings::OverviewCenterFocusedSubtitle},
        {OverviewShowSubtitleAlignment, &LayoutSettings::OverviewShowSubtitleAlignment}};
    for (const auto &[box, field] : checks) {
        // Set from the box, never toggled, so the switch and the box cannot drift apart.
        connect(box, &QCheckBox::toggled, this, [this, field = field](bool on) {
            m_settings.*field = on;
            changed();
        });
    }
    // Every colour choice goes through ChooseColor. A cancelled dialog returns an invalid QColor,
    // which the callers treat as "keep the current colour".
    ChooseColor = [this](const QColor &start) {
        return QColorDialog::getColor(start, this, QStringLiteral("Choose color"));
    };
    // FormActivate is called last because it touches every control built above.
    FormActivate();
}

// Builds a button whose drop-down menu holds a grid of the 20 palette swatches plus an "Other"
// button, wrapped in a QWidgetAction. Cell i sits at row i / 5 and column i % 5, so cell 7 lands
// at row 1, column 2. "Other" fills row 4 across all five columns. The button's own icon is set by
// paintSwatches.
QToolButton *TLayoutForm::colorButton(int32_t LayoutSettings::*field)
{
    auto *button = new QToolButton;
    button->setPopupMode(QToolButton::InstantPopup);
    button->setIconSize(QSize(28, 14));
    auto *menu = new QMenu(button);
    auto *grid = new QWidget(menu);
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(2);
    for (int i = 0; i < 20; ++i) {
        auto *cell = new QToolButton(grid);
        const QColor c = QColor::fromRgb(Palette[i]);
        cell->setIcon(swatch(c));
        cell->setIconSize(QSize(20, 14));
        cell->setAutoRaise(true);
        // A swatch writes its colour into the bound field, closes the menu, and through changed
        // repaints the button icons and the sample.
        connect(cell, &QToolButton::clicked, this, [this, field, c, menu] {
            m_settings.*field = settingsValue(c);
            menu->close();
            changed();
        });
        layout->addWidget(cell, i / 5, i % 5);
    }
    auto *other = new QPushButton(QStringLiteral("&Other"), grid);
    connect(other, &QPushButton::clicked, this, [this, field, menu] {
        // The menu is closed before the modal dialog opens. The dialog starts at the field's
        // current colour.
        menu->close();
        const QColor c = ChooseColor(SettingsColor(m_settings.*field));
        if (c.isValid()) {
            m_settings.*field = settingsValue(c);
            changed();
        }
    });
    layout->addWidget(other, 4, 0, 1, 5);
    auto *holder = new QWidgetAction(menu);
    holder->setDefaultWidget(grid);
    menu->addAction(holder);
    button->setMenu(menu);
    return button;
}

// The snapshot is taken before the controls are filled, so reject restores the values the dialog
// had when it was opened. During filling, the flag and the blockers keep the setters from writing
// back into the settings or emitting settingsChanged. Afterwards the picture buttons, swatches and
// sample are repainted directly. This runs from the constructor and again from reject.
void TLayoutForm::FormActivate()
{
    m_shown = m_settings;
    m_fontShown = m_settings.Font;
    m_filling = true;
    {
        const QSignalBlocker b1(VideoWindowScaleCombo), b2(GutterSizeSpinEdit),
            b3(LineSpacingSpinEdit), b4(VerticalOffsetSpinEdit), b5(OverViewFontSizeSpin),
            b6(cbItalicSpacing), b7(cbColorTagSpacing), b8(OverviewCenterFocusedSubtitle),
            b9(OverviewShowSubtitleAlignment), b10(FontComboBox);
        // setEditText shows the stored text even when it is not one of the listed items.
        VideoWindowScaleCombo->setEditText(m_settings.VideoWindowScaling);
        // A stored name that is not installed stays the setting until another font is picked.
        FontComboBox->setCurrentFont(QFont(m_settings.Font));
        TeletextFontComboBox->setCurrentFont(QFont(m_settings.TeletextFont));
        GutterSizeSpinEdit->setValue(m_settings.GutterSize);
        LineSpacingSpinEdit->setValue(m_settings.LineSpacing);
        VerticalOffsetSpinEdit->setValue(m_settings.VerticalOffset);
        OverViewFontSizeSpin->setValue(m_settings.OverViewFontSize);
        cbItalicSpacing->setChecked(m_settings.ItalicSpacing);
        cbColorTagSpacing->setChecked(m_settings.ColorTagSpacing);
        OverviewCenterFocusedSubtitle->setChecked(m_settings.OverviewCenterFocusedSubtitle);
        OverviewShowSubtitleAlignment->setChecked(m_settings.OverviewShowSubtitleAlignment);
    }
    m_filling = false;
    showVariant();
    paintSwatches();
    updateSample();
}

void TLayoutForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The sample is refreshed each time the dialog is shown, after the base class has handled the
    // event.
    updateSample();
}

// Presses exactly the picture button whose index equals the variant. Variant 3 presses none and
// ticks the classic box; a value outside 0..3 presses none and leaves the box clear.
void TLayoutForm::showVariant()
{
    const int v = m_settings.ViewPortLayout;
    for (int i = 0; i < 3; ++i)
        Panel[i]->setChecked(i == v);
    const QSignalBlocker block(ClassicScreenCB);
    ClassicScreenCB->setChecked(v == 3);
}

// Clicking an already pressed picture unchecks it, since the buttons are checkable. showVariant
// presses it again, so one picture always stays pressed.
void TLayoutForm::ImageClick(int variant)
{
    m_settings.ViewPortLayout = variant;
    showVariant();
    changed();
}

// Clicking the ticked box clears it, but this handler sets variant 3 and showVariant ticks it
// again. Leaving the classic look therefore means picking a picture.
void TLayoutForm::ClassicScreenCBClick()
{
    m_settings.ViewPortLayout = 3;
    showVariant();
    changed();
}

// The dialog starts from the current display-mode colour. Cancelling returns an invalid colour and
// changes nothing.
void TLayoutForm::BitBtn1Click()
{
    const QColor c = ChooseColor(SettingsColor(m_settings.DisplayModeColor));
    if (!c.isValid())
        return;
    m_settings.DisplayModeColor = settingsValue(c);
    changed();
}

void TLayoutForm::btnResetColorClick()
{
    // SettingsColor turns ColorBtnFace into light grey 0xF0F0F0, which is the colour the panel
    // then shows.
    m_settings.DisplayModeColor = ColorBtnFace;
    changed();
}

// Sets the colour panel's background and the five overview button icons from the settings. changed
// calls this after each edit, so the controls always show the stored values.
void TLayoutForm::paintSwatches()
{
    QPalette pal = ColorPanel->palette();
    pal.setColor(QPalette::Window, SettingsColor(m_settings.DisplayModeColor));
    ColorPanel->setPalette(pal);
    const int32_t values[5] = {
        m_settings.OverViewFontColorNoCues, m_settings.OverViewBackgroundColorNoCues,
        m_settings.OverViewBackgroundColorNotes, m_settings.OverViewBackgroundColor,
        m_settings.OverViewBackgroundColorTeletext};
    for (int i = 0; i < 5; ++i)
        OverviewColor[i]->setIcon(swatch(SettingsColor(values[i])));
}

// Applies the font (made bold), gutter, italic-spacing flag, vertical offset and line spacing to
// the sample. Other option flags are kept, because the options start from the model's current set.
void TLayoutForm::updateSample()
{
    QFont font(m_settings.Font);
    font.setBold(true);
    SubtitleControl1->SetTextFont(font);
    SubtitleControl1->Model().SetGutterSize(m_settings.GutterSize);
    Editing::Control::TSubtitleEditOptions options = SubtitleControl1->Model().Options();
    options.setFlag(Editing::Control::eoItalicSpacing, m_settings.ItalicSpacing);
    SubtitleControl1->SetOptions(options);
    SubtitleControl1->SetOffsetYPercentage(m_settings.VerticalOffset);
    SubtitleControl1->SetLineSpacing(m_settings.LineSpacing);
    SubtitleControl1->update();
}

// Every edit ends here. While FormActivate is filling, nothing happens. Otherwise the swatches and
// sample are repainted and settingsChanged is emitted, so listeners can follow the edit before Ok.
void TLayoutForm::changed()
{
    if (m_filling)
        return;
    paintSwatches();
    updateSample();
    emit settingsChanged();
}

void TLayoutForm::btnOkClick()
{
    double w = 0, h = 0;
    // When the ratio is unusable, an error message is shown. Then the combo (with its signals
    // blocked, so its handler does not run) and the setting are both set to "4:3", listeners are
    // told, and the dialog is accepted and returns at once.
    if (!GetVideoRatio(m_settings.VideoWindowScaling, w, h)) {
        m_prompts.message(Platform::Prompts::Kind::Error, RatioErrorMessage,
                          Platform::Prompts::Button::Ok);
        {
            const QSignalBlocker block(VideoWindowScaleCombo);
            VideoWindowScaleCombo->setEditText(QStringLiteral("4:3"));
        }
        m_settings.VideoWindowScaling = QStringLiteral("4:3");
        emit settingsChanged();
        accept();
        return;
    }
    // When the ratio is usable, every setting is written to the store before the dialog closes as
    // accepted.
    SaveLayoutSettings(m_settings, m_store);
    accept();
}

void TLayoutForm::reject()
{
    // Cancel and Escape come here. The snapshot from FormActivate replaces every edit, the
    // controls are refilled, and settingsChanged tells listeners to drop the live changes before
    // the dialog closes.
    m_settings = m_shown;
    FormActivate();
    emit settingsChanged();
    QDialog::reject();
}

} // namespace Mq::App::Widgets
