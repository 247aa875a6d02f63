// SPDX-License-Identifier: GPL-3.0-or-later
#include "plaintext.h"

#include "textfile.h"

#include <core/memmanager.h>
#include <core/timecode.h>
#include <formats/common/atomicfile.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Mq::Formats::Text {

using Core::MaxLines;
using Core::MQText;

namespace {

const QString NotesRemoved =
    QStringLiteral("Notes was found and removed because text format does not support it.");
const QString TagsRemoved = QStringLiteral(
    "Formatting such as colors cannot be saved in text format, so they were removed.");
const QString LinesDropped =
    QStringLiteral("A subtitle had more than 12 lines; the lines beyond the 12th were dropped.");

// The reader turns n leading tabs into justification 1 + n, capped at subCenteredLeft, so any
// justification written without a prefix reads back as 1.
QString justificationPrefix(uint8_t justification)
{
    switch (justification) {
    case Core::subCenter:
        return QStringLiteral("\t");
    case Core::subRight:
        return QStringLiteral("\t\t");
    default:
        return QString(); // left and centred block alike
    }
}

// The first ':' followed by two more, three characters apart.
bool isCueLine(const QString &line, qsizetype &firstColon)
{
    // For "00:00:03:00" the first colon is at 2 and the others at 5 and 8; the size test needs at
    // least one character after the third colon, which a full time code always has.
    firstColon = line.indexOf(u':');
    return firstColon >= 0 && firstColon + 6 < line.size() && line[firstColon + 3] == u':' &&
           line[firstColon + 6] == u':';
}

} // namespace

bool SaveTextFile(const QString &fileName, bool withCues, const Core::TMemManager &document,
                  FormatOperation &op)
{
    QString text;
    const int count = document.Count();
    for (int i = 0; i < count; ++i) {
        const MQText &record = document.At(i);
        // Lines and cues are written from the tag-free copy, while the record is still checked for
        // notes and tags to warn about them.
        const MQText plain = document.GetWithoutTags(i, false);
        if (withCues) {
            // The reader finds cue lines by their colons, not by the four tabs.
            text += QStringLiteral("\t\t\t\t") + Core::MilisecToString(plain.InCue) +
                    QStringLiteral("\r\n");
            text += QStringLiteral("\t\t\t\t") + Core::MilisecToString(plain.OutCue) +
                    QStringLiteral("\r\n");
        }
        // Empty rows above the first line with text are skipped, but empty rows below it are
        // written as lines; a subtitle with no text writes only its separator.
        const auto first = std::find_if(plain.Lines.begin(), plain.Lines.end(),
                                        [](const QString &l) { return !l.isEmpty(); });
        for (auto it = first; it != plain.Lines.end(); ++it) {
            const auto row = size_t(it - plain.Lines.begin());
            QString line = *it;
            line.replace(QChar(0x2013), u'-');
            text += justificationPrefix(plain.Alignment[row]) + line + QStringLiteral("\r\n");
        }
        if (!record.Notes.isEmpty())
            op.warn(NotesRemoved);
        if (!record.Tags.isEmpty())
            op.warn(TagsRemoved);
        text += BlockSeparator + QStringLiteral("\r\n");
        // No progress is reported for a single subtitle.
        if (count != 1)
            op.progressOf(i, count);
    }
    bool lossless = true;
    // The whole text is encoded in one pass, so the ANSI loss warning comes at most once per save.
    const QByteArray bytes = EncodeText(text, TextEncoding::Ansi, false, &lossless);
    if (!lossless)
        op.warn(AnsiLossWarning);
    const bool written = op.succeeded(WriteFileAtomically(fileName, bytes));
    op.progress(0);
    return written;
}

