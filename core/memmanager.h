// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle document: the records, the current index, undo and redo, the per-document ignored
// words, the metadata (shared with clones) and an optional bound list view.
// Main thread only. Indexed operations throw ERangeError and change nothing for a bad index.
#pragma once

#include "documentview.h"
#include "metadata.h"
#include "mqtext.h"
#include "rangeerror.h"
#include "undostep.h"

#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Mq::Core {

class TMemManager final
{
public:
    using UndoCallBack = std::function<void(const QString &)>;

    // A new document holds the zero subtitle: in cue 0, out cue 8 frames.
    TMemManager();
    // As above, then bound to view (which gets no row for the zero subtitle).
    explicit TMemManager(IDocumentView *view);
    ~TMemManager();
    TMemManager(const TMemManager &) = delete;
    TMemManager &operator=(const TMemManager &) = delete;

    // Whole document
    void Clear();
    // An unbound copy of all records sharing this document's metadata, with no undo history.
    std::unique_ptr<TMemManager> Clone() const;
    void SetCount(int n); // new records are zero-filled
    int Count() const { return int(m_texts.size()); }

    // Records
    void Add(const MQText &text);
    // Adds all of them at the end, taking them over (a file read whole), as Add one by one would.
    void Append(MQTexts texts);
    void AddEmpty();
    void Put(int index, const MQText &text);    // beyond the end grows the document (zero-filled)
    void Insert(int index, const MQText &text); // 0..Count
    void Delete(int index);
    MQText Get(int index) const;
    const MQText &At(int index) const; // checked like Get, without the copy
    MQText GetWithoutTags(int index, bool keepTags) const;
    QString GetIntoString(int index, int line) const;
    QString GetAllIntoLargeString(int index, bool allLines) const;
    static QString LinesToLargeString(const MQText &text, bool allLines);
    void SetAllFromLargeString(int index, const QString &s);
    static void LargeStringToLines(std::array<QString, MaxLines> &lines, QString s);
    void InsertLine(int index, const QString &line, uint8_t alignment);
    uint8_t GetAlignment(int index, int line) const;
    void SetAlignment(int index, int line, uint8_t alignment);
    int32_t GetTime(int index, uint8_t which) const; // which 1: in cue, else out cue
    void InsertTime(int index, int32_t time, bool recordUndo, uint8_t which);
    void SetTime(int index, int32_t time, uint8_t which);
    int GetAllCharCount(int index) const;
    bool HasText(int index) const;
    bool EqualsAt(const MQText &text, int index) const;
    bool AlignTimesToFrames(QStringList *warnings);
    void SortByInCue();
    bool GetStatistics(int32_t &startTime, int32_t &stopTime, bool includeZeroSubtitle) const;
    // True while subtitle 0 is still a new document's zero subtitle (IsZeroSubtitle); a file's
    // first subtitle, or one the subtitler has typed into, is a subtitle like any other.
    bool HasZeroSubtitle() const;
    // The zero subtitle a new document holds: in cue at frame 0, out cue at frame 8, no text.
    static bool IsZeroSubtitle(const MQText &text);
    const MQTexts &Texts() const { return m_texts; }

    int GetCurrent() const { return m_current; }
    void SetCurrent(int index);

    MetaData &GetMetaData() { return *m_meta; }
    const MetaData &GetMetaData() const { return *m_meta; }
    void SetMetaData(const MetaData &source) { source.AssignTo(*m_meta); }

    void AddIgnoredWord(const QString &word);
    bool IsIgnoredWord(const QString &word) const;

    // List binding. Unbind (nullptr) before the view goes away.
    IDocumentView *ListView() const { return m_view; }
    void SetListView(IDocumentView *view) { m_view = view; }
    bool CentreRow() const { return m_centreRow; }
    void SetCentreRow(bool on) { m_centreRow = on; }
    int IndexOfNode(int row) const;
    int NodeAtIndex(int index) const;
    int SelectedCount() const;
    int FirstSelected() const;
    int LastSelected() const;

