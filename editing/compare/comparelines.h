// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the compare window that need no window: the comparison line of a subtitle and its
// hash, the counters' texts, navigation between differences, the user's marks and the open
// dialog's filter. Plain functions; any thread.
#pragma once

#include "diff.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Mq::Core {
class TMemManager;
struct MQText;
} // namespace Mq::Core

namespace Mq::Editing::Compare {

struct CompareOptions
{
    bool IgnoreCase = false;
    bool IgnoreWhiteSpace = false;
    bool NoTimecodes = false; // "No &timecode comparison"
};

// The cues as time-code text ("__:__:__:__" when unset) joined by "  -  ", then each non-empty
// row; every part ends with CR LF. With noTimecodes the cue part is left out.
QString SubtitleToCompareLine(const Core::MQText &text, bool noTimecodes);
// The line of subtitle index as the grid and the report show it: the colours' tag markers left
// out (the hash keeps them, so a changed colour is still a difference). An empty text when the
// document has no such subtitle.
QString CompareLineAt(const Core::TMemManager &document, int index, bool noTimecodes);

// The hash of one comparison line. Ignoring case or white space changes only what is hashed: the
// lines shown and reported stay as they are.
int32_t CompareHash(const QString &line, const CompareOptions &options);
std::vector<int32_t> HashDocument(const Core::TMemManager &document, const CompareOptions &options);

// " Matches: n", " Modifies: n", " Adds: n", " Deletes: n": the four status panels.
QStringList StatusTexts(const TDiffStats &stats);

// The row "Next difference" selects from row selected: the first changed row after it, else the
// last row. The selected row itself when it is the last row or there are no rows.
int NextDifference(const std::vector<CompareRecord> &changes, int selected);
// The nearest changed row above selected, else row 0; selected itself when it is row 0.
int PreviousDifference(const std::vector<CompareRecord> &changes, int selected);
// The grid's new top row when row would lie outside the visible rows, else top unchanged.
int TopRowForNext(int row, int top, int visibleRows, int rowCount);
int TopRowForPrevious(int row, int top, int visibleRows);

// The user's marks as 0xRRGGBB.
constexpr uint32_t MarkGreen = 0x008000;
constexpr uint32_t MarkYellow = 0xFFFF00;
constexpr uint32_t MarkRed = 0xFF0000;
// A click on the selected row cycles none, green, yellow, red, none.
uint32_t NextMark(uint32_t mark);
// Clears every mark of that colour; the number of rows changed.
int ClearMarks(TDiff &diff, uint32_t color);

// One import entry of the format registry, in registry order.
struct ImportFormat
{
    QString Caption;
    QString Extension; // without the dot
};
// "All subtitle files|*.a;*.b;|Caption (*.a)|*.a|..." as the registry lists its importers.
QString OpenDialogFilter(const QList<ImportFormat> &imports);
// The same filter in the form a Qt file dialog takes: one "Caption (*.ext)" entry per line.
QString QtFileDialogFilter(const QString &filter);

} // namespace Mq::Editing::Compare
