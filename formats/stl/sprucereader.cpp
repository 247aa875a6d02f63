// SPDX-License-Identifier: GPL-3.0-or-later
#include "sprucestl.h"

#include <core/memmanager.h>
#include <core/timecode.h>
#include <core/widestrutils.h>
#include <formats/common/atomicfile.h>
#include <formats/text/textfile.h>

#include <algorithm>

namespace Mq::Formats::Stl {

using Core::MaxLines;
using Core::MQText;

namespace {

// Added once for each subtitle that has more parts than rows.
const QString TooManyParts =
    QStringLiteral("A subtitle had more than 12 lines; only its last 12 lines were kept.");

bool isBlank(QChar ch)
{
    // Any code up to the space counts, so tabs, carriage returns and other control characters are
    // blanks too.
    return ch.unicode() <= u' ';
}

QString trimmedLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString withoutBlanksAndTabs(QString s)
{
    // Other blanks, such as carriage returns, stay.
    return s.remove(u' ').remove(u'\t');
}

// Only the line's first '/' counts: "//" there cuts the rest (and the blanks before it), unless
// the second '/' ends the line.
QString cutComment(const QString &line)
{
    const qsizetype slash = line.indexOf(u'/');
    // "a // b" gives "a", "a //" stays whole, and "x/y // z" stays whole because its first '/' is
    // not doubled.
    if (slash < 0 || slash + 1 >= line.size() - 1 || line[slash + 1] != u'/')
        return line;
    qsizetype end = slash;
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.left(end);
}

// Skips the body's first character, the '$' of a directive line, and lower-cases name and value
// without spaces and tabs: "$FontSize = 32 // big" sets FontSize to 32. A line without '=' or with
// an unknown name changes nothing.
void applyDirective(const QString &line, TSpruceSettings &state, FormatOperation &op)
{
    const QString body = cutComment(line);
    const qsizetype eq = body.indexOf(u'=');
    if (eq < 0)
        return;
    const QString name = withoutBlanksAndTabs(body.mid(1, eq - 1)).toLower();
    const QString value = withoutBlanksAndTabs(body.mid(eq + 1)).toLower();
    // Any value but "true" clears a flag.
    const bool flag = value == QLatin1String("true");
    struct Number
    {
        const char *name;
        int32_t TSpruceSettings::*field;
    };
    static const Number numbers[] = {
        {"fontsize", &TSpruceSettings::FontSize},
        {"xoffset", &TSpruceSettings::XOffset},
        {"yoffset", &TSpruceSettings::YOffset},
        {"textcontrast", &TSpruceSettings::TextContrast},
        {"outline1contrast", &TSpruceSettings::OutLine1Contrast},
        {"outline2contrast", &TSpruceSettings::OutLine2Contrast},
        {"backgroundcontrast", &TSpruceSettings::BackgroundContrast},
        {"fadein", &TSpruceSettings::FadeIn},
        {"fadeout", &TSpruceSettings::FadeOut},
    };
    for (const Number &n : numbers) {
        if (name != QLatin1String(n.name))
            continue;
        bool ok = false;
        const int32_t v = value.toInt(&ok);
        // A value that is not a whole number keeps the earlier setting.
        if (ok)
            state.*n.field = v;
        else
            op.warn(QStringLiteral("The directive \"%1\" does not hold a whole number and was "
                                   "ignored.")
                        .arg(line.trimmed()));
        return;
    }
    // The value was lower-cased, so FontName holds the name in lower case.
    if (name == QLatin1String("fontname"))
        state.FontName = value;
    else if (name == QLatin1String("vertalign"))
        state.VertAlign = value;
    else if (name == QLatin1String("horzalign"))
        state.HorzAlign = value;
    else if (name == QLatin1String("underlined"))
        state.Underlined = flag;
    else if (name == QLatin1String("italic"))
        state.Italic = flag;
    else if (name == QLatin1String("bold"))
        state.Bold = flag;
    else if (name == QLatin1String("forcedisplay"))
        state.ForceDisplay = flag;
    else if (name == QLatin1String("tapeoffset"))
        state.TapeOffset = flag;
}

int justificationOf(const TSpruceSettings &state)
{
    if (state.HorzAlign == QLatin1String("left"))
        return Core::subLeft;
    if (state.HorzAlign == QLatin1String("center"))
        return Core::subCenter;
    if (state.HorzAlign == QLatin1String("right"))
        return Core::subRight;
    return 0; // leaves the line as it is
}

QString italicMarkers(QString part, bool italic)
{
    if (italic)
        part = u'<' + part + u'>';
    QString out;
    bool open = true;
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (part[i] == u'^' && i + 1 < part.size() && part[i + 1] == u'I') {
            out += open ? u'<' : u'>';
            open = !open;
            ++i;
        } else {
            out += part[i];
        }
    }
    return Core::FixItalicSpacing(out, false);
}

// Parts separated by '|' fill consecutive rows, from row 0 when VertAlign is "top" and otherwise
// ending on the last row, so three parts take the last three; alignment is written only on those
// rows and only for a known HorzAlign.
void placeText(const QString &text, const TSpruceSettings &state, MQText &record,
               FormatOperation &op)
{
    QStringList parts = text.split(u'|');
    if (parts.size() > MaxLines) {
        parts = parts.mid(parts.size() - MaxLines);
        op.warn(TooManyParts);
    }
    const int n = int(parts.size());
    const int justification = justificationOf(state);
    int row = state.VertAlign == QLatin1String("top") ? 0 : MaxLines - n;
    for (const QString &part : parts) {
        const auto r = size_t(std::min(row, MaxLines - 1));
        record.Lines[r] = italicMarkers(part, state.Italic);
        if (justification)
            record.Alignment[r] = uint8_t(justification);
        ++row;
    }
}

// The zero time code gives 0 only while the document is empty and -1 after; readSubtitle still
// counts such an in cue as readable.
int32_t cueOf(const QString &text, bool documentEmpty)
{
    if (text == Core::ZeroTimeCode)
        return documentEmpty ? 0 : -1;
    return Core::StringToMilisec(text);
}

// False when the line does not start with an in cue and a comma: no subtitle line at all.
bool readSubtitle(const QString &line, const TSpruceSettings &state, Core::TMemManager &document,
                  FormatOperation &op)
{
    MQText record = Core::InitMQText();
    const QString body = cutComment(line);
    // Taken before this record is added, so both cues of the first subtitle may be the zero code.
    const bool empty = document.Count() == 0;
    const qsizetype comma = body.indexOf(u',');
    bool hasText = false;
    bool readable = false;
    // Without a comma there are no cues or text and the line is unreadable, but its record is
    // still added below.
    if (comma >= 0) {
        const QString in = withoutBlanksAndTabs(body.left(comma));
        record.InCue = cueOf(in, empty);
        readable = in == Core::ZeroTimeCode || record.InCue >= 0;
        qsizetype pos = comma + 1;
        while (pos < body.size() && (body[pos] == u' ' || body[pos] == u'\t'))
            ++pos;
        const QString rest = body.mid(pos);
        const qsizetype next = rest.indexOf(u',');
        // Only the first two commas split, so later commas belong to the text, whose leading
        // blanks are dropped.
        if (next >= 0) {
            record.OutCue = cueOf(withoutBlanksAndTabs(rest.left(next)), empty);
            placeText(trimmedLeft(rest.mid(next + 1)), state, record, op);
            hasText = true;
        } else if (rest.size() > 10) {
            record.OutCue = cueOf(withoutBlanksAndTabs(rest), empty);
        }
    }
    // A record without text gets the alignment on every row.
    if (!hasText) {
        if (const int justification = justificationOf(state))
            record.Alignment.fill(uint8_t(justification));
    }
    document.Add(record);
    return readable;
}

// A binary EBU subtitle file shares the ".stl" extension; its first block starts with a code page
// number and "STLnn.01".
bool isEbuFile(QByteArrayView bytes)
{
    // Three digits, "STL" at offset 3 and ".01" at offset 8; bytes 6 and 7 are not checked, and
    // the warning quotes offsets 3 to 10.
    return bytes.size() >= 11 && bytes.sliced(3, 3) == "STL" && bytes.sliced(8, 3) == ".01" &&
           std::all_of(bytes.begin(), bytes.begin() + 3,
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool ParseSpruceLines(const QStringList &lines, Core::TMemManager &document, FormatOperation &op)
{
    // Directives change this state for the subtitle lines after them in file order, starting from
    // the defaults on every parse.
    TSpruceSettings state;
    const qsizetype count = lines.size();
    qsizetype readable = 0, unreadable = 0, firstUnreadable = -1;
    for (qsizetype i = 0; i < count; ++i) {
        const QString &line = lines[i];
        // Empty lines skip the progress report too.
        if (line.isEmpty())
            continue;
        const QString start = trimmedLeft(line);
        if (start.startsWith(QLatin1String("//"))) {
            // a comment
        } else if (start.startsWith(u'$')) {
            applyDirective(line, state, op);
        } else if (readSubtitle(line, state, document, op)) {
            ++readable;
        } else if (!start.isEmpty()) {
            firstUnreadable = unreadable++ == 0 ? i : firstUnreadable;
        }
        // When progressOf returns false the parse fails at once, keeping the records added so far.
        if (!op.progressOf(i, count))
            return false;
    }
    // A file holding only comments and directives succeeds with an empty document.
    if (unreadable == 0)
        return true;
    // No line other than comments and directives was readable, so this is no Spruce script; the
    // line number is 1-based and at most 40 characters are quoted.
    if (readable == 0) {
        op.warn(QStringLiteral("The file is not a Spruce subtitle script: none of its lines starts "
                               "with a time code (line %1 reads \"%2\").")
                    .arg(firstUnreadable + 1)
                    .arg(lines[firstUnreadable].left(40)));
        return false;
    }
    op.warn(QStringLiteral("%1 line(s) are no subtitle lines (the first is line %2); each was read "
                           "as a subtitle without cues.")
                .arg(unreadable)
                .arg(firstUnreadable + 1));
    return true;
}

bool ReadSpruceSTL(QByteArrayView bytes, Core::TMemManager &document, FormatOperation &op)
{
    // Checked on the raw bytes, before decoding.
    if (isEbuFile(bytes)) {
        op.warn(QStringLiteral("The file is a binary EBU subtitle file (\"%1\"), not a Spruce "
                               "subtitle script; it cannot be read here.")
                    .arg(QString::fromLatin1(bytes.sliced(3, 8))));
        return false;
    }
    const QString text = Text::DecodeText(bytes);
    if (Text::LooksBinary(text)) {
        op.warn(QStringLiteral("The file holds binary data, not the text of a Spruce subtitle "
                               "script."));
        return false;
    }
    // Cleared only after both checks pass, so a rejected file leaves the document untouched.
    document.Clear();
    const bool ok = ParseSpruceLines(Text::SplitLines(text, true), document, op);
    op.progress(0);
    return ok;
}

bool LoadSpruceSTLFile(const QString &fileName, Core::TMemManager &document, FormatOperation &op)
{
    const Core::Result<QByteArray> bytes = ReadWholeFile(fileName, Text::MaxTextFileSize);
    // When op.succeeded rejects the read result, parsing is skipped and the load fails.
    return op.succeeded(bytes) && ReadSpruceSTL(bytes.value(), document, op);
}

} // namespace Mq::Formats::Stl
