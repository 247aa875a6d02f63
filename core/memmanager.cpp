// SPDX-License-Identifier: GPL-3.0-or-later
#include "memmanager.h"

#include "taggedtext.h"
#include "timecode.h"

#include <QSet>

#include <algorithm>

namespace Mq::Core {

namespace {
// The line separator of the large-string form: every line written is followed by it, and reading
// splits on it.
const QString CrLf = QStringLiteral("\r\n");
}

// A new document holds one record, the zero subtitle: InitMQText with in cue 0 ms and out cue
// FramesToMs(8). The metadata is a fresh shared block, which Clone later shares.
TMemManager::TMemManager() : m_meta(std::make_shared<MetaData>())
{
    MQText zero = InitMQText();
    zero.InCue = 0;
    zero.OutCue = FramesToMs(8);
    m_texts.push_back(zero);
}

// The delegated constructor pushes the zero subtitle while m_view is still null, so the view is
// sent no rowInserted for it.
TMemManager::TMemManager(IDocumentView *view) : TMemManager()
{
    m_view = view;
}

// A view still bound is told, inside an update bracket, that it now has no rows, so it does not
// keep rows for a document that is gone.
TMemManager::~TMemManager()
{
    if (m_view) {
        UpdateBracket bracket(m_view);
        m_view->rowsReset(0);
    }
}

// Valid indexes run from 0 to Count()-1, so in an empty document every index throws.
void TMemManager::checkIndex(const char *op, int index) const
{
    if (index < 0 || index >= Count())
        throw ERangeError(op, index);
}

// Valid line numbers run from 0 to MaxLines-1.
void TMemManager::checkLine(const char *op, int line) const
{
    if (line < 0 || line >= MaxLines)
        throw ERangeError(op, line);
}

// Removes every record, the zero subtitle included, and clears the metadata in place, so clones
// that share m_meta see it cleared too. The undo and redo lists, the ignored words and the current
// index are left as they are.
void TMemManager::Clear()
{
    m_texts.clear();
    m_meta->Clear();
    if (m_view) {
        UpdateBracket bracket(m_view);
        m_view->rowsReset(0);
    }
}

// Only the pointer to the metadata is copied, so a metadata change made through either document is
// seen by both.
std::unique_ptr<TMemManager> TMemManager::Clone() const
{
    auto clone = std::make_unique<TMemManager>();
    clone->m_texts = m_texts;
    clone->m_meta = m_meta;
    return clone;
}

// The view gets one reset to n rows rather than one signal per added or removed row.
void TMemManager::SetCount(int n)
{
    if (n < 0)
        throw ERangeError("SetCount", n);
    m_texts.resize(size_t(n));
    if (m_view) {
        UpdateBracket bracket(m_view);
        m_view->rowsReset(n);
    }
}

void TMemManager::Add(const MQText &text)
{
    insertRecord(Count(), text);
}

// One update bracket covers every insert. Into an empty document the list is moved whole. Rows are
// then announced from the old count on: for example, 3 records plus 2 new ones gives rowInserted
// for 3 and 4.
void TMemManager::Append(MQTexts texts)
{
    UpdateBracket bracket(m_view);
    const int oldCount = Count();
    if (m_texts.isEmpty())
        m_texts = std::move(texts);
    else
        m_texts.append(std::move(texts));
    if (m_view) {
        for (int i = oldCount; i < Count(); ++i)
            m_view->rowInserted(i);
    }
}

void TMemManager::AddEmpty()
{
    Add(InitMQText());
}

// Neither checks index; Put rejects negative indexes and the other callers check their own. An
// index past the end grows the list with default records. For example, with Count 2 and index 4,
// the list is resized to 5, rows 2, 3 and 4 are announced as inserted, then row 4 as changed.
void TMemManager::putRecord(int index, const MQText &text)
{
    UpdateBracket bracket(m_view);
    const int oldCount = Count();
    if (index >= oldCount)
        m_texts.resize(size_t(index) + 1);
    m_texts[size_t(index)] = text;
    if (m_view) {
        for (int i = oldCount; i < Count(); ++i)
            m_view->rowInserted(i);
        m_view->rowChanged(index);
    }
}

// No bounds check; Add and Insert keep index within 0..Count().
void TMemManager::insertRecord(int index, const MQText &text)
{
    UpdateBracket bracket(m_view);
    m_texts.insert(m_texts.begin() + index, text);
    if (m_view)
        m_view->rowInserted(index);
}

// No bounds check; Delete and the undo code check the index first.
void TMemManager::deleteRecord(int index)
{
    UpdateBracket bracket(m_view);
    m_texts.erase(m_texts.begin() + index);
    if (m_view)
        m_view->rowRemoved(index);
}

// Only negative indexes are rejected here; larger ones grow the document in putRecord.
void TMemManager::Put(int index, const MQText &text)
{
    if (index < 0)
        throw ERangeError("Put", index);
    putRecord(index, text);
}

// An index equal to Count() appends.
void TMemManager::Insert(int index, const MQText &text)
{
    if (index < 0 || index > Count())
        throw ERangeError("Insert", index);
    insertRecord(index, text);
}

void TMemManager::Delete(int index)
{
    checkIndex("Delete", index);
    deleteRecord(index);
}

MQText TMemManager::Get(int index) const
{
    return At(index);
}

// The reference stays valid only until the record list is next changed.
const MQText &TMemManager::At(int index) const
{
    checkIndex("Get", index);
    return m_texts[size_t(index)];
}

// Works on a copy: with keepTags false, the markers are stripped from every line and the tag list
// is emptied, and the document itself is not changed.
MQText TMemManager::GetWithoutTags(int index, bool keepTags) const
{
    MQText text = Get(index);
    if (!keepTags) {
        for (QString &line : text.Lines)
            line = StripTagMarkers(line);
        text.Tags.clear();
    }
    return text;
}

QString TMemManager::GetIntoString(int index, int line) const
{
    checkIndex("GetIntoString", index);
    checkLine("GetIntoString", line);
    return m_texts[size_t(index)].Lines[size_t(line)];
}

QString TMemManager::GetAllIntoLargeString(int index, bool allLines) const
{
    checkIndex("GetAllIntoLargeString", index);
    return LinesToLargeString(m_texts[size_t(index)], allLines);
}

QString TMemManager::LinesToLargeString(const MQText &text, bool allLines)
{
    int first = 0;
    while (first < MaxLines && text.Lines[size_t(first)].isEmpty())
        ++first;
    if (first == MaxLines)
        return {};
    QString s;
    for (int i = allLines ? 0 : first; i < MaxLines; ++i)
        s += text.Lines[size_t(i)] + CrLf;
    return s;
}

// Only the lines the string reaches are replaced; the cues, the alignment, the tags and any upper
// lines the string does not reach keep their values.
void TMemManager::SetAllFromLargeString(int index, const QString &s)
{
    checkIndex("SetAllFromLargeString", index);
    MQText text = m_texts[size_t(index)];
    LargeStringToLines(text.Lines, s);
    putRecord(index, text);
}

// Fills lines from the bottom up. Each pass drops one trailing CRLF and takes the text after the
// previous CRLF as line n. Tracing "a\r\nb\r\n": the first pass leaves "a\r\nb", takes "b" as the
// last line and keeps "a\r\n"; the second pass leaves "a", finds no CRLF, sets the line above to
// "a" and returns. If s holds more than MaxLines lines, the earliest ones are left out.
void TMemManager::LargeStringToLines(std::array<QString, MaxLines> &lines, QString s)
{
    for (int n = MaxLines - 1; n >= 0; --n) {
        if (s.isEmpty())
            return;
        const qsizetype last = s.lastIndexOf(CrLf);
        if (last >= 0)
            s.remove(last, 2);
        const qsizetype previous = s.lastIndexOf(CrLf);
        if (previous < 0) {
            lines[size_t(n)] = s;
            return;
        }
        lines[size_t(n)] = s.mid(previous + 2);
        s.truncate(previous + 2);
    }
}

// Shifts every line and its alignment up by one, losing the top line, then puts the new line and
// alignment in the bottom slot.
void TMemManager::InsertLine(int index, const QString &line, uint8_t alignment)
{
    checkIndex("InsertLine", index);
    MQText text = m_texts[size_t(index)];
    std::move(text.Lines.begin() + 1, text.Lines.end(), text.Lines.begin());
    std::move(text.Alignment.begin() + 1, text.Alignment.end(), text.Alignment.begin());
    text.Lines[MaxLines - 1] = line;
    text.Alignment[MaxLines - 1] = alignment;
    putRecord(index, text);
}

uint8_t TMemManager::GetAlignment(int index, int line) const
{
    checkIndex("GetAlignment", index);
    checkLine("GetAlignment", line);
    return m_texts[size_t(index)].Alignment[size_t(line)];
}

void TMemManager::SetAlignment(int index, int line, uint8_t alignment)
{
    checkIndex("SetAlignment", index);
    checkLine("SetAlignment", line);
    MQText text = m_texts[size_t(index)];
    text.Alignment[size_t(line)] = alignment;
    putRecord(index, text);
}

// A which of 1 selects the in cue; any other value selects the out cue.
int32_t TMemManager::GetTime(int index, uint8_t which) const
{
    checkIndex("GetTime", index);
    const MQText &t = m_texts[size_t(index)];
    return which == 1 ? t.InCue : t.OutCue;
}

// PushUndo runs before putRecord, so it still sees the old record at index and can save that. A
// step is recorded only when recordUndo is set and an undo callback is installed.
void TMemManager::InsertTime(int index, int32_t time, bool recordUndo, uint8_t which)
{
    checkIndex("InsertTime", index);
    MQText text = m_texts[size_t(index)];
    (which == 1 ? text.InCue : text.OutCue) = time;
    if (recordUndo && m_undoCallBack)
        PushUndo(text, index, ukGeneral);
    // Repainting the row keeps its "no cues" colour from outliving a captured cue.
    putRecord(index, text);
}

void TMemManager::SetTime(int index, int32_t time, uint8_t which)
{
    InsertTime(index, time, true, which);
}

// Counts every character except spaces over all lines; tag marker characters in the lines are
// counted too.
int TMemManager::GetAllCharCount(int index) const
{
    checkIndex("GetAllCharCount", index);
    int count = 0;
    for (const QString &line : m_texts[size_t(index)].Lines)
        count += int(line.size() - line.count(QLatin1Char(' ')));
    return count;
}

bool TMemManager::HasText(int index) const
{
    const MQText &t = At(index);
    return std::any_of(t.Lines.begin(), t.Lines.end(),
                       [](const QString &l) { return !l.isEmpty(); });
}

bool TMemManager::EqualsAt(const MQText &text, int index) const
{
    return SameRecord(text, At(index));
}

// Only records whose snapped cues differ from the stored ones are rewritten. One bracket covers
// them all, and the warning is appended at most once.
bool TMemManager::AlignTimesToFrames(QStringList *warnings)
{
    bool changed = false;
    UpdateBracket bracket(m_view);
    for (int i = 0; i < Count(); ++i) {
        MQText text = m_texts[size_t(i)];
        const int32_t in = SnapToFrame(text.InCue), out = SnapToFrame(text.OutCue);
        if (in == text.InCue && out == text.OutCue)
            continue;
        text.InCue = in;
        text.OutCue = out;
        putRecord(i, text);
        changed = true;
    }
    if (changed && warnings)
        warnings->append(QStringLiteral("Corrected timecodes that were not completely aligned by "
                                        "miliseconds to the current framerate."));
    return changed;
}

// The whole document is first saved as one modified-range undo step. The stable sort by in cue
// puts records with -1 first, because -1 is the smallest value, and the stable partition then
// moves them to the end in their order. For example, in cues 500, -1, 100 sort to -1, 100, 500 and
// end as 100, 500, -1. The view is told that every row changed, not that rows moved.
void TMemManager::SortByInCue()
{
    PushRangeUndo(0, Count() - 1, urModified);
    std::stable_sort(m_texts.begin(), m_texts.end(),
                     [](const MQText &a, const MQText &b) { return a.InCue < b.InCue; });
    const bool anySet =
        std::any_of(m_texts.begin(), m_texts.end(), [](const MQText &t) { return t.InCue != -1; });
    if (anySet)
        std::stable_partition(m_texts.begin(), m_texts.end(),
                              [](const MQText &t) { return t.InCue != -1; });
    if (m_view) {
        UpdateBracket bracket(m_view);
        for (int i = 0; i < Count(); ++i)
            m_view->rowChanged(i);
    }
}

// Works by list order, not by minimum or maximum. The start is the in cue of the first record that
// has one, skipping the zero subtitle unless includeZeroSubtitle is set; the stop is the out cue
// of the last record that has one. The result is false when either is missing, for example in an
// empty document.
bool TMemManager::GetStatistics(int32_t &startTime, int32_t &stopTime,
                                bool includeZeroSubtitle) const
{
    startTime = -1;
    stopTime = -1;
    for (const MQText &t : m_texts) {
        if (t.InCue == -1 || (!includeZeroSubtitle && IsZeroSubtitle(t)))
            continue;
        startTime = t.InCue;
        break;
    }
    for (auto it = m_texts.rbegin(); it != m_texts.rend(); ++it) {
        if (it->OutCue != -1) {
            stopTime = it->OutCue;
            break;
        }
    }
    return startTime != -1 && stopTime != -1;
}

// The cues are compared as frame numbers, so any millisecond values that MsToFrames maps to frames
// 0 and 8 match.
bool TMemManager::IsZeroSubtitle(const MQText &text)
{
    return MsToFrames(text.InCue) == 0 && MsToFrames(text.OutCue) == 8 &&
           std::all_of(text.Lines.begin(), text.Lines.end(),
                       [](const QString &line) { return line.isEmpty(); });
}

bool TMemManager::HasZeroSubtitle() const
{
    return !m_texts.empty() && IsZeroSubtitle(m_texts.front());
}

// The index is stored even when it is out of range or no view is visible; only an in-range index
// selects a row.
void TMemManager::SetCurrent(int index)
{
    m_current = index;
    if (!m_view || !m_view->isVisible())
        return;
    UpdateBracket bracket(m_view);
    if (index >= 0 && index < Count())
        m_view->selectRow(index, m_centreRow);
}

void TMemManager::AddIgnoredWord(const QString &word)
{
    m_ignoredWords.append(word);
}

// An exact, case-sensitive match against the words added so far.
bool TMemManager::IsIgnoredWord(const QString &word) const
{
    return m_ignoredWords.contains(word, Qt::CaseSensitive);
}

// Rows and indexes are the same numbers; the result is -1 when no view is bound or the row is out
// of range.
int TMemManager::IndexOfNode(int row) const
{
    return (m_view && row >= 0 && row < Count()) ? row : -1;
}

int TMemManager::NodeAtIndex(int index) const
{
    return IndexOfNode(index);
}

// These return -1 when no view is bound, which is distinct from a bound view with 0 selected.
int TMemManager::SelectedCount() const
{
    return m_view ? m_view->selectedCount() : -1;
}

int TMemManager::FirstSelected() const
{
    return m_view ? m_view->firstSelected() : -1;
}

int TMemManager::LastSelected() const
{
    return m_view ? m_view->lastSelected() : -1;
}

} // namespace Mq::Core
