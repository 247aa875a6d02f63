// SPDX-License-Identifier: GPL-3.0-or-later
// TDiff aligns two sequences of 32-bit values (line hashes) into change rows: matches, additions,
// deletions and modifications (a deletion paired with an addition). It is Myers' middle-snake
// search in linear space, run from an explicit stack of ranges. The loops keep a fixed order, so
// the same input always gives the same rows. The script is valid (side 1 edited by the rows gives
// side 2) and near-minimal: the overlap test is not limited by the parity of the diagonal
// distance, so now and then a row pairs two items where a longer match existed.
//
// Threads: Execute runs on the calling thread (a worker or the GUI); Cancel may be called from any
// thread while it runs. Everything else belongs to the thread that owns the object and must not be
// called while Execute runs. The sequences are only read during Execute and are not kept.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace Mq::Editing::Compare {

enum DiffKind : uint8_t { dkMatch = 0, dkAdd = 1, dkDelete = 2, dkModify = 3 };

struct CompareRecord
{
    DiffKind Kind = dkMatch;
    uint32_t MarkColor = 0; // the user's mark as 0xRRGGBB; 0 = none
    int32_t Index1 = -1;    // for dkAdd: the last item of sequence 1 before it (-1 at the start)
    int32_t Index2 = -1;    // for dkDelete: the last item of sequence 2 before it
    int32_t Value1 = 0;     // 0 for dkAdd
    int32_t Value2 = 0;     // 0 for dkDelete

    bool operator==(const CompareRecord &) const = default;
};

struct TDiffStats
{
    int32_t Matches = 0;
    int32_t Adds = 0;
    int32_t Deletes = 0;
    int32_t Modifies = 0;

    bool operator==(const TDiffStats &) const = default;
};

class TDiff final
{
public:
    // Called on the thread running Execute every 1024 steps of one range's search; it may call
    // Cancel. Execute notices the cancel right after the hook returns.
    using PumpHook = std::function<void()>;

    TDiff() = default;
    TDiff(const TDiff &) = delete;
    TDiff &operator=(const TDiff &) = delete;

    void SetPumpHook(PumpHook hook) { m_pump = std::move(hook); }

    // True when the change list is complete. False when Execute is already running (nothing is
    // touched) or the run was cancelled (the list is then empty).
    bool Execute(const int32_t *seq1, const int32_t *seq2, int length1, int length2);
    bool Execute(const std::vector<int32_t> &seq1, const std::vector<int32_t> &seq2);
    void Cancel() { m_cancelled.store(true); }
    void Clear();

    int ChangeCount() const { return int(m_changes.size()); }
    CompareRecord GetChange(int index) const { return m_changes.at(size_t(index)); }
    // The record itself, so that the caller can set its MarkColor.
    CompareRecord &ChangeRecord(int index) { return m_changes.at(size_t(index)); }
    const std::vector<CompareRecord> &Changes() const { return m_changes; }
    const TDiffStats &DiffStats() const { return m_stats; }

private:
    // Tests: feeds an edit script to the row building directly, for scripts the search does not
    // make today.
    friend struct TDiffScriptPeer;

    struct Range
    {
        int off1, off2, len1, len2;
    };

    void diffRange(Range r);
    // After the last range: the rows' post-pass and the trailing matches.
    void finishChanges(int length1);
    bool forwardSnake(const Range &r, int k);
    bool backwardSnake(const Range &r, int k);
    bool pushHalves(const Range &r, int64_t x, int64_t y);
    void appendChange(int off1, int range, DiffKind kind);
    void appendMatch();
    int32_t &fwd(int k) { return m_forward[size_t(k + m_diagonalOffset)]; }
    int32_t &bwd(int k) { return m_backward[size_t(k + m_diagonalOffset)]; }

    std::vector<CompareRecord> m_changes;
    CompareRecord m_last;
    TDiffStats m_stats;
    std::vector<Range> m_stack;
    std::vector<int32_t> m_forward, m_backward;
    int m_diagonalOffset = 0;
    const int32_t *m_seq1 = nullptr;
    const int32_t *m_seq2 = nullptr;
    std::atomic<bool> m_cancelled{false};
    bool m_executing = false;
    PumpHook m_pump;
};

} // namespace Mq::Editing::Compare
