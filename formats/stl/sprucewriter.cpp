// SPDX-License-Identifier: GPL-3.0-or-later
#include "sprucestl.h"

#include <core/memmanager.h>
#include <core/timecode.h>
#include <core/widestrutils.h>
#include <formats/common/atomicfile.h>
#include <formats/text/textfile.h>

#include <algorithm>
#include <optional>

namespace Mq::Formats::Stl {

using Core::MQText;
using Text::TextEncoding;

namespace {

// One such warning is raised for each record that carries notes, since a Spruce line has no place
// for them.
const QString NotesRemoved =
    QStringLiteral("Notes was found and removed because Spruce format does not support it.");
const QString TagsRemoved = QStringLiteral(
    "Formatting such as colors cannot be saved in Spruce format, so they were removed.");
const QString AnsiSeparator =
    QStringLiteral("The Unicode line separator cannot be written in ansi format; lines were "
                   "separated by carriage return and linefeed instead.");

// Two slashes and 63 equals signs; the line opens and closes the four comment lines of the header.
const QString RuleLine = QStringLiteral("//") + QString(63, u'=');

// Sixteen fixed lines written after the five header lines, so the first subtitle starts on the
// 22nd line. The last two set Italic FALSE and VertAlign Bottom, the same states BuildSpruceLines
// starts from, so only a change from them writes a directive; HorzAlign is never set here. The
// blanks and tabs must stay as they are, because the tests compare files byte for byte.
const QStringList DirectiveBlock = {
    QStringLiteral("$FontName\t\t\t=\tArial"),    QStringLiteral("$FontSize\t\t\t=\t37"),
    QStringLiteral("$XOffset\t\t\t=\t20"),        QStringLiteral("$YOffset\t\t\t=\t0"),
    QStringLiteral("$TextContrast\t\t\t=\t15"),   QStringLiteral("$OutLine1Contrast\t\t=\t15"),
    QStringLiteral("$OutLine2Contrast\t\t=\t7"),  QStringLiteral("$BackgroundContrast\t\t=\t0"),
    QStringLiteral("$ForceDisplay\t\t\t=\tTRUE"), QStringLiteral("$FadeIn\t\t\t\t=\t0"),
    QStringLiteral("$FadeOut\t\t\t=\t0"),         QStringLiteral("$TapeOffset\t\t\t=\tFALSE"),
    QStringLiteral("$Bold\t\t\t\t= \tFALSE"),     QStringLiteral("$Underlined\t\t\t= \tFALSE"),
    QStringLiteral("$Italic\t\t\t\t=\tFALSE"),    QStringLiteral("$VertAlign \t\t\t=\tBottom"),
};

// Only the exact texts "Ansi" and "UTF-8" are matched; every other choice, such as "Unicode (Used
// on Apple computers)", gives UTF-16LE.
TextEncoding encodingOf(const SpruceWriteSettings &settings)
{
    if (settings.Encoding == QLatin1String("Ansi"))
        return TextEncoding::Ansi;
    if (settings.Encoding == QLatin1String("UTF-8"))
        return TextEncoding::Utf8;
    return TextEncoding::Utf16LE;
}

// Placed around the comma between the cues, after the out cue and before the text; any choice
// other than the two named ones gives no delimiter.
QString elementDelimiter(const SpruceWriteSettings &settings)
{
    if (settings.ElementDelimiter == QLatin1String("Tabulator"))
        return QStringLiteral("\t");
    if (settings.ElementDelimiter == QLatin1String("Space (non standard)"))
        return QStringLiteral(" ");
    return QString();
}

// A negative cue, such as an unset out cue of -1, is written as the zero time code rather than as
// a negative time.
QString cueText(int32_t ms)
{
    return ms < 0 ? Core::ZeroTimeCode : Core::MilisecToString(ms);
}

// True only when the whole line is one <...> pair. "<all italic>" qualifies; "one <word> here" and
// "<a> <b>" do not.
bool isItalicLine(const QString &line)
{
    return line.size() >= 2 && line.startsWith(u'<') && line.endsWith(u'>') &&
           line.count(u'<') == 1 && line.count(u'>') == 1;
}

// Values other than left, center and right give no name, so no HorzAlign directive is written for
// them.
std::optional<QString> horzAlignName(uint8_t justification)
{
    switch (justification) {
    case Core::subLeft:
        return QStringLiteral("Left");
    case Core::subCenter:
        return QStringLiteral("Center");
    case Core::subRight:
        return QStringLiteral("Right");
    default:
        return std::nullopt;
    }
}

} // namespace

// Writes the header and directive block first. Then, for each subtitle, it writes the directives
// whose state changed, followed by its cue line. The last* variables carry the written state
// across subtitles, so a directive appears only when a subtitle differs from the one before it.
QStringList BuildSpruceLines(const Core::TMemManager &document, const SpruceWriteSettings &settings,
                             FormatOperation &op)
{
    const bool ansi = encodingOf(settings) == TextEncoding::Ansi;
    const QString e = elementDelimiter(settings);
    // With the blank delimiter, the blanks are stripped from the cue part just below. "00:00:01:00
    // , 00:00:02:00 " becomes "00:00:01:00,00:00:02:00", and only the blank after the text comma
    // remains.
    const bool blankDelimiter = e == QLatin1String(" ");

    QStringList out = {RuleLine, QStringLiteral("// DVD Spruce Subtitle file"),
                       QStringLiteral("// Produced by Marrowquill"),
                       QStringLiteral("// ") + settings.ProducerAddress, RuleLine};
    out += DirectiveBlock;

    bool lastItalic = false;
    // -1 matches no justification value, so the first subtitle that has text always compares as
    // changed.
    int lastHorz = -1; // none written yet
    QString lastVert = QStringLiteral("Bottom");
    const int count = document.Count();
    for (int i = 0; i < count; ++i) {
        const MQText &record = document.At(i);
        // The text rows come from the copy without tags; the record itself is read only for its
        // notes and tags.
        const MQText plain = document.GetWithoutTags(i, false);

        QString line = cueText(plain.InCue) + e + u',' + e + cueText(plain.OutCue) + e;
        if (blankDelimiter)
            line.remove(u' ');

        // From the first non-empty row to the last one. The empty rows below a top subtitle are
        // no text: written as parts, they would come back as text rows and grow the file by ten
        // on every open and save. An empty row between text rows is the subtitler's gap and stays.
        int firstText = -1, lastText = -1;
        for (int row = 0; row < Core::MaxLines; ++row)
            if (!plain.Lines[size_t(row)].isEmpty()) {
                firstText = firstText < 0 ? row : firstText;
                lastText = row;
            }
        QStringList written;
        // Starts true, so a subtitle with no text counts as italic and writes "$Italic = TRUE"
        // when the previous one was not italic.
        bool italic = true;
        QString vert = QStringLiteral("Bottom");
        if (lastText >= 0) {
            for (int row = firstText; row <= lastText; ++row) {
                QString text = plain.Lines[size_t(row)];
                if (row == 0)
                    vert = QStringLiteral("Top");
                if (!text.isEmpty() && !isItalicLine(text))
                    italic = false;
                if (ansi)
                    text.replace(QChar(0x2013), u'-');
                // In the tests, "one <word> here" comes out of this step and the bracket
                // replacement below as "one  ^Iword^I  here".
                written << Core::FixItalicSpacing(text, true);
            }
        }
        // An empty row between text rows becomes an empty part, as in "above||below".
        QString textPart = written.join(u'|');
        if (italic)
            textPart.remove(u'<').remove(u'>');
        else
            textPart.replace(u'<', QStringLiteral("^I")).replace(u'>', QStringLiteral("^I"));
        // A subtitle without text ends after its out cue, with no third comma.
        if (!written.isEmpty())
            line += u',' + e + textPart;

        if (italic != lastItalic) {
            out << (italic ? QStringLiteral("$Italic = TRUE") : QStringLiteral("$Italic = FALSE"));
            lastItalic = italic;
        }
        if (lastText >= 0) {
            // The horizontal alignment is taken from the last text row only; a subtitle without
            // text leaves the alignment state unchanged.
            const uint8_t justification = plain.Alignment[size_t(lastText)];
            if (int(justification) != lastHorz) {
                if (const auto name = horzAlignName(justification))
                    out << QStringLiteral("$HorzAlign = ") + *name;
                // Recorded even when no name was written, so a later left, center or right
                // subtitle writes its directive again.
                lastHorz = justification;
            }
        }
        if (vert != lastVert) {
            out << QStringLiteral("$VertAlign = ") + vert;
            lastVert = vert;
        }
        // The directives come before the cue line, so they apply to this subtitle and to the ones
        // after it.
        out << line;

        if (!record.Notes.isEmpty())
            op.warn(NotesRemoved);
        if (!record.Tags.isEmpty())
            op.warn(TagsRemoved);
        if (count != 1)
            op.progressOf(i, count);
    }
    return out;
}

// Picks the separator, builds and joins the lines, and asks about ANSI loss before encoding. Only
// then does it write the file; progress is set back to 0 once the lines are built.
SaveResult SaveSpruceSTLFile(const QString &fileName, const Core::TMemManager &document,
                             const SpruceWriteSettings &settings, FormatOperation &op)
{
    const TextEncoding encoding = encodingOf(settings);
    QString separator = QStringLiteral("\r\n");
    // U+2028 separates lines only in UTF-8 or UTF-16; ANSI keeps CR LF and records a warning
    // instead.
    if (settings.Delimiter == QLatin1String("Unicode Linefeed")) {
        if (encoding == TextEncoding::Ansi)
            op.warn(AnsiSeparator);
        else
            separator = QString(QChar(0x2028));
    }
    const QStringList lines = BuildSpruceLines(document, settings, op);
    QString text;
    // The separator also follows the last line, so the file ends with one.
    for (const QString &line : lines)
        text += line + separator;
    op.progress(0);
    // Asked before anything touches the file, so a No leaves an existing file as it was.
    if (encoding == TextEncoding::Ansi && !Text::AnsiCanEncode(text)) {
        if (!op.askYesNo(ConfirmAnsiLoss, true))
            return SaveResult::Cancelled;
        // On Yes the text is written anyway and the loss is kept as a warning; in the tests each
        // character the page lacks comes out as '?'.
        op.warn(Text::AnsiLossWarning);
    }
    const QByteArray bytes = Text::EncodeText(text, encoding, true);
    return op.succeeded(WriteFileAtomically(fileName, bytes)) ? SaveResult::Saved
                                                              : SaveResult::Failed;
}

} // namespace Mq::Formats::Stl
