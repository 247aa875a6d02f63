// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitlecontrolmodel.h"

#include "editscope_p.h"
#include "tagnormalizer.h"

#include <core/textdraw/taggeddraw.h>
#include <core/textdraw/textcanvas.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Mq::Editing::Control {

using Core::TextFlag::ItalicMarkers;
using Core::TextFlag::NoTagMarkers;

// Keeps the rows, caret and selection of one subtitle and turns them into pixel geometry measured
// on a TextCanvas. Row edits open an EditScope, and scopes nest through m_editDepth. Only the
// outermost scope, when it closes with m_dirty set, clears the as-loaded mark, runs wrapRows
// unless a wrap is in progress, and calls linesChanged. linesChanged cleans up tags, derives
// Modified from the copies that rememberState took, takes new copies and fires both callbacks, so
// a compound edit notifies once. All layout methods use the same pitch and offset, so painting,
// hit testing and region boxes agree; positions are QPoint(column, row).
EditScope::~EditScope()
{
    SubtitleControlModel &m = m_model;
    // Inner scopes only decrement the depth; an outer scope closing without a row change does
    // nothing.
    if (--m.m_editDepth > 0 || !m.m_dirty)
        return;
    m.m_asLoaded = false;
    // While m_wrapping is set, a scope closing during the wrap does not start another one.
    if (!m.m_wrapping)
        m.wrapRows();
    m.m_dirty = false;
    m.linesChanged();
}

// Letters and digits make up words; everything else separates them.
bool IsWordLetter(QChar ch)
{
    return ch.isLetter() || ch.isDigit();
}

SubtitleControlModel::SubtitleControlModel()
{
    // The member defaults leave m_lines empty; this call builds the first twelve empty rows and
    // their alignments.
    SetMaxLineCount(12);
}

void SubtitleControlModel::SetMaxLineCount(int count)
{
    // A count of 0 or less gives one row. Rows, alignments (all 1, left) and their remembered
    // copies are reset together, so the next comparison sees no change.
    m_maxLineCount = std::max(1, count);
    m_lines = QStringList(m_maxLineCount, QString());
    m_alignment = QList<int>(m_maxLineCount, 1);
    m_caretX = m_caretY = 0;
    m_selStart = m_selEnd = QPoint();
    m_lastLines = m_lines;
    m_lastAlignment = m_alignment;
}

// What the next change is compared with to tell whether it modified anything.
void SubtitleControlModel::rememberState()
{
    m_lastLines = m_lines;
    m_lastSelStart = m_selStart;
    m_lastSelEnd = m_selEnd;
    m_lastAlignment = m_alignment;
}

// Checks against the current list, which can be shorter than MaxLineCount while ClearLines and
// InsertLineAt rebuild it.
void SubtitleControlModel::checkRow(int row) const
{
    if (row < 0 || row >= m_lines.size())
        throw EControlError(QStringLiteral("Line count out of bounds! Line=%1").arg(row));
}

QString SubtitleControlModel::Line(int row) const
{
    checkRow(row);
    return m_lines[row];
}

void SubtitleControlModel::SetLine(int row, const QString &text)
{
    checkRow(row);
    // Unchanged text opens no scope, so there is no wrap, no tag clean-up and no notification.
    if (m_lines[row] == text)
        return;
    EditScope scope(*this);
    m_lines[row] = text;
    scope.Touch();
}

QString SubtitleControlModel::GetText() const
{
    // Rows are joined with no separator; SetCaretCharIndex counts offsets the same way.
    return m_lines.join(QString());
}

void SubtitleControlModel::padLines()
{
    while (m_lines.size() > m_maxLineCount)
        m_lines.removeLast();
    while (m_lines.size() < m_maxLineCount)
        m_lines.append(QString());
}

void SubtitleControlModel::setRowsOfText(const QString &text)
{
    m_selStart = m_selEnd = QPoint();
    // CR LF comes first in the alternation, so it counts as one break and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n|\u2028"));
    m_lines = text.split(breaks);
    // A text that ends with a line break has no empty row after it.
    if (m_lines.size() > 1 && m_lines.last().isEmpty())
        m_lines.removeLast();
    if (text.isEmpty())
        m_lines.clear();
    padLines();
    // padLines leaves at least one row, so the upper bound is never negative; the caret column is
    // not clamped here.
    m_caretY = std::clamp(m_caretY, 0, LineCount() - 1);
}