void ParseTextLines(const QStringList &lines, Core::TMemManager &document, FormatOperation &op)
{
    const qsizetype n = lines.size();
    qsizetype pos = 0;
    while (pos < n) {
        MQText record = Core::InitMQText();
        QStringList collected;
        while (pos < n) {
            const QString &line = lines[pos++];
            // Only a line that is exactly two tabs ends a block; two tabs followed by text is a
            // line justified 3.
            if (line == BlockSeparator)
                break;
            qsizetype colon = 0;
            if (isCueLine(line, colon)) {
                // The time code starts two characters before the first ':'.
                const qsizetype start = std::max<qsizetype>(colon - 2, 0);
                const int32_t cue = Core::StringToMilisec(line.mid(start, 11));
                // The first cue in a block sets InCue and each later one overwrites OutCue; cue
                // lines never count as text lines.
                if (record.InCue == -1)
                    record.InCue = cue;
                else
                    record.OutCue = cue;
                continue;
            }
            collected.append(line);
            // The 13th line is dropped and the block ends there, so the lines after it up to the
            // separator start a new subtitle; with nothing between them, the separator alone gives
            // an empty subtitle.
            if (collected.size() > MaxLines) {
                collected.removeLast();
                op.warn(LinesDropped);
                break;
            }
        }
        // Lines sit at the bottom: two lines give offset 10 and rows 10 and 11.
        const qsizetype offset = MaxLines - collected.size();
        for (qsizetype k = 0; k < collected.size(); ++k) {
            QString line = collected[k];
            qsizetype tabs = 0;
            while (tabs < line.size() && line[tabs] == u'\t')
                ++tabs;
            const auto row = size_t(offset + k);
            record.Lines[row] = line.mid(tabs);
            // No tab gives 1, one tab 2, two tabs 3, and three or more (300 in a test) are capped
            // at subCenteredLeft.
            record.Alignment[row] = uint8_t(std::min<qsizetype>(1 + tabs, Core::subCenteredLeft));
        }
        // The bottom row is left out; every empty row above it, in the middle as well as at the
        // top, takes the bottom row's justification, as saving and loading expect.
        for (size_t row = 0; row + 1 < size_t(MaxLines); ++row)
            if (record.Lines[row].isEmpty())
                record.Alignment[row] = record.Alignment[MaxLines - 1];
        document.Add(record);
        // Progress is counted in lines consumed; a false answer stops reading with the subtitles
        // added so far kept.
        if (!op.progressOf(pos, n))
            return;
    }
}

bool LoadTextFile(const QString &fileName, Core::TMemManager &document, FormatOperation &op)
{
    // Reasons go to the warnings: the caller shows them with the failed open.
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        // A missing path and a path that is not a regular file get different messages.
        op.warn(info.exists() ? QStringLiteral("\"%1\" is not a file.").arg(fileName)
                              : QStringLiteral("The file \"%1\" does not exist.").arg(fileName));
        return false;
    }
    // Checked before reading so an oversized file is never loaded; ReadWholeFile is given the same
    // limit.
    if (info.size() > MaxTextFileSize) {
        op.warn(QStringLiteral("Subtitle file ") + fileName +
                QStringLiteral(" is too large, cannot load subtitles."));
        return false;
    }
    const Core::Result<QByteArray> bytes = ReadWholeFile(fileName, MaxTextFileSize);
    if (!op.succeeded(bytes))
        return false;
    const QString text = DecodeText(bytes.value());
    // The subtitler may want what text there is, but reading it replaces the document: asked
    // first, and No when nobody can be asked.
    if (LooksBinary(text)) {
        const QString name = QDir::toNativeSeparators(fileName);
        // The default false is the answer when no prompter is attached.
        if (!op.askYesNo(BinaryContentQuestion.arg(name), false)) {
            op.warn(BinaryContentRefused.arg(name));
            return false;
        }
    }
    // Cleared only after every refusal path has returned, so a failed or refused load leaves the
    // document unchanged.
    document.Clear();
    ParseTextLines(SplitLines(text, false), document, op);
    op.progress(0);
    // A cancelled read returns false while keeping the subtitles parsed before the cancel.
    return !op.cancelled();
}

} // namespace Mq::Formats::Text
