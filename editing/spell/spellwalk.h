// SPDX-License-Identifier: GPL-3.0-or-later
// The spell-check walk behind the spell-check dialog: it goes through the words of the subtitles
// from a start subtitle to the last, stops at each word that neither the engine nor the
// document's ignore list accepts, and applies the dialog's answers (ignore, ignore all, add,
// replace, replace all, undo) to the document with general undo steps.
//
// Positions are (row, column) in the shown rows of the subtitle being checked: its rows from the
// first non-empty one on, tag markers shown as "»". A shown row maps to document row
// FirstRow() + row at the same column, because every marker is shown as one character; no flat
// offset of one representation is ever used in another.
//
// Words are the runs of letters (with the marks that follow a letter); everything else, digits
// and tag markers included, separates words.
//
// The document and the engine must outlive the walk. Main thread only.
#pragma once

#include "spellengine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Mq::Core {
class TMemManager;
struct MQText;
} // namespace Mq::Core

namespace Mq::Editing::Spell {

struct WordSpan
{
    int start = 0; // column of the first character, 0-based
    int length = 0;
    bool operator==(const WordSpan &) const = default;
};

// The words of one row, in order.
QList<WordSpan> SplitWords(const QString &row);

// Replaces every whole-word, case-sensitive occurrence of word in row; returns how many.
int ReplaceWholeWords(QString &row, const QString &word, const QString &replacement);

class SpellWalk final
{
public:
    enum class State { Idle, AtWord, Finished };

    SpellWalk(Core::TMemManager &document, SpellEngine &engine);

    // SetPreDefValues and the first load: checking starts at startIndex, "Undo" is off, nothing
    // is reported. Call Check() next.
    void Start(int startIndex);
    // Walks on from the resume point to the next unknown word or the end of the document.
    State Check();

    State state() const { return m_state; }
    int Index() const { return m_index; }
    int FirstRow() const { return m_firstRow; }
    const QStringList &ShownRows() const { return m_shown; }
    bool HasWord() const { return m_state == State::AtWord; }
    const QString &Word() const { return m_word; }
    int WordRow() const { return m_wordRow; }       // in the shown rows
    int WordColumn() const { return m_wordColumn; } // 0-based
    const QStringList &Suggestions() const { return m_suggestions; }
    bool CanUndo() const { return m_canUndo; }

    // The subtitle the main window should show, -1 when none is pending; reading clears it.
    int TakeReportedIndex();
    int ReportedIndex() const { return m_reported; }

    // Each answer returns the text to show the user, empty for none.
    QString Ignore();
    QString IgnoreAll();
    QString Add();
    QString Replace(const QString &replacement);
    QString ReplaceAll(const QString &replacement);
    QString Undo();

private:
    void load(int index);
    void report(int index) { m_reported = index; }
    bool accepted(const QString &word);
    // Stores the record with a general undo step; false when nothing changed.
    bool store(int index, const Core::MQText &text);

    Core::TMemManager &m_document;
    SpellEngine &m_engine;
    State m_state = State::Idle;
    int m_index = 0;
    int m_firstRow = 0;
    QStringList m_shown;
    int m_resumeRow = 0;
    int m_resumeColumn = 0;
    QString m_word;
    int m_wordRow = 0;
    int m_wordColumn = 0;
    QStringList m_suggestions;
    int m_startUndoCount = 0;
    bool m_canUndo = false;
    int m_reported = -1;
    // Words the engine accepted during one Check(); the engine cannot change meanwhile.
    QHash<QString, bool> m_known;
};

} // namespace Mq::Editing::Spell