void SubtitleControlModel::SetLines(const QString &text)
{
    EditScope scope(*this);
    setRowsOfText(text);
    scope.Touch();
    // This is set before the scope's destructor runs at the end of the function, so linesChanged
    // reports Modified even when the text equals the previous text.
    m_forceModified = true;
}

void SubtitleControlModel::LoadLines(const QString &text, const QStringList &tags)
{
    // No EditScope here: the loaded rows are neither wrapped nor tag-normalized, and rememberState
    // makes them the baseline for later comparisons.
    m_tags = tags;
    setRowsOfText(text);
    m_asLoaded = true;
    m_modified = true;
    rememberState();
    notifyCaret();
    DoChange();
}

void SubtitleControlModel::ClearLines()
{
    // No notifications. With no rows, CaretRect returns an empty rect and InsertText does nothing
    // until InsertLineAt refills the list.
    m_lines.clear();
    m_caretY = 0;
    m_caretX = 0;
    m_selStart = m_selEnd = QPoint();
}

void SubtitleControlModel::InsertLineAt(int row, const QString &text)
{
    // The row is clamped, so -1 inserts at the top and any index past the end appends.
    if (m_lines.size() + 1 > m_maxLineCount)
        throw EControlError(QStringLiteral("Line count out of bounds, too many lines!"));
    EditScope scope(*this);
    m_lines.insert(std::clamp(row, 0, LineCount()), text);
    scope.Touch();
}

int SubtitleControlModel::LineAlignment(int row) const
{
    if (row < 0 || row >= m_alignment.size())
        return 1;
    const int value = m_alignment[row];
    // Any stored value outside 1 to 4 reads as 1; SetLineAlignment stores values unchecked, so 7
    // reads as left.
    return value >= 1 && value <= 4 ? value : 1;
}

void SubtitleControlModel::SetLineAlignment(int row, int value)
{
    if (row < 0 || row >= m_alignment.size())
        return;
    m_alignment[row] = value;
    // Goes through SetModified and not an EditScope, so the rows are neither wrapped nor
    // tag-normalized.
    m_caretX = 0;
    SetModified(true);
    notifyCaret();
}

void SubtitleControlModel::SetTags(const QStringList &tags)
{
    EditScope scope(*this);
    // The scope is touched so that closing it normalizes the rows against the new tags.
    m_tags = tags;
    scope.Touch();
}

void SubtitleControlModel::SetModified(bool value)
{
    m_modified = value;
    notifyCaret();
    DoChange();
}

void SubtitleControlModel::DoChange()
{
    if (OnChange)
        OnChange();
}

void SubtitleControlModel::notifyCaret()
{
    // SetCaretXY raises m_caretLock so that its row and column steps produce a single notice.
    if (m_caretLock == 0 && OnCaretChanged)
        OnCaretChanged();
}

void SubtitleControlModel::linesChanged()
{
    // Works on copies, so rows and caret change only when NormalizeTags returns true; padLines
    // then restores the row count.
    if (!m_tags.isEmpty() && m_caretY < LineCount()) {
        QStringList rows = m_lines;
        int caretX = m_caretX;
        if (NormalizeTags(rows, m_tags, caretX, m_caretY)) {
            m_lines = rows;
            padLines();
            m_caretX = caretX;
        }
    }
    // Caret moves alone never set Modified; only rows, selection, alignment or a forced flag do.
    m_modified = m_forceModified || m_lines != m_lastLines || m_selStart != m_lastSelStart ||
                 m_selEnd != m_lastSelEnd || m_alignment != m_lastAlignment;
    m_forceModified = false;
    rememberState();
    notifyCaret();
    DoChange();
}

void SubtitleControlModel::SetOptions(TSubtitleEditOptions options)
{
    if (options == m_options)
        return;
    m_options = options;
    Rewrap();
    notifyCaret();
}

