// SPDX-License-Identifier: GPL-3.0-or-later
// The text layer under the line-based formats (plain text, Spruce STL): decoding a file's bytes
// with byte-order-mark detection, splitting into lines, and encoding lines for writing in ANSI,
// UTF-8 or UTF-16. Pure functions; any thread.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Mq::Formats::Text {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

inline const QString AnsiLossWarning = QStringLiteral(
    "Some characters cannot be saved in the ANSI code page and were replaced by '?'.");

// Files larger than this are refused by the text readers.
constexpr qint64 MaxTextFileSize = 64 * 1024 * 1024;

// A byte-order mark selects UTF-8, UTF-16LE or UTF-16BE. Without one, text that is valid UTF-8 and
// holds at least one multi-byte sequence is UTF-8; anything else is the system ANSI code page.
QString DecodeText(QByteArrayView bytes, TextEncoding *found = nullptr);

// Whether decoded text is binary data rather than text: it holds a NUL character, or control
// characters other than tab, the line and page breaks and the old end-of-file mark (0x1A) are
// more than one in twenty of its characters.
bool LooksBinary(QStringView text);

// Lines end at CR LF, LF or CR, and at U+2028 when unicodeSeparator is set. A line break at the
// very end adds no empty last line.
QStringList SplitLines(const QString &text, bool unicodeSeparator);

// The text in the encoding, with a byte-order mark for the Unicode encodings when withBom is set.
// ANSI text goes through the system ANSI code page; characters it lacks become '?' and clear
// *lossless when given.
QByteArray EncodeText(const QString &text, TextEncoding encoding, bool withBom,
                      bool *lossless = nullptr);

// Whether the system ANSI code page holds every character of text.
bool AnsiCanEncode(const QString &text);

} // namespace Mq::Formats::Text
