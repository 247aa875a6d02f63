// SPDX-License-Identifier: GPL-3.0-or-later
// DVD Spruce subtitle scripts (".stl"): comment lines, "$" directives that set the display state of
// the subtitles after them, and one "in,out,text|text" line per subtitle with "^I" italics.
// The document is borrowed for the call; warnings, progress and the ANSI-loss question go through
// the operation. Main thread (the document is not thread-safe).
#pragma once

#include <formats/common/formatoperation.h>

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Formats::Stl {

// The writer's choices. Each holds the text of its list choice, as the settings store keeps it
// ("STLEncoding", "STLDelimiter", "STLElementDelimiter").
struct SpruceWriteSettings
{
    QString Encoding = QStringLiteral("Ansi");
    QString Delimiter = QStringLiteral("Carriagereturn and Linefeed (Default)");
    QString ElementDelimiter = QStringLiteral("None");
    // Shown in the fourth header line, after "// ".
    QString ProducerAddress;
};

// The directive state while a script is read. Only Italic, VertAlign and HorzAlign reach the
// document.
struct TSpruceSettings
{
    QString FontName = QStringLiteral("arial");
    int32_t FontSize = 37;
    QString VertAlign = QStringLiteral("bottom");
    QString HorzAlign = QStringLiteral("left");
    bool Underlined = false;
    bool Italic = false;
    bool Bold = false;
    int32_t XOffset = 10;
    int32_t YOffset = 10;
    int32_t TextContrast = 15;
    int32_t OutLine1Contrast = 15;
    int32_t OutLine2Contrast = 7;
    int32_t BackgroundContrast = 0;
    bool ForceDisplay = true;
    int32_t FadeIn = 0;
    int32_t FadeOut = 0;
    bool TapeOffset = false;
};

enum class SaveResult { Saved, Failed, Cancelled };

inline const QString ConfirmAnsiLoss =
    QStringLiteral("File contains characters that might not be saved correctly in ansi format, do "
                   "you want to save anyway?");

// Cancelled when the ANSI-loss question is answered No; Failed when the file cannot be written.
// Either way an existing file stays as it was.
SaveResult SaveSpruceSTLFile(const QString &fileName, const Core::TMemManager &document,
                             const SpruceWriteSettings &settings, FormatOperation &op);
// The file's lines as written (without the final encoding); for tests.
QStringList BuildSpruceLines(const Core::TMemManager &document, const SpruceWriteSettings &settings,
                             FormatOperation &op);

// False, with the reason in the warnings, when the file cannot be read or is no Spruce script
// (binary data, an EBU subtitle file, no line that starts with a time code). Clears the document
// before reading.
bool LoadSpruceSTLFile(const QString &fileName, Core::TMemManager &document, FormatOperation &op);
// The same on the file's bytes.
bool ReadSpruceSTL(QByteArrayView bytes, Core::TMemManager &document, FormatOperation &op);
// The reading step on lines already decoded; for tests and the fuzz target. False when lines that
// are no subtitle lines were found and no subtitle line was (the subtitles read stay).
bool ParseSpruceLines(const QStringList &lines, Core::TMemManager &document, FormatOperation &op);

} // namespace Mq::Formats::Stl
