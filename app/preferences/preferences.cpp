// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences.h"

#include "languages.h"

#include <core/timecode.h>

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace Mq::App {

using namespace Core;

const char *const FrameRateItems[7] = {"23.976", "24", "25", "29.97", "30", "59.94", "60"};
const char *const STLEncodingItems[3] = {"Ansi", "Unicode (Used on Apple computers)", "UTF-8"};
const char *const STLDelimiterItems[2] = {"Carriagereturn and Linefeed (Default)",
                                          "Unicode Linefeed"};
const char *const STLElementDelimiterItems[3] = {"None", "Tabulator", "Space (non standard)"};

// Sixteen items, from 0x200 to 0x3E0 inclusive, written in upper-case hex after '$', so the
// default "$240" is the fourth.
QStringList TimeCardAddressItems()
{
    QStringList items;
    for (int address = 0x200; address <= 0x3E0; address += 0x20)
        items.append(QLatin1Char('$') + QString::number(address, 16).toUpper());
    return items;
}

bool ParseFrameRate(const QString &text, double &rate)
{
    // "25,5" must not read as 255 through the C locale's group separator.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    // Trimming allows surrounding spaces. NaN, infinity, zero and negative rates are refused, so a
    // later division by the rate never sees them.
    if (!ok || !std::isfinite(value) || value <= 0.0)
        return false;
    rate = value;
    return true;
}

QString FrameRateText(double rate)
{
    // The 'g' format drops trailing zeros: 25 gives "25", 29.97 gives "29.97" and 23.976 gives
    // "23.976". The C locale keeps '.' as the decimal point, so ParseFrameRate can read the text
    // back.
    return QLocale::c().toString(rate, 'g', 12);
}

QString MsToTimeCodeAt25(int32_t ms)
{
    // A negative value gives EmptyTimeCode and zero gives ZeroTimeCode, rather than being
    // formatted.
    if (ms < 0)
        return EmptyTimeCode;
    if (ms == 0)
        return ZeroTimeCode;
    const int32_t seconds = ms / 1000;
    // Hours are capped at 99 so the field stays two digits; minutes and seconds are taken modulo
    // their ranges.
    const int32_t hours = std::min(seconds / 3600, 99);
    const int32_t minutes = seconds % 3600 / 60;
    // The remainder under a second becomes frames at 40 ms each, rounded and capped at 25.
    // Example: 320 ms gives 8 frames, so the text is 00:00:00:08, and 1000 ms gives 00:00:01:00.
    int32_t frames = RoundToInt32((ms % 1000) / 40.0L);
    frames = std::min(frames, 25);
    auto two = [](int32_t v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds % 60) +
           QLatin1Char(':') + two(frames);
}

Preferences::Preferences(const QString &documentsFolder)
    : STLEncodingCombo(QLatin1String(STLEncodingItems[0])),
      STLDelimiterCombo(QLatin1String(STLDelimiterItems[0])),
      STLElementDelimiterCombo(QLatin1String(STLElementDelimiterItems[0])),
      m_documentsFolder(documentsFolder)
{
    // The language text starts as the system locale's localized name, so GetSelectedLocale finds
    // it in SupportedLanguages() unless the list lacks that locale.
    LanguageSetComboBox = UserDefaultLanguage().localizedName;
    AutoSaveDirectory = DefaultAutoSaveDirectory();
    SubtitleDirectory = DefaultSubtitleDirectory();
    VideoCacheDirectory = DefaultVideoDirectory();
    ImportVideoDirectory = DefaultVideoDirectory();
    // The dialog sets these as milliseconds at the rate of its "25" FPS text.
    AutoRecutFrames = ZeroTimeCode;
    // 160 ms is 4 frames and 320 ms below is 8 frames. The texts keep those frame counts at
    // whatever rate is set later.
    MinimumInterval = MsToTimeCodeAt25(4 * 40);
    IntervalUpperLimit = MsToTimeCodeAt25(1000);
    MinimumDuration = MsToTimeCodeAt25(1000);
    MaximumDuration = MsToTimeCodeAt25(7000);
    DefaultFirstOutCue = MsToTimeCodeAt25(8 * 40);
}

QString Preferences::DefaultAutoSaveDirectory() const
{
    return m_documentsFolder + QStringLiteral("/Marrowquill/Backup");
}

QString Preferences::DefaultSubtitleDirectory() const
{
    return m_documentsFolder + QStringLiteral("/Marrowquill/Subtitles/");
}

QString Preferences::DefaultVideoDirectory() const
{
    return m_documentsFolder + QStringLiteral("/Marrowquill/Videos/");
}

QChar Preferences::GetDashCharacter() const
{
    // Any value other than 1, including out-of-range ones, gives the hyphen.
    return DashCharSelector == 1 ? QChar(0x2013) : QLatin1Char('-');
}

int32_t Preferences::AutoRecutFramesMs() const
{
    // Each accessor converts its text at the process-wide frame rate at the time of the call, so
    // the same stored text yields a different millisecond value after the rate changes.
    return StringToMilisec(AutoRecutFrames);
}
int32_t Preferences::MinimumIntervalMs() const
{
    return StringToMilisec(MinimumInterval);
}
int32_t Preferences::IntervalUpperLimitMs() const
{
    return StringToMilisec(IntervalUpperLimit);
}
int32_t Preferences::MinimumDurationMs() const
{
    return StringToMilisec(MinimumDuration);
}
int32_t Preferences::MaximumDurationMs() const
{
    return StringToMilisec(MaximumDuration);
}
int32_t Preferences::DefaultFirstOutCueMs() const
{
    return StringToMilisec(DefaultFirstOutCue);
}

} // namespace Mq::App
