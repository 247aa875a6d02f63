// SPDX-License-Identifier: GPL-3.0-or-later
// A list of Unicode lines that saves itself as UTF-16LE, UTF-16BE or UTF-8 with an optional
// byte-order mark, or as 8-bit text in a single-byte code page.
// Thread: one thread at a time. The device passed to SaveToStream is not owned.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

namespace Mq::Core {

class TCustomWideStrings
{
public:
    enum SaveFormat { Utf16LE = 0, Utf16BE = 1, Utf8 = 2, EightBit = 3 };

    QStringList Lines;
    QString LineBreak = QStringLiteral("\r\n");
    SaveFormat Format = Utf16LE;
    // The code page of the list's language, used by the 8-bit format (the system ANSI page when 0).
    int CodePage = 0;
    // Whether saving as 8-bit text asks OnConfirmConversion first when characters would be lost.
    bool AskBeforeLosingCharacters = true;
    // Asked before characters at or above U+0100 are written as 8-bit text; false writes nothing.
    std::function<bool()> OnConfirmConversion;

    // Every line followed by the line break.
    QString Text() const;
    // Writes the text in Format (the mark only for the Unicode formats and only withBOM). False,
    // with nothing written and Saved unchanged, when the conversion was refused; false when the
    // device failed.
    bool SaveToStream(QIODevice &stream, bool withBOM);
    bool Saved() const { return m_saved; }

private:
    bool m_saved = false;
};

} // namespace Mq::Core