void SubtitleControlModel::SetOffsetYPercentage(int value)
{
    if (value == m_offsetYPercentage)
        return;
    m_offsetYPercentage = value;
    // Only marks the model modified; the layout methods read the new value the next time they run.
    SetModified(true);
}

void SubtitleControlModel::SetSize(int width, int height)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

void SubtitleControlModel::SetReferenceCanvas(Core::TextCanvas *canvas, const QRect &rect)
{
    m_referenceCanvas = canvas;
    m_referenceRect = rect;
}

// ---- Layout ----

// The rows share the height down to the vertical offset; each row's share holds its spacing
// above and below and the font cell between. (Adding the spacing on top of a twelfth of the
// height, and lifting the rows by the offset, pushed the top rows out of the control.) A share too
// small for its spacing would leave a font of a pixel or two, so the font never gets below half of
// a twelfth of the whole height: such rows no longer all fit, keep their bottom at the offset (at
// least the last two rows inside the control, where a subtitle's text is) and the top rows leave
// the control.
namespace {
// Pixel bottom of the row area. With height 100, 90 percent gives 90; 150 percent is clamped to
// 100 and a negative percentage to 0.
double offsetBottom(int height, int percentage)
{
    return std::clamp(height * percentage / 100.0, 0.0, double(height));
}
} // namespace

int SubtitleControlModel::FontHeight() const
{
    // Height 240, 12 rows, spacing 2: at 100 percent, fitted is 240 / 12 - 4 = 16 and readable is
    // 10, so the font is 16. At 50 percent, fitted is 6, so readable 10 wins.
    const int fitted =
        int(offsetBottom(m_height, m_offsetYPercentage) / m_maxLineCount) - 2 * m_lineSpacing;
    const int readable = m_height / m_maxLineCount / 2;
    return std::max({1, fitted, readable});
}

int SubtitleControlModel::RowHeight() const
{
    return m_canvas ? m_canvas->lineSpacing() : FontHeight();
}

double SubtitleControlModel::RowPitch() const
{
    // In the 50 percent example the pitch is max(10, 10 + 4) = 14, so 12 rows need 168 pixels but
    // the area is only 120.
    return std::max(offsetBottom(m_height, m_offsetYPercentage) / m_maxLineCount,
                    double(FontHeight() + 2 * m_lineSpacing));
}

int SubtitleControlModel::OffsetY() const
{
    const double pitch = RowPitch();
    // The bottom is kept at least two pitches down, which keeps the last two rows inside.
    // Continuing the example, 120 - 12 * 14 = -48, so OffsetY is 2 - 48 = -46; when the rows fit,
    // min gives 0 and OffsetY is just the spacing.
    const double bottom = std::clamp(offsetBottom(m_height, m_offsetYPercentage),
                                     std::min(double(m_height), 2 * pitch), double(m_height));
    return m_lineSpacing + std::min(0, int(std::floor(bottom - m_maxLineCount * pitch)));
}

int SubtitleControlModel::RowY(int row) const
{
    // Each row is computed from its index times the pitch, so rounding does not add up from row to
    // row.
    return int(std::trunc(row * RowPitch())) + OffsetY();
}

int SubtitleControlModel::LeftMarginPixels() const
{
    // Indents are capped at 50 percent. With width 200 and a right indent of 10, the right margin
    // is 200 * 40 / 100 = 80; an indent of 0 gives no margin.
    const int percent = std::min(m_leftTextIndent, 50);
    return percent > 0 ? int(std::trunc(m_width * percent / 100.0)) : 0;
}

int SubtitleControlModel::RightMarginPixels() const
{
    const int percent = std::min(m_rightTextIndent, 50);
    return percent > 0 ? int(std::trunc(m_width * (50 - percent) / 100.0)) : 0;
}

uint8_t SubtitleControlModel::MeasureFlags() const
{
    uint8_t flags = 0;
    if (HasOption(eoItalic))
        flags |= ItalicMarkers;
    if (!HasOption(eoTags))
        flags |= NoTagMarkers;
    return flags;
}

