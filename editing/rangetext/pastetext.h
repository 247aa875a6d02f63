// SPDX-License-Identifier: GPL-3.0-or-later
// Paste of clipboard text into the document: range text becomes subtitles, a word or a line that
// fits goes into the row at the caret, and free text is broken into new subtitles by the line
// rules. Outside text: tag markers are stripped, line ends of every kind are read, and the
// subtitles are inserted in one linear pass with one "inserted" undo step. Main thread only.
#pragma once

#include "rangetext.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::RangeText {

struct PasteRules
{
    // LineFits(line, False, True) of a check object without reference control: true when the
    // line fits one row. Must be set.
    std::function<bool(const QString &line)> lineFits;
    // "SplitLargeTextAtLine": rows per subtitle made from free text; read as 1 when below 1 (and
    // 11 above), so a paste always ends.
    int splitLargeTextAtLine = 2;
};

// A stand-in for the check rules' LineFits until the main window hands the real one over: a line
// fits when it has at most maxChars characters.
std::function<bool(const QString &)> TemporaryLineFitsByLength(int maxChars);

// PasteText (Index, Row, Column): text is the clipboard's. Returns the number of characters put
// into row (0..11) of subtitle index before the 1-based column, or -1 when the text became
// subtitles inserted at index (0..Count). A single-row paste takes a general undo step for the
// subtitle. An empty text (after tag markers are stripped) changes nothing and gives 0.
// blockTags: the tags of each block when the text is this program's own copy (ReadRangeTags);
// range text with as many blocks then becomes subtitles that keep their tag markers and tags.
int PasteText(Core::TMemManager &document, int index, int row, int column, const QString &text,
              const PasteRules &rules, const QList<QStringList> &blockTags = {});

// Paste plain text (Index, Text): free text broken into new subtitles at index. Every line that
// fits becomes a row (two rows per subtitle, a leading TAB count giving the alignment); a longer
// line is filled word by word into rows of at most splitLargeTextAtLine per subtitle, a word too
// long for an empty row cut after 33 characters with "- ". An empty line ends a subtitle.
SaveResult PastePlainText(Core::TMemManager &document, int index, const QString &text,
                          const PasteRules &rules);

} // namespace Mq::Editing::RangeText