    // Tags. Columns are 1-based ("insert before column X"), rows 0..11; Stop.X is the exclusive
    // end. Adding fails (false) only when 256 tags are in use even after dropping unreferenced
    // ones.
    bool AddTag(int index, QPoint start, QPoint stop, const QString &tag);
    static bool AddTagToLines(MQText &text, QPoint start, QPoint stop, const QString &tag);
    static bool AddTagPair(MQText &text, QPoint start, QPoint stop, const QString &closeTag,
                           const QString &openTag);
    void RemoveTag(int index, int tagIndex);
    static void RemoveTagFromText(MQText &text, int tagIndex);
    int FindTag(int index, const QString &text, bool forward) const;
    QStringList GetTags(int index) const;
    bool HasTags() const;
    void FixTagMarkers(int index);

    // Undo and redo
    void PushUndo(const MQText &text, int index, int kind);
    void PushRangeUndo(int first, int last, int subKind);
    // Makes the last recorded step one action with the step before it (nothing when there are
    // fewer than two): one Undo or Redo takes both.
    void JoinLastUndoSteps();
    // The step's index, -1 when there is nothing to undo; for joined steps the last recorded.
    int Undo();
    // The step's index, -1 when there is nothing to redo; for joined steps the last recorded.
    int Redo();
    void GetUndoDescription(int &index, QString &s) const;
    void GetRedoDescription(int &index, QString &s) const;
    void SetUndoCallBack(UndoCallBack callback) { m_undoCallBack = std::move(callback); }
    int UndoCount() const { return int(m_undo.size()); }
    const UndoMQText *UndoTop() const { return m_undo.empty() ? nullptr : m_undo.back().get(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The saved state is a place in the undo list: undoing or redoing back to it gives the
    // document as it was written. A new document is at it. Save moves it to the current place; a
    // new step recorded while it lies in the redo list drops it with that list, and so does a
    // change no step takes back (ForgetSavedMark): then no place is the saved state until the
    // next save.
    void MarkSaved();
    void ForgetSavedMark() { m_savedMarkValid = false; }
    bool AtSavedMark() const;

private:
    // One undone action: the steps it took off the undo list (bottom first) and what redo restores.
    struct RedoEntry
    {
        std::vector<std::unique_ptr<UndoMQText>> steps;
        MQTexts after;
    };
    int undoOne();
    int redoOne();
    // Balances the view's update bracket, also when an operation throws.
    class UpdateBracket
    {
    public:
        explicit UpdateBracket(IDocumentView *view) : m_view(view)
        {
            if (m_view)
                m_view->beginUpdate();
        }
        ~UpdateBracket()
        {
            if (m_view)
                m_view->endUpdate();
        }
        UpdateBracket(const UpdateBracket &) = delete;
        UpdateBracket &operator=(const UpdateBracket &) = delete;

    private:
        IDocumentView *m_view;
    };

    void checkIndex(const char *op, int index) const;
    void checkLine(const char *op, int line) const;
    void recordStep(const MQText &text, int index, int kind);
    void notify(const QString &text) const;
    // Before the redo list is dropped for a new step: the saved state goes with it.
    void dropRedo();
    // A change recorded by no step of its own is about to be made on top of the undo list.
    void forgetMarkOnTop();
    void putRecord(int index, const MQText &text);
    void insertRecord(int index, const MQText &text);
    void deleteRecord(int index);
    static bool makeRoomForTags(MQText &text, int needed);

    MQTexts m_texts;
    int m_current = 0;
    std::shared_ptr<MetaData> m_meta;
    QStringList m_ignoredWords;
    IDocumentView *m_view = nullptr;
    bool m_centreRow = false;
    std::vector<std::unique_ptr<UndoMQText>> m_undo;
    std::vector<RedoEntry> m_redo;
    UndoCallBack m_undoCallBack;
    // The undo list's top step at the last save (null: the list was empty); compared, never
    // dereferenced, and only while m_savedMarkValid.
    const UndoMQText *m_savedTop = nullptr;
    bool m_savedMarkValid = true;
};

} // namespace Mq::Core
