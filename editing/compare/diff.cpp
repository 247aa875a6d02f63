// SPDX-License-Identifier: GPL-3.0-or-later
#include "diff.h"

#include <limits>

namespace Mq::Editing::Compare {

namespace {

// Sentinel for diagonals not yet reached in a range: forward values start at -Far and backward
// ones at Far, so any reached value wins the comparisons that pick a neighbour.
constexpr int32_t Far = std::numeric_limits<int32_t>::max(); // 2147483647

} // namespace

// Resetting m_last to Index1 = Index2 = -1 makes the next appendMatch start at item 0 of both
// sequences.
void TDiff::Clear()
{
    m_changes.clear();
    m_last = CompareRecord{};
    m_stats = TDiffStats{};
}

bool TDiff::Execute(const std::vector<int32_t> &seq1, const std::vector<int32_t> &seq2)
{
    return Execute(seq1.data(), seq2.data(), int(seq1.size()), int(seq2.size()));
}

// Runs ranges from a stack rather than by recursion: the whole input is one range, and each
// diffRange either writes rows for its range or pushes two halves; rows come out in order because
// the upper-left half is popped first.
bool TDiff::Execute(const int32_t *seq1, const int32_t *seq2, int length1, int length2)
{
    // A nested call, such as one made from the pump hook, returns at once without touching the
    // running state.
    if (m_executing)
        return false;
    // The cancel flag is reset here, so a Cancel made before Execute starts has no effect.
    m_cancelled.store(false);
    m_executing = true;
    // Leave's destructor runs on every return, cancelled or not: it empties the diagonal arrays
    // and the stack and drops the sequence pointers.
    struct Leave
    {
        TDiff &d;
        ~Leave()
        {
            d.m_executing = false;
            d.m_forward = {};
            d.m_backward = {};
            d.m_stack.clear();
            d.m_seq1 = d.m_seq2 = nullptr;
        }
    } leave{*this};

    Clear();
    length1 = qMax(length1, 0);
    length2 = qMax(length2, 0);
    m_seq1 = seq1;
    m_seq2 = seq2;
    // Every row uses at least one item of one side, so len1 + len2 rows is the most a script can
    // need.
    m_changes.reserve(size_t(length1) + size_t(length2));
    // Diagonals k run from -(len1 + 1) to len2 + 1, and adding len1 + 1 maps them to 0 .. len1 +
    // len2 + 2; sub-ranges are shorter, so these arrays fit every range.
    m_forward.assign(size_t(length1) + size_t(length2) + 3, 0);
    m_backward.assign(size_t(length1) + size_t(length2) + 3, 0);
    m_diagonalOffset = length1 + 1;

    m_stack.push_back({0, 0, length1, length2});
    while (!m_stack.empty() && !m_cancelled.load()) {
        const Range r = m_stack.back();
        m_stack.pop_back();
        diffRange(r);
    }
    // A cancelled run leaves no partial rows or counts.
    if (m_cancelled.load()) {
        Clear();
        return false;
    }
    finishChanges(length1);
    return true;
}

void TDiff::finishChanges(int length1)
{
    // A pairing can put equal items into one modify row; those are matches. A pairing also
    // leaves the unpaired deletions (additions) after it with the other side's index from before
    // it; they get the index of the last item before them, as a deletion (addition) row should.
    int32_t last1 = -1, last2 = -1;
    for (CompareRecord &c : m_changes) {
        if (c.Kind == dkModify && c.Value1 == c.Value2) {
            c.Kind = dkMatch;
            --m_stats.Modifies;
            ++m_stats.Matches;
        }
        if (c.Kind == dkAdd)
            c.Index1 = last1;
        else
            last1 = c.Index1;
        if (c.Kind == dkDelete)
            c.Index2 = last2;
        else
            last2 = c.Index2;
    }
    // Items of side 1 after the last row are matches: with length1 10 and the last row at Index1
    // 6, three matches are added for items 7 to 9.
    appendChange(m_last.Index1, length1 - 1 - m_last.Index1, dkMatch);
}

void TDiff::diffRange(Range r)
{
    const int32_t *s1 = m_seq1;
    const int32_t *s2 = m_seq2;
    // The common prefix and suffix are only stepped over; appendChange writes them as matches
    // later, when it catches up to the next change's off1, or finishChanges does at the end.
    while (r.len1 > 0 && r.len2 > 0 && s1[r.off1] == s2[r.off2]) {
        ++r.off1;
        ++r.off2;
        --r.len1;
        --r.len2;
    }
    while (r.len1 > 0 && r.len2 > 0 && s1[r.off1 + r.len1 - 1] == s2[r.off2 + r.len2 - 1]) {
        --r.len1;
        --r.len2;
    }
    if (r.len1 == 0) {
        appendChange(r.off1, r.len2, dkAdd);
        return;
    }
    if (r.len2 == 0) {
        appendChange(r.off1, r.len1, dkDelete);
        return;
    }
    // One item on each side: a deletion and an addition at the same position, which appendChange
    // pairs into one modify row.
    if (r.len1 == 1 && r.len2 == 1) {
        appendChange(r.off1, 1, dkDelete);
        appendChange(r.off1, 1, dkAdd);
        return;
    }

    // Every diagonal this range can use is reset, so values left by an earlier range are not taken
    // for reached ones.
    for (int k = -(r.len1 + 1); k <= r.len2 + 1; ++k) {
        fwd(k) = -Far;
        bwd(k) = Far;
    }
    // delta is the diagonal (k = y - x) of the range's last item pair, where the backward search
    // starts; fwd(1) = -1 makes the forward search start before the first pair on diagonal 0.
    const int delta = r.len2 - r.len1;
    fwd(1) = -1;
    bwd(delta + 1) = r.len2;

    // The paths always meet by p = max(len1, len2); the bound only keeps a fault from reading
    // past the diagonal arrays.
    const int lastP = qMax(r.len1, r.len2) + 1;
    // Each step p widens both searches' bands of diagonals by one on each side, in an order set by
    // the sign of delta; the first diagonal where the forward and backward reaches overlap gives
    // the split.
    for (int p = 0; p <= lastP; ++p) {
        // The hook and the cancel check run at p = 1023, 2047 and so on; a cancel returns without
        // rows, and Execute then stops.
        if (p % 1024 == 1023) {
            if (m_pump)
                m_pump();
            if (m_cancelled.load())
                return;
        }
        if (delta < 0) {
            for (int k = p; k >= delta + 1; --k)
                if (forwardSnake(r, k))
                    return;
            for (int k = delta - p; k <= delta - 1; ++k)
                if (forwardSnake(r, k))
                    return;
            for (int k = delta - p; k <= -1; ++k)
                if (backwardSnake(r, k))
                    return;
            for (int k = p; k >= 1; --k)
                if (backwardSnake(r, k))
                    return;
        } else {
            for (int k = -p; k <= delta - 1; ++k)
                if (forwardSnake(r, k))
                    return;
            for (int k = p + delta; k >= delta + 1; --k)
                if (forwardSnake(r, k))
                    return;
            for (int k = delta + p; k >= 1; --k)
                if (backwardSnake(r, k))
                    return;
            for (int k = -p; k <= -1; ++k)
                if (backwardSnake(r, k))
                    return;
        }
        if (forwardSnake(r, delta) || backwardSnake(r, 0))
            return;
    }
    // Not reached for any input tried; should it happen, a plain replace is still a valid script.
    appendChange(r.off1, r.len1, dkDelete);
    appendChange(r.off1 + r.len1, r.len2, dkAdd);
}

bool TDiff::forwardSnake(const Range &r, int k)
{
    // Only diagonals -len1 to len2 are searched; the slots one further out on each side keep their
    // sentinels.
    if (k < -(r.len1 + 1) + 1 || k > r.len2)
        return false;
    // 64-bit: an unvisited neighbour holds the far sentinel.
    int64_t y = fwd(k + 1) > fwd(k - 1) ? int64_t(fwd(k + 1)) : int64_t(fwd(k - 1)) + 1;
    int64_t x = y - k;
    const int32_t *s1 = m_seq1 + r.off1;
    const int32_t *s2 = m_seq2 + r.off2;
    // The bounds keep a start derived from a sentinel from indexing the sequences; such a diagonal
    // just stores its start.
    while (x < r.len1 - 1 && y < r.len2 - 1 && x >= -1 && y >= -1 && s1[x + 1] == s2[y + 1]) {
        ++x;
        ++y;
    }
    fwd(k) = int32_t(y);
    if (fwd(k) < bwd(k))
        return false;
    // x + 1 and y + 1 are the numbers of items of each side that go to the upper-left half.
    return pushHalves(r, x + 1, y + 1);
}

bool TDiff::backwardSnake(const Range &r, int k)
{
    if (k < -(r.len1 + 1) + 1 || k > r.len2)
        return false;
    // Mirror of the forward step: the neighbour with the smaller y is taken, and the walk back
    // stops on the first pair that differs, which the x + 1, y + 1 split keeps in the upper-left
    // half.
    int64_t y = bwd(k - 1) < bwd(k + 1) ? int64_t(bwd(k - 1)) : int64_t(bwd(k + 1)) - 1;
    int64_t x = y - k;
    const int32_t *s1 = m_seq1 + r.off1;
    const int32_t *s2 = m_seq2 + r.off2;
    while (x >= 0 && y >= 0 && x < r.len1 && y < r.len2 && s1[x] == s2[y]) {
        --x;
        --y;
    }
    bwd(k) = int32_t(y);
    if (bwd(k) > fwd(k))
        return false;
    return pushHalves(r, x + 1, y + 1);
}

bool TDiff::pushHalves(const Range &r, int64_t x, int64_t y)
{
    // A split outside the range would lose or repeat items; such an overlap is not taken.
    if (x < 0 || y < 0 || x > r.len1 || y > r.len2 || (x == 0 && y == 0) ||
        (x == r.len1 && y == r.len2))
        return false;
    // The upper-left range is pushed last so that it is popped first: rows come in order.
    const int ix = int(x), iy = int(y);
    m_stack.push_back({r.off1 + ix, r.off2 + iy, r.len1 - ix, r.len2 - iy});
    m_stack.push_back({r.off1, r.off2, ix, iy});
    return true;
}

// Advances both sides by one, so both sequences must hold an item at the next index.
void TDiff::appendMatch()
{
    m_last.Kind = dkMatch;
    ++m_last.Index1;
    ++m_last.Index2;
    m_last.Value1 = m_seq1[m_last.Index1];
    m_last.Value2 = m_seq2[m_last.Index2];
    m_last.MarkColor = 0;
    m_changes.push_back(m_last);
    ++m_stats.Matches;
}

void TDiff::appendChange(int off1, int range, DiffKind kind)
{
    // Every item of side 1 before off1 that no row has used yet is written as a match before the
    // change itself.
    while (m_last.Index1 < off1 - 1)
        appendMatch();
    switch (kind) {
    case dkMatch:
        for (int i = 0; i < range; ++i)
            appendMatch();
        break;
    case dkAdd:
        for (int i = 0; i < range; ++i) {
            // With deletions of items 3, 4 and 5 trailing and two additions coming, the first
            // addition pairs with 3 and the second with 4, as the scan back stops at the modify
            // row; m_last.Kind stays dkDelete until the last deletion is paired, so the rows
            // become modify, modify, delete.
            if (m_last.Kind == dkDelete) {
                // The addition pairs with the first unpaired deletion of the trailing run.
                size_t first = m_changes.size() - 1;
                while (first > 0 && m_changes[first - 1].Kind == dkDelete)
                    --first;
                CompareRecord &c = m_changes[first];
                c.Kind = dkModify;
                --m_stats.Deletes;
                ++m_stats.Modifies;
                // m_last.Index2 advances although m_last is no row, so the next addition or match
                // continues after the paired item.
                ++m_last.Index2;
                c.Index2 = m_last.Index2;
                c.Value2 = m_seq2[m_last.Index2];
                if (first == m_changes.size() - 1)
                    m_last.Kind = dkModify;
            } else {
                m_last.Kind = dkAdd;
                m_last.Value1 = 0;
                ++m_last.Index2;
                m_last.Value2 = m_seq2[m_last.Index2];
                m_last.MarkColor = 0;
                m_changes.push_back(m_last);
                ++m_stats.Adds;
            }
        }
        break;
    case dkDelete:
        for (int i = 0; i < range; ++i) {
            // The same pairing with the sides swapped: deletions after a run of additions turn
            // those additions into modify rows.
            if (m_last.Kind == dkAdd) {
                size_t first = m_changes.size() - 1;
                while (first > 0 && m_changes[first - 1].Kind == dkAdd)
                    --first;
                CompareRecord &c = m_changes[first];
                c.Kind = dkModify;
                --m_stats.Adds;
                ++m_stats.Modifies;
                ++m_last.Index1;
                c.Index1 = m_last.Index1;
                c.Value1 = m_seq1[m_last.Index1];
                if (first == m_changes.size() - 1)
                    m_last.Kind = dkModify;
            } else {
                m_last.Kind = dkDelete;
                m_last.Value2 = 0;
                ++m_last.Index1;
                m_last.Value1 = m_seq1[m_last.Index1];
                m_last.MarkColor = 0;
                m_changes.push_back(m_last);
                ++m_stats.Deletes;
            }
        }
        break;
    // The search never asks for modify rows; they only come from pairing.
    case dkModify:
        break;
    }
}

} // namespace Mq::Editing::Compare
