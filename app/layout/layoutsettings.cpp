// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutsettings.h"

#include <core/settings/registrymanager.h>

#include <QLocale>

#include <cmath>

namespace Mq::App {

// Each Update call reads its key and, when the key is missing, stores the field's current value
// and returns it. Loading into a freshly built LayoutSettings therefore writes the struct's
// defaults on the first run. Several keys differ from their field names (GutterSize is
// "GutterSizeSpinEdit", ItalicSpacing is "bSpacingCheckBox"), and they must stay identical to the
// keys SaveLayoutSettings writes.
void LoadLayoutSettings(LayoutSettings &s, Core::TRegistryManager &store)
{
    // The font is not read or created under a key here. It is whatever the store already holds in
    // FontName.
    s.Font = store.FontName;
    s.TeletextFont = store.Update(QStringLiteral("Teletext font"), s.TeletextFont);
    s.ViewPortLayout = store.UpdateInteger(QStringLiteral("ViewPortLayout"), s.ViewPortLayout);
    s.DisplayModeColor =
        store.UpdateInteger(QStringLiteral("DisplayModeColor"), s.DisplayModeColor);
    s.GutterSize = store.UpdateInteger(QStringLiteral("GutterSizeSpinEdit"), s.GutterSize);
    s.LineSpacing = store.UpdateInteger(QStringLiteral("LineSpacingSpinEdit"), s.LineSpacing);
    s.VerticalOffset = store.UpdateInteger(QStringLiteral("VerticalOffset"), s.VerticalOffset);
    s.ItalicSpacing = store.Updateboolean(QStringLiteral("bSpacingCheckBox"), s.ItalicSpacing);
    s.ColorTagSpacing = store.Updateboolean(QStringLiteral("ColorTagSpacing"), s.ColorTagSpacing);
    s.VideoWindowScaling =
        store.Update(QStringLiteral("VideoWindowScalingVariable"), s.VideoWindowScaling);
    s.OverViewFontSize =
        store.UpdateInteger(QStringLiteral("OverViewFontSize"), s.OverViewFontSize);
    s.OverViewFontColorNoCues =
        store.UpdateInteger(QStringLiteral("OverViewFontColorNoCues"), s.OverViewFontColorNoCues);
    s.OverViewBackgroundColorNoCues = store.UpdateInteger(
        QStringLiteral("OverViewBackgroundColorNoCues"), s.OverViewBackgroundColorNoCues);
    s.OverViewBackgroundColorNotes = store.UpdateInteger(
        QStringLiteral("OverViewBackgroundColorNotes"), s.OverViewBackgroundColorNotes);
    s.OverViewBackgroundColor =
        store.UpdateInteger(QStringLiteral("OverViewBackgroundColor"), s.OverViewBackgroundColor);
    s.OverViewBackgroundColorTeletext = store.UpdateInteger(
        QStringLiteral("OverViewBackgroundColorTeletext"), s.OverViewBackgroundColorTeletext);
    s.OverviewCenterFocusedSubtitle = store.Updateboolean(
        QStringLiteral("OverviewCenterFocusedSubtitle"), s.OverviewCenterFocusedSubtitle);
    s.OverviewShowSubtitleAlignment = store.Updateboolean(
        QStringLiteral("OverviewShowSubtitleAlignment"), s.OverviewShowSubtitleAlignment);
}

// Writes every key that LoadLayoutSettings reads, plus "Font", with the same key names.
void SaveLayoutSettings(const LayoutSettings &s, Core::TRegistryManager &store)
{
    store.Write(QStringLiteral("Font"), s.Font);
    // LoadLayoutSettings reads only FontName, so keeping FontName in step is what makes the next
    // load return the saved font.
    store.FontName = s.Font;
    store.Write(QStringLiteral("Teletext font"), s.TeletextFont);
    store.WriteInteger(QStringLiteral("ViewPortLayout"), s.ViewPortLayout);
    store.WriteInteger(QStringLiteral("DisplayModeColor"), s.DisplayModeColor);
    store.WriteInteger(QStringLiteral("GutterSizeSpinEdit"), s.GutterSize);
    store.WriteInteger(QStringLiteral("LineSpacingSpinEdit"), s.LineSpacing);
    store.WriteInteger(QStringLiteral("VerticalOffset"), s.VerticalOffset);
    store.Writeboolean(QStringLiteral("bSpacingCheckBox"), s.ItalicSpacing);
    store.Writeboolean(QStringLiteral("ColorTagSpacing"), s.ColorTagSpacing);
    store.Write(QStringLiteral("VideoWindowScalingVariable"), s.VideoWindowScaling);
    store.WriteInteger(QStringLiteral("OverViewFontSize"), s.OverViewFontSize);
    store.WriteInteger(QStringLiteral("OverViewFontColorNoCues"), s.OverViewFontColorNoCues);
    store.WriteInteger(QStringLiteral("OverViewBackgroundColorNoCues"),
                       s.OverViewBackgroundColorNoCues);
    store.WriteInteger(QStringLiteral("OverViewBackgroundColorNotes"),
                       s.OverViewBackgroundColorNotes);
    store.WriteInteger(QStringLiteral("OverViewBackgroundColor"), s.OverViewBackgroundColor);
    store.WriteInteger(QStringLiteral("OverViewBackgroundColorTeletext"),
                       s.OverViewBackgroundColorTeletext);
    store.Writeboolean(QStringLiteral("OverviewCenterFocusedSubtitle"),
                       s.OverviewCenterFocusedSubtitle);
    store.Writeboolean(QStringLiteral("OverviewShowSubtitleAlignment"),
                       s.OverviewShowSubtitleAlignment);
}

bool GetVideoRatio(const QString &text, double &width, double &height)
{
    // Both named choices count as valid and give -1 and -1. A caller has to check for the negative
    // values before dividing by the ratio.
    if (text == RatioNone || text == RatioSameAsVideo) {
        width = height = -1;
        return true;
    }
    // Only the first colon splits the text. "16:9:3" gives "16" and "9:3", and the right side then
    // fails to parse.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    // The C locale fixes "." as the decimal separator whatever the default locale is, so "2,35:1"
    // fails even when the default locale is German.
    const QLocale c = QLocale::c();
    bool okW = false, okH = false;
    const double w = c.toDouble(text.left(colon).trimmed(), &okW);
    const double h = c.toDouble(text.mid(colon + 1).trimmed(), &okH);
    // A ratio of zero, less or infinity cannot size a picture (the layout divides by it).
    if (!okW || !okH || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return false;
    // The outputs are written only on success. On false they keep whatever the caller put in them.
    width = w;
    height = h;
    return true;
}

QColor SettingsColor(int32_t value)
{
    // The three system-colour values are matched before the sign test, so each gets its own
    // colour. Any other negative value falls back to white.
    switch (value) {
    case ColorWindow:
        return Qt::white;
    case ColorBtnText:
        return Qt::black;
    case ColorBtnFace:
        return QColor(0xF0, 0xF0, 0xF0);
    default:
        break;
    }
    if (value < 0)
        return Qt::white;
    // Unpacks 0x00BBGGRR. For example, 0x0080FF gives red 0xFF, green 0x80 and blue 0x00. The top
    // byte is ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace Mq::App
