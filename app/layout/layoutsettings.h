// SPDX-License-Identifier: GPL-3.0-or-later
// The layout settings: the layout variant, video ratio, editor font and spacing, display-mode
// colour and the overview list's look. The layout dialog edits them; the main window and the
// overview list read them. Colours are stored as the integers the settings have always held
// (negative values name system colours).
//
// A plain value type. Thread: whoever owns it (the main thread in the editor).
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

namespace Mq::Core {
class TRegistryManager;
}

namespace Mq::App {

// System colours as the settings store them.
constexpr int32_t ColorBtnFace = -16777201;
constexpr int32_t ColorBtnText = -16777198;
constexpr int32_t ColorWindow = -16777211;

// A colour as the settings store it: 0x00BBGGRR, or a negative system colour (window white,
// button text black, button face light grey).
QColor SettingsColor(int32_t value);

inline const QString RatioNone = QStringLiteral("None");
inline const QString RatioSameAsVideo = QStringLiteral("Same as video source");

struct LayoutSettings
{
    QString Font = QStringLiteral("Arial"); // taken from the store's FontName on load
    QString TeletextFont = QStringLiteral("Marrowquill Typewriter");
    int32_t ViewPortLayout = 1; // 0, 1, 2: the three pictures; 3: the classic look
    int32_t DisplayModeColor = ColorBtnFace;
    int32_t GutterSize = 4;
    int32_t LineSpacing = 2;
    int32_t VerticalOffset = 99;
    bool ItalicSpacing = true;
    bool ColorTagSpacing = true;
    QString VideoWindowScaling = QStringLiteral("16:9");
    int32_t OverViewFontSize = 12;
    int32_t OverViewFontColorNoCues = ColorBtnText;
    int32_t OverViewBackgroundColorNoCues = 12632256; // silver
    int32_t OverViewBackgroundColorNotes = 8421504;   // grey
    int32_t OverViewBackgroundColor = ColorWindow;
    int32_t OverViewBackgroundColorTeletext = 15780518; // sky blue
    bool OverviewCenterFocusedSubtitle = true;
    bool OverviewShowSubtitleAlignment = true;
};

// Reads every setting with read-or-create (the first run writes the defaults); the font comes
// from the store's FontName.
void LoadLayoutSettings(LayoutSettings &settings, Core::TRegistryManager &store);
// Writes every setting; the store's FontName takes the font too.
void SaveLayoutSettings(const LayoutSettings &settings, Core::TRegistryManager &store);

// The ratio text as width and height: "None" and "Same as video source" give -1 and -1; other
// text is split at its first ":" and both sides read with "." as decimal separator (blanks
// around them allowed). False when either side is not a number, or not a finite number above 0.
bool GetVideoRatio(const QString &text, double &width, double &height);

} // namespace Mq::App
