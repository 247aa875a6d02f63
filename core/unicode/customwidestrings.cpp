// SPDX-License-Identifier: GPL-3.0-or-later
#include "customwidestrings.h"

#include <platform/codepage/codepage.h>

#include <QtEndian>

namespace Mq::Core {

// Every line is followed by LineBreak, the last one too; an empty list gives an empty string.
QString TCustomWideStrings::Text() const
{
    QString text;
    for (const QString &line : Lines)
        text += line + LineBreak;
    return text;
}

bool TCustomWideStrings::SaveToStream(QIODevice &stream, bool withBOM)
{
    const QString text = Text();
    QByteArray bytes;
    switch (Format) {
    case Utf16LE:
    case Utf16BE: {
        const bool little = Format == Utf16LE;
        if (withBOM)
            bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        const qsizetype start = bytes.size();
        bytes.resize(start + text.size() * 2);
        // Each UTF-16 code unit is written as two bytes in the chosen order after the optional
        // mark, so surrogate pairs pass through as their two units.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            if (little)
                qToLittleEndian(unit, bytes.data() + start + i * 2);
            else
                qToBigEndian(unit, bytes.data() + start + i * 2);
        }
        break;
    }
    case Utf8:
        bytes = withBOM ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        bytes += text.toUtf8();
        break;
    case EightBit: {
        // The scan for characters at or above U+0100 runs only when asking is enabled and a
        // callback is set; a refusal returns before anything is written.
        if (AskBeforeLosingCharacters && OnConfirmConversion) {
            const bool wide = std::any_of(text.cbegin(), text.cend(),
                                          [](QChar c) { return c.unicode() >= 0x100; });
            if (wide && !OnConfirmConversion())
                return false;
        }
        const Platform::CodePage::CodePage *page = Platform::CodePage::codePage(CodePage);
        // When codePage returns null, the text is encoded with the system ANSI page.
        bytes = (page ? *page : Platform::CodePage::systemAnsi()).fromUnicode(text);
        break;
    }
    }
    // A short write returns false and leaves the list not marked as saved.
    if (stream.write(bytes) != bytes.size())
        return false;
    m_saved = true;
    return true;
}

} // namespace Mq::Core
