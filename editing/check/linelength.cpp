// SPDX-License-Identifier: GPL-3.0-or-later
#include "linelength.h"

#include <platform/codepage/codepage.h>

#include <array>

namespace Mq::Editing::Check {

namespace {

constexpr int FirstCode = 32;
constexpr int LastCode = 165;

// Units per character at output size, from code 32; the codes above 127 are those of the OEM page.
constexpr std::array<int16_t, LastCode - FirstCode + 1> Widths = {
    130, 150, 196, 261, 261, 306, 281, 130, 130, 130, 172, 235, 130, 235, 130, 150, // 32
    261, 261, 261, 261, 261, 261, 261, 261, 261, 261, 130, 130, 130, 235, 130, 196, // 48
    0,   306, 235, 306, 306, 235, 213, 306, 320, 130, 196, 281, 235, 352, 306, 352, // 64
    235, 352, 261, 235, 281, 281, 281, 352, 306, 281, 261, 0,   0,   0,   235, 235, // 80
    130, 235, 235, 213, 235, 235, 130, 235, 235, 130, 130, 213, 130, 320, 235, 235, // 96
    235, 235, 150, 196, 130, 235, 213, 320, 235, 235, 213, 0,   0,   0,   235, 0,   // 112
    306, 235, 235, 235, 235, 235, 235, 213, 235, 235, 235, 130, 130, 130, 306, 306, // 128
    235, 352, 352, 235, 235, 235, 235, 235, 235, 352, 281, 235, 235, 352, 0,   0,   // 144
    235, 130, 235, 235, 235, 306,                                                   // 160
};

// Bytes outside the table weigh as much as the widest glyphs together would suggest: too much.
constexpr int UnknownByteWidth = 200;

bool breaksAtCharCount(const CheckSettings &s)
{
    return s.BreakLineAtMaxValueButton || s.Method == LineBreakMethod::AtMaxValue;
}

// The OEM byte of the character at i (a surrogate pair is one character and moves i past its
// second half); characters the page lacks become its default character.
uint8_t oemByte(const Platform::CodePage::CodePage &oem, const QString &line, qsizetype &i)
{
    const char16_t c = line[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
        ++i;
        return uint8_t(Platform::CodePage::CodePage::DefaultChar);
    }
    // Most text is ASCII, which the OEM pages keep in place: no search needed.
    if (c < 0x80 && oem.toUnicode(uint8_t(c)) == c)
        return uint8_t(c);
    return oem.fromUnicode(c).value_or(uint8_t(Platform::CodePage::CodePage::DefaultChar));
}

QString withoutItalicMarkers(const QString &line)
{
    QString out = line;
    out.remove(QLatin1Char('<'));
    out.remove(QLatin1Char('>'));
    return out;
}

} // namespace

int CharacterWidth(int code)
{
    return code >= FirstCode && code <= LastCode ? Widths[size_t(code - FirstCode)] : 0;
}

double WidthLimit(const CheckSettings &settings)
{
    return settings.LineBreakFineTuneEdit / 100.0 * 7490.0;
}

bool LineFits(const QString &line, bool teletext, bool forceWidthTable,
              const CheckSettings &settings, const ReferenceMeasure &reference)
{
    if (line.isEmpty())
        return true;
    const Platform::CodePage::CodePage &oem = Platform::CodePage::systemOem();
    qsizetype kept = 0;
    double sum = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uint8_t byte = oemByte(oem, line, i);
        if (!settings.CountItalicCharsInLinebreak && (byte == '<' || byte == '>'))
            continue;
        ++kept;
        sum += byte < FirstCode || byte > LastCode ? UnknownByteWidth : CharacterWidth(byte);
    }
    const qsizetype length = settings.CountItalicCharsInLinebreak ? line.size() : kept;
    if ((breaksAtCharCount(settings) || teletext) && length > settings.MaxCharPrLine)
        return false;
    if (settings.Method == LineBreakMethod::As2020 && (forceWidthTable || !settings.cbSafeArea) &&
        sum >= WidthLimit(settings))
        return false;
    if (settings.Method == LineBreakMethod::AtBestFit && reference) {
        const QString measured =
            settings.CountItalicCharsInLinebreak ? line : withoutItalicMarkers(line);
        const int percent = settings.cbSafeArea ? 105 : settings.LineBreakFineTuneBestFitEdit;
        if (reference(measured, percent) != 0)
            return false;
    }
    return true;
}

int CharactersOverLimit(const QString &line, bool teletext, const CheckSettings &settings,
                        const ReferenceMeasure &reference)
{
    if (breaksAtCharCount(settings) || teletext || line.isEmpty())
        return 0;
    if (settings.Method == LineBreakMethod::AtBestFit && reference)
        return reference(line, settings.LineBreakFineTuneBestFitEdit);
    // Weighed after the trip to the OEM page and back: a character the page has comes back as
    // itself, any other as the default character.
    const Platform::CodePage::CodePage &oem = Platform::CodePage::systemOem();
    const double limit = WidthLimit(settings);
    double sum = 0;
    int over = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uint8_t byte = oemByte(oem, line, i);
        sum += CharacterWidth(oem.toUnicode(byte));
        if (sum > limit)
            ++over;
    }
    return over;
}

} // namespace Mq::Editing::Check
