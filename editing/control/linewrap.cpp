// SPDX-License-Identifier: GPL-3.0-or-later
// Word wrap: a row wider than the safe area, or one the line rules call too long, passes its last
// word down to the next row until it fits.
#include "subtitlecontrolmodel.h"

#include "editscope_p.h"

#include <core/logging.h>
#include <core/taggedtext.h>

namespace Mq::Editing::Control {

using Core::IsStoredTagMarker;

namespace {

constexpr int GiveUpPasses = 20; // after these, stop when no row fits at all
constexpr int MaxPasses = 1001;

// Unbalanced italic markers: a row opened but not closed gets its '>', one closed but not opened
// its '<'. Returns the number of characters put in front.
int repairItalics(QString &row)
{
    const auto opens = row.count(QLatin1Char('<'));
    const auto closes = row.count(QLatin1Char('>'));
    const bool starts = row.startsWith(QLatin1Char('<'));
    const bool ends = row.endsWith(QLatin1Char('>'));
    if (opens > closes && starts && !ends) {
        row.append(QLatin1Char('>'));
        return 0;
    }
    if ((closes > opens && ends && !starts) || (closes > 0 && opens == 0)) {
        row.prepend(QLatin1Char('<'));
        return 1;
    }
    return 0;
}

} // namespace

bool SubtitleControlModel::askTooLong(const QString &line) const
{
    bool tooLong = false;
    int overCount = 0;
    if (m_wrapCallBack)
        m_wrapCallBack(line, tooLong, m_closedCaption, overCount);
    return tooLong;
}

int SubtitleControlModel::OverCount(int row) const
{
    checkRow(row);
    bool tooLong = false;
    int overCount = 0;
    if (m_wrapCallBack)
        m_wrapCallBack(m_lines[row], tooLong, m_closedCaption, overCount);
    return overCount;
}

bool SubtitleControlModel::rowFits(int row) const
{
    return !(HasOption(eoWrapText) && CharsOverSafeArea(m_lines[row]) > 0);
}

bool SubtitleControlModel::noRowFits() const
{
    bool any = false;
    for (int r = 0; r < LineCount(); ++r) {
        if (m_lines[r].isEmpty())
            continue;
        if (rowFits(r))
            return false;
        any = true;
    }
    return any;
}

bool SubtitleControlModel::moveLastWordDown(int row)
{
    if (row < 0 || row >= LineCount() || m_lines[row].isEmpty())
        return false;
    try {
        QStringList lines = m_lines;
        int caretX = m_caretX;
        int caretY = m_caretY;
        const int last = LineCount() - 1;
        int r = row;
        if (r == last) {
            if (r == 0)
                return false;
            int empty = -1;
            for (int i = r - 1; i >= 0 && empty < 0; --i) {
                if (lines[i].isEmpty())
                    empty = i;
            }
            // A full editor pushes nothing out at the top: the row stays over-long (drawn red).
            if (empty < 0)
                return false;
            lines.removeAt(empty);
            lines.append(QString());
            if (caretY > empty)
                --caretY;
            r = last - 1;
        }
        const int n = r + 1;
        QString cur = lines[r];
        QString next = lines[n];
        bool seam = false;
        if (!next.isEmpty() && cur.endsWith(QLatin1Char('>')) &&
            next.startsWith(QLatin1Char('<'))) {
            cur.chop(1);
            next.remove(0, 1);
            seam = true;
        }
        const int p = int(cur.lastIndexOf(QLatin1Char(' '))) + 1; // 1-based, 0 for none
        QString word = cur.mid(p);
        int markerLen = 0;
        if (next.isEmpty()) {
            // The colour of the row goes on with the word.
            int pos = 0;
            const int tag = Core::LastTagMarker(cur.left(p), pos);
            if (tag >= 0 && !word.isEmpty() && !IsStoredTagMarker(word[0])) {
                word.prepend(Core::TagMarker(tag));
                markerLen = 1;
            }
            next = word;
        } else {
            QString lead;
            if (IsStoredTagMarker(next[0])) {
                lead = next.left(1);
                next.remove(0, 1);
                markerLen = 1;
            }
            const bool blank = !word.isEmpty() && !next.startsWith(QLatin1Char(' ')) &&
                               !word.endsWith(QLatin1Char(' '));
            const QString joined = word + (blank ? QStringLiteral(" ") : QString());
            // A caret already on the next row stays on its character.
            if (caretY == n && caretX >= lead.size())
                caretX += int(joined.size());
            next = lead + joined + next;
        }
        cur = cur.left(std::max(p - 1, 0));
        if (caretY == r && caretX >= p) {
            if (!word.isEmpty()) {
                caretX = caretX - p + (seam ? 1 : 0) + markerLen;
                caretY = n;
            } else if (next.isEmpty()) {
                // A blank typed at the end of a full row starts the next row.
                caretX = 0;
                caretY = n;
            }
        }
        if (seam && cur.size() > 1 && next.size() > 1) {
            cur.append(QLatin1Char('>'));
            next.prepend(QLatin1Char('<'));
        }
        const int curShift = repairItalics(cur);
        const int nextShift = repairItalics(next);
        if (caretY == r)
            caretX += curShift;
        else if (caretY == n)
            caretX += nextShift;
        lines[r] = cur;
        lines[n] = next;
        if (lines != m_lines) {
            m_lines = lines;
            m_caretX = caretX;
            m_caretY = caretY;
            m_dirty = true;
        }
        return !word.isEmpty();
    } catch (const std::exception &) {
        Core::LogLine(QStringLiteral("Exception in TSubtitleControl.MoveLastWordDown"));
        return false;
    }
}

bool SubtitleControlModel::MoveLastWordDown(int row)
{
    const bool wasWrapping = m_wrapping;
    m_wrapping = true;
    bool moved = false;
    {
        EditScope scope(*this);
        moved = moveLastWordDown(row);
    }
    m_wrapping = wasWrapping;
    return moved;
}

int SubtitleControlModel::wrapRows()
{
    if (m_maxLineCount <= 1 || LineCount() <= 1 || m_wrapping)
        return 0;
    m_wrapping = true;
    int total = 0;
    for (int j = 0; j < LineCount(); ++j) {
        if (m_lines[j].isEmpty())
            continue;
        bool stopAll = false;
        if ((HasOption(eoWrapText) && CharsOverSafeArea(m_lines[j]) > 0) ||
            askTooLong(m_lines[j])) {
            int r = j;
            for (int passes = 1;; ++passes) {
                const QStringList before = m_lines;
                const int beforeRow = r;
                moveLastWordDown(r);
                if (r == LineCount() - 1 && r > 0)
                    --r;
                const bool tooLong = askTooLong(Core::StripTagMarkers(m_lines[r]));
                ++total;
                if (passes > GiveUpPasses && noRowFits()) {
                    stopAll = true;
                    break;
                }
                if ((!tooLong && rowFits(r)) || passes >= MaxPasses)
                    break;
                // A pass that changed nothing would repeat itself to the limit.
                if (m_lines == before && r == beforeRow)
                    break;
            }
        }
        if (stopAll)
            break;
        if (m_caretY == j && m_caretX > m_lines[j].size() && j + 1 < LineCount()) {
            m_caretY = j + 1;
            if (m_caretX > m_lines[j + 1].size())
                m_caretX = std::max(0, int(m_lines[j + 1].size()) - 1);
        }
    }
    m_wrapping = false;
    return total;
}

int SubtitleControlModel::WrapLines()
{
    const int passes = wrapRows();
    if (m_dirty && m_editDepth == 0) {
        m_dirty = false;
        m_asLoaded = false;
        linesChanged();
    }
    return passes;
}

void SubtitleControlModel::Rewrap()
{
    // A new size or font must not change a subtitle nobody edited; its next edit wraps it.
    if (!m_asLoaded)
        WrapLines();
}

} // namespace Mq::Editing::Control
