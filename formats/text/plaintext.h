// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's plain text layout (".txt"): optional cue lines (four tabs and a time code), lines
// justified by leading tabs, blocks ended by a line of two tabs. Written in the ANSI code page;
// read with byte-order-mark detection. The document is borrowed for the call; warnings, progress
// and the locked-file message go through the operation. Main thread (the document is not
// thread-safe).
#pragma once

#include <formats/common/formatoperation.h>

#include <QString>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Formats::Text {

inline const QString BlockSeparator = QStringLiteral("\t\t");
// Asked before a file whose contents are binary data is read as text (%1: the file); the answer
// No (also the answer when nobody can be asked) leaves it unread, with BinaryContentRefused.
inline const QString BinaryContentQuestion =
    QStringLiteral("The file \"%1\" looks like a binary file, not text: its contents may not be "
                   "subtitles. Read it as text all the same?");
inline const QString BinaryContentRefused =
    QStringLiteral("The file \"%1\" looks like a binary file, not text: it was not read.");

// False when the file cannot be written; an existing file then stays as it was.
bool SaveTextFile(const QString &fileName, bool withCues, const Core::TMemManager &document,
                  FormatOperation &op);
// False when the file is missing (no message) or cannot be opened (the operation is told why).
// Clears the document before reading. Binary contents are read only when the operation's
// question says so; refused, the document is left as it was.
bool LoadTextFile(const QString &fileName, Core::TMemManager &document, FormatOperation &op);

// The reading step on text already decoded; for tests and the fuzz target.
void ParseTextLines(const QStringList &lines, Core::TMemManager &document, FormatOperation &op);

} // namespace Mq::Formats::Text