int SubtitleControlModel::TextWidth(int row, int count) const
{
    checkRow(row);
    const QString &s = m_lines[row];
    // A negative count, or one at least the row length, measures the whole row.
    if (count < 0 || count >= s.size())
        return Core::WideTextWidth(s, MeasureFlags(), m_canvas);
    return Core::WideTextWidthN(s, count, MeasureFlags(), m_canvas);
}

int SubtitleControlModel::RowBoxX(int row) const
{
    // The box width includes the gutter on both sides.
    const int w = TextWidth(row) + 2 * m_gutterSize;
    switch (LineAlignment(row)) {
    case 2:
        return (m_width - w) / 2;
    case 3:
        return m_width - w - RightMarginPixels();
    // Every row gets the x that centres the widest row, so the rows start flush within a centred
    // block.
    case 4: {
        int widest = 0;
        for (int i = 0; i < LineCount(); ++i)
            widest = std::max(widest, TextWidth(i) + 2 * m_gutterSize);
        return (m_width - widest) / 2;
    }
    default:
        // Left and any unknown value place the box at OffsetX.
        return m_offsetX;
    }
}

namespace {

int charsOver(const QString &line, int limit, uint8_t flags, Core::TextCanvas *canvas)
{
    int cut = 0;
    QString s = line;
    // Removes one character at a time from the end and re-measures each shorter string. A line
    // that fits gives 0; a negative limit cuts the whole line.
    while (!s.isEmpty() && Core::WideTextWidth(s, flags, canvas) > limit) {
        s.chop(1);
        ++cut;
    }
    return cut;
}

} // namespace

int SubtitleControlModel::CharsOverSafeArea(const QString &line) const
{
    // Example: width 200 at 90 percent gives 180, minus both margins and one gutter.
    const int limit =
        m_width * m_safeAreaPercent / 100 - RightMarginPixels() - LeftMarginPixels() - m_gutterSize;
    return charsOver(line, limit, MeasureFlags(), m_canvas);
}

int SubtitleControlModel::FakeCharactersTooLong(const QString &line, int percent) const
{
    if (!m_referenceCanvas)
        throw EControlError(QStringLiteral("ReferenceCanvas not set in SubtitleControl - "
                                           "FakeCharactersTooLong() function failed."));
    // The reference rectangle's right edge is taken as the width of the reference picture.
    const int w = m_referenceRect.x() + m_referenceRect.width();
    // The right margin always counts here, also with a right indent of 0.
    const int limit = w * percent / 100 - int(std::trunc(w * (50 - m_rightTextIndent) / 100.0)) -
                      int(std::trunc(w * m_leftTextIndent / 100.0)) - m_gutterSize;
    return charsOver(line, limit, MeasureFlags(), m_referenceCanvas);
}

bool SubtitleControlModel::TextPosAt(const QPoint &point, QPoint &pos) const
{
    // The same pitch as painting, so a click lands on the row drawn under it.
    const double rel = (point.y() - OffsetY()) / RowPitch();
    // A point above the first row gives a negative rel; truncating with int then picks the row the
    // point is drawn in.
    if (rel < 0 || rel >= LineCount())
        return false;
    const int row = int(rel);
    const QString &s = m_lines[row];
    const int x = point.x() - RowTextX(row);
    int column = int(s.size());
    // The column is the first character whose right edge lies past x, so a click anywhere on a
    // character puts the position before it. Past the text it gives the row length; left of the
    // text it gives 0.
    for (int i = 0; i < s.size(); ++i) {
        if (TextWidth(row, i + 1) > x) {
            column = i;
            break;
        }
    }
    pos = QPoint(column, row);
    return true;
}

bool SubtitleControlModel::HasCaret() const
{
    return HasOption(eoPaint) && !HasOption(eoReadOnly);
}

