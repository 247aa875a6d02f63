// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo. Each undone action keeps its own after-state, so redo never depends on which
// subtitle was current, on a step that could not be recorded, or on a later forced record.
#include "memmanager.h"

namespace Mq::Core {

namespace {

// The non-empty lines, each followed by CR.
QString rowsText(const MQText &text)
{
    QString s;
    for (const QString &line : text.Lines)
        if (!line.isEmpty())
            s += line + QLatin1Char('\r');
    return s;
}

void dropFinalCr(QString &s)
{
    if (s.endsWith(QLatin1Char('\r')))
        s.chop(1);
}

} // namespace

// A range step with an unknown sub-kind gives an empty text; any other unknown kind gives
// "Unknown".
QString GetUndoKindText(const UndoMQText &step)
{
    switch (step.Kind) {
    case ukGeneral:
        return QStringLiteral("General undo");
    case ukTyping:
        return QStringLiteral("Typing");
    case ukSplit:
        return QStringLiteral("Split subtitle");
    case ukMerge:
        return QStringLiteral("Merge subtitle");
    case ukDelete:
        return QStringLiteral("Delete subtitle");
    case ukInsert:
        return QStringLiteral("Insert subtitle");
    case ukRange:
        switch (step.SubKind) {
        case urDeleted:
            return QStringLiteral("Deleted range");
        case urModified:
            return QStringLiteral("Modified range");
        case urInserted:
            return QStringLiteral("Inserted range");
        default:
            return {};
        }
    default:
        return QStringLiteral("Unknown");
    }
}

void TMemManager::notify(const QString &text) const
{
    if (m_undoCallBack)
        m_undoCallBack(text);
}

// If the saved top step is among those dropped, no place in the list can match the saved state
// again until MarkSaved.
void TMemManager::dropRedo()
{
    for (const RedoEntry &entry : m_redo)
        for (const auto &step : entry.steps)
            if (step.get() == m_savedTop)
                m_savedMarkValid = false;
    m_redo.clear();
}

void TMemManager::forgetMarkOnTop()
{
    // The coming change joins the top step: the place that was saved holds it too.
    if (UndoTop() == m_savedTop)
        m_savedMarkValid = false;
}

void TMemManager::MarkSaved()
{
    m_savedTop = UndoTop();
    m_savedMarkValid = true;
}

bool TMemManager::AtSavedMark() const
{
    return m_savedMarkValid && UndoTop() == m_savedTop;
}

// A new step makes every redo entry stale, so the list is dropped. The callback gets the bottom
// line of the saved record.
void TMemManager::recordStep(const MQText &text, int index, int kind)
{
    auto step = std::make_unique<UndoMQText>();
    step->Text = text;
    step->Index = index;
    step->Kind = kind;
    m_undo.push_back(std::move(step));
    dropRedo();
    notify(text.Lines[MaxLines - 1]);
}

// text is the record about to be written. For General and Typing, the record currently at index is
// saved, not text. An out-of-range index records nothing.
void TMemManager::PushUndo(const MQText &text, int index, int kind)
{
    if (index < 0 || index >= Count())
        return;
    const MQText &current = m_texts[size_t(index)];
    // Typing saves the old record like General, so that undoing it visibly undoes it.
    if (kind == ukGeneral || kind == ukTyping) {
        if (m_undo.empty()) {
            if (!SameRecord(text, current))
                recordStep(current, index, kind);
            return;
        }
        const UndoMQText &top = *m_undo.back();
        if (kind == ukGeneral) {
            if (SameRecord(text, current))
                return;
            // The change is folded into the top step rather than given one of its own: same index,
            // and either the top step already holds text or the top step is a split or a merge.
            if (top.Index == index &&
                (SameRecord(text, top.Text) || top.Kind == ukSplit || top.Kind == ukMerge)) {
                forgetMarkOnTop();
                return;
            }
        } else if (SameRecord(text, top.Text)) {
            if (!SameRecord(text, current))
                forgetMarkOnTop();
            return;
        }
        recordStep(current, index, kind);
        return;
    }
    switch (kind) {
    case ukSplit:
    case ukDelete:
    case ukInsert:
        // For these kinds, text itself is saved: the record before the split, the deleted record,
        // or the inserted record.
        recordStep(text, index, kind);
        break;
    case ukMerge:
        // Both parts are needed to take a merge apart again.
        if (index + 1 >= Count())
            return;
        recordStep(text, index, kind);
        recordStep(m_texts[size_t(index) + 1], index, kind);
        break;
    default:
        break;
    }
}

// The range is clamped to the document; for example, first -3 and last 100 with 10 records saves
// records 0 to 9. A step is pushed even when the clamped range is empty.
void TMemManager::PushRangeUndo(int first, int last, int subKind)
{
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    auto step = std::make_unique<UndoMQText>();
    step->Kind = ukRange;
    step->SubKind = subKind;
    step->Index = first;
    for (int i = first; i <= last; ++i)
        step->Range.push_back(m_texts[size_t(i)]);
    m_undo.push_back(std::move(step));
    dropRedo();
    notify(QStringLiteral("Range undo"));
}

void TMemManager::JoinLastUndoSteps()
{
    if (m_undo.size() >= 2)
        m_undo.back()->JoinedToPrevious = true;
}

// Each step's joined flag is read before that step is popped, so undoing continues while the step
// just undone was joined to the one below. The index returned is that of the first step undone.
int TMemManager::Undo()
{
    if (m_undo.empty())
        return -1;
    bool joined = m_undo.back()->JoinedToPrevious;
    const int index = undoOne();
    while (joined && !m_undo.empty()) {
        joined = m_undo.back()->JoinedToPrevious;
        undoOne();
    }
    return index;
}

// Keeps redoing while the next entry's top step is marked as joined to the entry just redone; the
// index returned is the last one redone.
int TMemManager::Redo()
{
    int index = redoOne();
    while (index >= 0 && !m_redo.empty() && m_redo.back().steps.back()->JoinedToPrevious)
        index = redoOne();
    return index;
}

// Every index is checked before anything changes, so a bad step throws with the document and both
// lists untouched.
int TMemManager::undoOne()
{
    const UndoMQText &s = *m_undo.back();
    const int i = s.Index, n = Count();
    // A merge is undone as a pair whenever two steps exist, matching the two steps PushUndo
    // records for it.
    const int groupSize = (s.Kind == ukMerge && m_undo.size() >= 2) ? 2 : 1;
    const int range = int(s.Range.size());

    // Check every index before anything changes.
    bool valid = i >= 0;
    switch (s.Kind) {
    case ukSplit:
        valid = valid && i + 1 < n;
        break;
    case ukDelete:
        valid = valid && i <= n;
        break;
    case ukRange:
        valid = valid && (s.SubKind == urInserted ? i + range <= n : i <= n);
        break;
    default:
        valid = valid && i < n;
        break;
    }
    if (!valid)
        throw ERangeError("Undo", i);

    // Captures the state that redo must restore: both halves for a split, the one record for a
    // merge, an insert or a plain edit, nothing for a delete, and for a modified range the current
    // rows, with InitMQText for rows past the end.
    RedoEntry entry;
    switch (s.Kind) {
    case ukSplit:
        entry.after = {m_texts[size_t(i)], m_texts[size_t(i) + 1]};
        break;
    case ukMerge:
    case ukInsert:
        entry.after = {m_texts[size_t(i)]};
        break;
    case ukDelete:
        break;
    case ukRange:
        if (s.SubKind == urModified)
            for (int b = 0; b < range; ++b)
                entry.after.push_back(i + b < n ? m_texts[size_t(i + b)] : InitMQText());
        break;
    default:
        entry.after = {m_texts[size_t(i)]};
        break;
    }
    if ((s.Kind <= ukTyping || s.Kind == ukDelete || s.Kind == ukInsert) && i < n)
        notify(m_texts[size_t(i)].Lines[MaxLines - 1]);

    UpdateBracket bracket(m_view);
    switch (s.Kind) {
    case ukSplit:
        putRecord(i, s.Text);
        deleteRecord(i + 1);
        break;
    // Deletes the merged record, inserts the second part, then inserts the first part before it.
    // For example, a merged record at 3 becomes the first part at 3 and the second part at 4.
    case ukMerge:
        deleteRecord(i);
        insertRecord(i, s.Text);
        if (groupSize == 2)
            insertRecord(i, m_undo[m_undo.size() - 2]->Text);
        break;
    case ukDelete:
        insertRecord(i, s.Text);
        break;
    case ukInsert:
        deleteRecord(i);
        break;
    case ukRange:
        // The rows of an inserted range are all deleted at i, since each deletion shifts the next
        // row up into i.
        for (int b = 0; b < range; ++b) {
            if (s.SubKind == urDeleted)
                insertRecord(i + b, s.Range[size_t(b)]);
            else if (s.SubKind == urInserted)
                deleteRecord(i);
            else if (s.SubKind == urModified)
                putRecord(i + b, s.Range[size_t(b)]);
        }
        break;
    default:
        putRecord(i, s.Text);
        break;
    }

    // Both merge steps leave the undo list, bottom first, so redo can push them back in their
    // original order.
    entry.steps.resize(size_t(groupSize));
    for (int k = groupSize - 1; k >= 0; --k) {
        entry.steps[size_t(k)] = std::move(m_undo.back());
        m_undo.pop_back();
    }
    m_redo.push_back(std::move(entry));
    return i;
}

// Returns -1 with nothing to redo. It reads the entry's bottom step and restores the stored
// after-state rather than recomputing it.
int TMemManager::redoOne()
{
    if (m_redo.empty())
        return -1;
    RedoEntry &entry = m_redo.back();
    const UndoMQText &p = *entry.steps.front();
    const int i = p.Index, n = Count();
    const int range = int(p.Range.size());

    bool valid = i >= 0;
    switch (p.Kind) {
    case ukSplit:
    case ukInsert:
        valid = valid && i <= n && !entry.after.empty();
        break;
    case ukMerge:
        valid = valid && i + 1 < n && !entry.after.empty();
        break;
    case ukRange:
        valid = valid && (p.SubKind == urDeleted ? i + range <= n : i <= n);
        break;
    case ukDelete:
        valid = valid && i < n;
        break;
    default:
        valid = valid && i < n && !entry.after.empty();
        break;
    }
    if (!valid)
        throw ERangeError("Redo", i);

    {
        UpdateBracket bracket(m_view);
        switch (p.Kind) {
        case ukSplit:
            putRecord(i, entry.after[0]);
            insertRecord(i + 1, entry.after[1]);
            break;
        case ukMerge:
            putRecord(i, entry.after[0]);
            deleteRecord(i + 1);
            break;
        case ukDelete:
            deleteRecord(i);
            break;
        case ukInsert:
            insertRecord(i, entry.after[0]);
            break;
        case ukRange:
            // A deleted range is removed again by deleting at i once for each saved row.
            for (int b = 0; b < range; ++b) {
                if (p.SubKind == urDeleted)
                    deleteRecord(i);
                else if (p.SubKind == urInserted)
                    insertRecord(i + b, p.Range[size_t(b)]);
                else if (p.SubKind == urModified)
                    putRecord(i + b, entry.after[size_t(b)]);
            }
            break;
        default:
            putRecord(i, entry.after[0]);
            break;
        }
    }
    // The same step objects return to the undo list, so the saved mark can match again once its
    // step is back on top.
    for (auto &step : entry.steps)
        m_undo.push_back(std::move(step));
    m_redo.pop_back();
    return i;
}

// Gives index -1 and an empty string when there is nothing to undo. A range step shows its first
// and last index; for example, index 4 with 3 saved rows reads "From subtitle: 4 to subtitle: 6".
// Other steps show their index and saved lines, and the final CR is dropped.
void TMemManager::GetUndoDescription(int &index, QString &s) const
{
    s.clear();
    index = -1;
    if (m_undo.empty())
        return;
    const UndoMQText &top = *m_undo.back();
    index = top.Index;
    s = GetUndoKindText(top) + QLatin1Char('\r');
    if (top.Kind == ukRange) {
        s += QStringLiteral("From subtitle: %1 to subtitle: %2")
                 .arg(top.Index)
                 .arg(top.Index + int(top.Range.size()) - 1);
    } else {
        s += QStringLiteral("At subtitle: %1\r").arg(top.Index) + rowsText(top.Text);
    }
    dropFinalCr(s);
}

void TMemManager::GetRedoDescription(int &index, QString &s) const
{
    s.clear();
    index = -1;
    if (m_redo.empty())
        return;
    // Describes the entry's bottom step, and unlike the undo text gives no line with the index.
    const UndoMQText &top = *m_redo.back().steps.front();
    index = top.Index;
    s = GetUndoKindText(top) + QLatin1Char('\r') + rowsText(top.Text);
    dropFinalCr(s);
}

} // namespace Mq::Core