QList<QRect> SubtitleControlModel::RegionRects(bool caretShown) const
{
    QList<QRect> rects;
    if (HasOption(eoReadOnly) && GetText().isEmpty())
        return rects;
    // Grows with the font: FontHeight 20 and gutter 3 give round(20 / 20 * 6) = 6 extra pixels.
    const int extra = int(std::lround(FontHeight() / 20.0 * 2 * m_gutterSize));
    for (int i = 0; i < LineCount(); ++i) {
        const bool caretRow = caretShown && i == m_caretY;
        if (m_lines[i].isEmpty() && !caretRow)
            continue;
        QRect box(RowBoxX(i), RowY(i), TextWidth(i) + extra, RowHeight() + 1);
        // An empty caret row has no width of its own; it must still show the caret.
        if (caretRow)
            box = box.united(CaretRect());
        rects.append(box);
    }
    return rects;
}

int SubtitleControlModel::CaretXPix(int column, int row) const
{
    if (row < 0 || row >= LineCount())
        throw EControlError(QStringLiteral("CaretY count out of bounds! CaretY=%1").arg(row));
    // Column length + 1 is accepted but measured as the full row.
    if (column > m_lines[row].size() + 1)
        throw EControlError(
            QStringLiteral("Error subtitle control CaretXPix Column value is too long, Column: %1")
                .arg(column));
    return TextWidth(row, std::min<int>(column, int(m_lines[row].size())));
}

QRect SubtitleControlModel::CaretRect() const
{
    if (LineCount() == 0)
        return QRect();
    const int row = std::clamp(m_caretY, 0, LineCount() - 1);
    const QString &s = m_lines[row];
    const int column = std::min<int>(m_caretX, int(s.size()));
    const int c = RowBoxX(row) + m_gutterSize;
    const int pix = CaretXPix(column, row);
    const int y = RowY(row);
    // Insert mode draws a 2-pixel bar at the column boundary. Overwrite mode draws a block as wide
    // as the character under the caret, or averageCharWidth - 1 past the end of the row.
    if (HasOption(eoInserting))
        return QRect(pix + c - 2 + 1, y, 2, std::max(1, RowHeight() - 4));
    const int width = column < s.size() ? TextWidth(row, column + 1) - pix : m_averageCharWidth - 1;
    return QRect(pix + c - 1 + 1, y, std::max(1, width), std::max(1, RowHeight() - 2));
}

// ---- Caret ----

void SubtitleControlModel::trimRow(int row)
{
    // Moving through a subtitle nobody edited leaves its blanks: looking never changes it.
    if (HasOption(eoKeepTrailingBlanks) || m_asLoaded || row < 0 || row >= LineCount())
        return;
    QString s = m_lines[row];
    // Removes spaces, tabs and control characters from the end. SetLine makes an actual trim a
    // full edit and returns early if nothing changed.
    while (!s.isEmpty() && s.back().unicode() <= 32)
        s.chop(1);
    SetLine(row, s);
}

void SubtitleControlModel::SetCaretX(int column)
{
    // Negative columns become 0; there is no upper clamp here.
    column = std::max(column, 0);
    if (column == m_caretX)
        return;
    m_caretX = column;
    notifyCaret();
}

void SubtitleControlModel::SetCaretY(int row)
{
    // Out-of-range rows are clamped, and an empty control gives row 0.
    if (row < 0 || LineCount() == 0)
        row = 0;
    else if (row >= LineCount())
        row = LineCount() - 1;
    if (row == m_caretY)
        return;
    const int left = m_caretY;
    m_caretY = row;
    // The caret row is updated before the trim, so the edit that trimRow opens normalizes with the
    // new caret row.
    trimRow(left);
    if (!HasOption(eoScrollPastEOL) && row < LineCount())
        m_caretX = std::min<int>(m_caretX, int(m_lines[row].size()));
    notifyCaret();
}

void SubtitleControlModel::SetCaretXY(const QPoint &pos)
{
    // Out-of-range positions are ignored without an error; x may equal the row length.
    if (pos.y() < 0 || pos.y() >= LineCount() || pos.x() < 0 || pos.x() > m_lines[pos.y()].size())
        return;
    ++m_caretLock;
    SetCaretY(pos.y());
    SetCaretX(pos.x());
    --m_caretLock;
    notifyCaret();
}

void SubtitleControlModel::SetCaretCharIndex(int offset)
{
    int start = 0;
    for (int r = 0; r < LineCount(); ++r) {
        const int len = int(m_lines[r].size());
        // With rows "ab" and "cde", offset 3 gives column 1 of row 1. Offset 2 gives the start of
        // row 1, not the end of row 0. Empty rows never match, and offsets past the text go to the
        // end of the last row.
        if (offset < start + len) {
            SetCaretXY(QPoint(std::max(0, offset - start), r));
            return;
        }
        start += len;
    }
    if (LineCount() > 0)
        SetCaretXY(QPoint(int(m_lines.last().size()), LineCount() - 1));
}

void SubtitleControlModel::SetSelCharIndex(int start, int end)
{
    // The end position is found first so the caret can finish there after the start becomes the
    // anchor.
    SetCaretCharIndex(end);
    const QPoint endPos = CaretXY();
    SetCaretCharIndex(start);
    SetSelStart(CaretXY());
    SetSelEnd(endPos);
    SetCaretXY(endPos);
}

// ---- Selection ----

QPoint SubtitleControlModel::clampSelPoint(const QPoint &pos) const
{
    // The row may be LineCount, one past the last row; it then maps to column 0 of that row, which
    // GetSelText and DeleteSelection handle.
    const int row = std::clamp(pos.y(), 0, LineCount());
    if (row >= LineCount())
        return QPoint(0, row);
    // Up to the row's own length: a long row can be selected whole.
    return QPoint(std::clamp<int>(pos.x(), 0, int(m_lines[row].size())), row);
}

void SubtitleControlModel::SetSelStart(const QPoint &pos)
{
    m_selStart = m_selEnd = clampSelPoint(pos);
    notifyCaret();
}

void SubtitleControlModel::SetSelEnd(const QPoint &pos)
{
    m_selEnd = clampSelPoint(pos);
    notifyCaret();
}

bool SubtitleControlModel::SelAvail() const
{
    return m_selStart != m_selEnd && LineCount() > 0;
}

static bool before(const QPoint &a, const QPoint &b)
{
    return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
}

QPoint SubtitleControlModel::GetBlockBegin() const
{
    // Orders the two points by row, then column, whichever way the selection was made.
    return before(m_selEnd, m_selStart) ? m_selEnd : m_selStart;
}

QPoint SubtitleControlModel::GetBlockEnd() const
{
    return before(m_selEnd, m_selStart) ? m_selStart : m_selEnd;
}

bool SubtitleControlModel::InSelection(const QPoint &pos) const
{
    // Both ends count as inside.
    return SelAvail() && !before(pos, GetBlockBegin()) && !before(GetBlockEnd(), pos);
}

QString SubtitleControlModel::GetSelText() const
{
    if (!SelAvail())
        return QString();
    const QPoint b = GetBlockBegin();
    const QPoint e = GetBlockEnd();
    if (b.y() == e.y())
        return m_lines[b.y()].mid(b.x(), e.x() - b.x());
    QStringList parts;
    parts.append(m_lines[b.y()].mid(b.x()));
    for (int r = b.y() + 1; r < e.y(); ++r)
        parts.append(m_lines[r]);
    // An end on the row past the last one contributes an empty final part.
    parts.append(e.y() < LineCount() ? m_lines[e.y()].left(e.x()) : QString());
    return parts.join(QStringLiteral("\r\n"));
}

void SubtitleControlModel::ClearSelection()
{
    if (m_selStart == CaretXY() && m_selEnd == CaretXY())
        return;
    m_selStart = m_selEnd = CaretXY();
    notifyCaret();
}

void SubtitleControlModel::DeleteSelection()
{
    if (!SelAvail())
        return;
    EditScope scope(*this);
    const QPoint b = GetBlockBegin();
    QPoint e = GetBlockEnd();
    if (e.y() >= LineCount())
        e = QPoint(int(m_lines.last().size()), LineCount() - 1);
    if (b.y() == e.y()) {
        m_lines[b.y()].remove(b.x(), e.x() - b.x());
        m_caretY = b.y();
        m_caretX = b.x();
    } else {
        // The joined text stays on the selection's last row; empty rows come in at the top.
        QString first = m_lines[b.y()].left(b.x());
        first = first.leftJustified(b.x(), QLatin1Char(' '));
        m_lines[e.y()] = first + m_lines[e.y()].mid(e.x());
        const int removed = e.y() - b.y();
        // If the selection runs from row 8 to row 10, removing rows 8 and 9 and prepending two
        // empty rows brings the joined row back to index 10. The row count stays the same.
        m_lines.remove(b.y(), removed);
        for (int i = 0; i < removed; ++i)
            m_lines.prepend(QString());
        m_caretY = e.y();
        m_caretX = b.x();
    }
    m_selStart = m_selEnd = CaretXY();
    scope.Touch();
}

void SubtitleControlModel::SetSelText(const QString &text)
{
    EditScope scope(*this);
    // DeleteSelection and InsertText open their own nested scopes, so only this outer scope wraps
    // and notifies, once.
    DeleteSelection();
    if (!text.isEmpty()) {
        const QPoint end = InsertText(text);
        // InsertText leaves the caret at the insertion start; this moves it to the end.
        m_caretX = end.x();
        m_caretY = end.y();
    }
    m_selStart = m_selEnd = CaretXY();
    scope.Touch();
}

QPoint SubtitleControlModel::InsertText(const QString &text)
{
    if (LineCount() == 0)
        return QPoint();
    EditScope scope(*this);
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n|\u2028"));
    QStringList pieces = text.split(breaks);
    const int y = std::clamp(m_caretY, 0, LineCount() - 1);
    const QString row = m_lines[y];
    const int x = std::clamp<int>(m_caretX, 0, int(row.size()));

    // Extra rows replace the topmost empty rows other than the caret row.
    QList<int> empties;
    // Only as many empty rows as the extra pieces need are collected, and the caret row is
    // skipped.
    for (int r = 0; r < LineCount() && empties.size() < pieces.size() - 1; ++r) {
        if (r != y && m_lines[r].isEmpty())
            empties.append(r);
    }
    // Pieces "a", "b" and "c" with a single empty row become "a" and "b c".
    while (pieces.size() - 1 > empties.size()) {
        const QString last = pieces.takeLast();
        pieces.last() += QLatin1Char(' ') + last;
    }
    // Copied before the rest of the caret row is appended, so the end column counts only the
    // inserted text.
    const QString tail = pieces.last();
    pieces.first().prepend(row.left(x));
    pieces.last().append(row.mid(x));
    // A span open where a new row starts goes on in it.
    bool carriedIntoLast = false;
    for (qsizetype i = 0; !m_tags.isEmpty() && i + 1 < pieces.size(); ++i)
        carriedIntoLast = CarrySpanOverBreak(pieces[i], pieces[i + 1]);

    int insertAt = y;
    // Removes rows from the bottom up so earlier indices stay valid; each removal above the caret
    // row moves the insertion point up.
    for (int i = int(empties.size()) - 1; i >= 0; --i) {
        m_lines.removeAt(empties[i]);
        if (empties[i] < y)
            --insertAt;
    }
    // The caret row itself is replaced by the pieces.
    m_lines.removeAt(insertAt);
    for (int i = 0; i < pieces.size(); ++i)
        m_lines.insert(insertAt + i, pieces[i]);

    const int endRow = insertAt + int(pieces.size()) - 1;
    // With one piece, inserting "ab" at column 3 ends at 5. With several pieces, the end is the
    // length of the last inserted piece, plus one when the last break carried a span.
    const int endCol =
        pieces.size() == 1 ? x + int(tail.size()) : int(tail.size()) + (carriedIntoLast ? 1 : 0);
    m_caretY = insertAt;
    m_caretX = x;
    scope.Touch();
    return QPoint(endCol, endRow);
}

void SubtitleControlModel::GetEditState(bool withText, TEditState &state) const
{
    // The selected text is built only when asked for.
    state.SelText = withText ? GetSelText() : QString();
    state.CaretX = m_caretX;
    state.CaretY = m_caretY;
    state.Anchor = m_selStart;
    state.End = m_selEnd;
}

} // namespace Mq::Editing::Control
