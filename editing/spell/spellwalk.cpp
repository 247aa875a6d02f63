// SPDX-License-Identifier: GPL-3.0-or-later
#include "spellwalk.h"

#include <core/memmanager.h>
#include <core/taggedtext.h>

namespace Mq::Editing::Spell {

namespace {

// The code point at i and its length in UTF-16 units; a lone surrogate counts as itself.
char32_t codePointAt(const QString &s, int i, int &units)
{
    const QChar c = s[i];
    // Only a high surrogate followed by a low one forms a pair; U+1D400 takes two units and is
    // returned whole, so a letter beyond the basic plane is tested as one code point.
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    units = 1;
    return c.unicode();
}

} // namespace

QList<WordSpan> SplitWords(const QString &row)
{
    QList<WordSpan> words;
    // -1 while no word is open, else the column where the current word began.
    int start = -1;
    for (int i = 0; i < row.size();) {
        int units = 1;
        const char32_t cp = codePointAt(row, i, units);
        // Accents typed as separate marks stay with their letter.
        const bool inWord = QChar::isLetter(cp) || (start >= 0 && QChar::isMark(cp));
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            words.append({start, i - start});
            start = -1;
        }
        i += units;
    }
    // Closes a word that runs to the end of the row; for " ab  c" the spans are {1,2} and {5,1}.
    if (start >= 0)
        words.append({start, int(row.size()) - start});
    return words;
}

int ReplaceWholeWords(QString &row, const QString &word, const QString &replacement)
{
    if (word.isEmpty())
        return 0;
    // Spans are taken once from the unchanged row, and the inserted replacement is never searched
    // again.
    const QList<WordSpan> words = SplitWords(row);
    int count = 0;
    // Going from the last span back keeps the starts of the spans not yet visited valid when the
    // replacement has another length; "cat1cat" with "x" becomes "x1x".
    for (auto it = words.crbegin(); it != words.crend(); ++it) {
        // Only a whole span matches, so "cat" inside "concat" is left alone.
        if (QStringView(row).mid(it->start, it->length) == word) {
            row.replace(it->start, it->length, replacement);
            ++count;
        }
    }
    return count;
}

SpellWalk::SpellWalk(Core::TMemManager &document, SpellEngine &engine)
    : m_document(document), m_engine(engine)
{}

void SpellWalk::Start(int startIndex)
{
    // Also sets Undo's floor: only undo steps pushed after this call are ever undone by the walk.
    m_state = State::Idle;
    m_reported = -1;
    m_startUndoCount = m_document.UndoCount();
    m_canUndo = false;
    m_word.clear();
    m_suggestions.clear();
    // A negative start is treated as 0; a start past the end loads nothing, so Check finishes at
    // once.
    load(std::max(startIndex, 0));
}

void SpellWalk::load(int index)
{
    m_index = index;
    m_shown.clear();
    m_resumeRow = 0;
    m_resumeColumn = 0;
    // MaxLines means "no non-empty row found yet"; it stays when every row is empty, leaving
    // m_shown empty.
    m_firstRow = Core::MaxLines;
    if (index < 0 || index >= m_document.Count())
        return;
    const Core::MQText &text = m_document.At(index);
    for (int row = 0; row < Core::MaxLines; ++row) {
        // Leading empty rows are skipped; after the first non-empty row every row is shown, empty
        // ones included, so shown row r is document row m_firstRow + r.
        if (m_firstRow == Core::MaxLines && text.Lines[row].isEmpty())
            continue;
        if (m_firstRow == Core::MaxLines)
            m_firstRow = row;
        int markers = 0;
        m_shown.append(Core::ShowTagMarkers(text.Lines[row], markers));
    }
}

bool SpellWalk::accepted(const QString &word)
{
    // The document's list is asked on every call and never cached, so a word added by IgnoreAll
    // takes effect at once.
    if (m_document.IsIgnoredWord(word))
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.cend())
        return *known;
    const bool ok = m_engine.isAcceptable(word);
    m_known.insert(word, ok);
    return ok;
}

SpellWalk::State SpellWalk::Check()
{
    // Clearing m_known here makes a word cached as unknown be asked again after Add.
    m_known.clear();
    m_suggestions.clear();
    m_word.clear();
    while (m_index >= 0 && m_index < m_document.Count()) {
        for (int r = m_resumeRow; r < m_shown.size(); ++r) {
            const QString &row = m_shown[r];
            for (const WordSpan &w : SplitWords(row)) {
                // On the resume row, words starting before the resume column were already handled;
                // after a stop at "teh" in "teh zq" the column is 3 and "zq" at 4 is checked.
                if (r == m_resumeRow && w.start < m_resumeColumn)
                    continue;
                const QString word = row.mid(w.start, w.length);
                if (accepted(word))
                    continue;
                m_word = word;
                m_wordRow = r;
                m_wordColumn = w.start;
                // The resume point is the end of this word, so the Check after Ignore goes on with
                // the next one.
                m_resumeRow = r;
                m_resumeColumn = w.start + w.length;
                m_suggestions = m_engine.suggest(word);
                report(m_index);
                return m_state = State::AtWord;
            }
        }
        // After the last subtitle the walk finishes without loading past the end.
        if (m_index + 1 >= m_document.Count())
            break;
        load(m_index + 1);
    }
    return m_state = State::Finished;
}

int SpellWalk::TakeReportedIndex()
{
    const int index = m_reported;
    m_reported = -1;
    return index;
}

bool SpellWalk::store(int index, const Core::MQText &text)
{
    // An unchanged record pushes no undo step.
    if (m_document.At(index) == text)
        return false;
    m_document.PushUndo(text, index, Core::ukGeneral);
    m_document.Put(index, text);
    // Only steps above the count recorded by Start make Undo available.
    m_canUndo = m_document.UndoCount() > m_startUndoCount;
    return true;
}

QString SpellWalk::Ignore()
{
    // Check resumes after the marked word; from Idle this is the first Check.
    if (m_state != State::Finished)
        Check();
    return {};
}

QString SpellWalk::IgnoreAll()
{
    if (!HasWord())
        return {};
    // Checked first so the word goes into the list only once.
    if (!m_document.IsIgnoredWord(m_word))
        m_document.AddIgnoredWord(m_word);
    Check();
    return {};
}

QString SpellWalk::Add()
{
    if (!HasWord())
        return {};
    // Without a personal list no Check runs, so the walk stays at the word.
    if (!m_engine.hasCustomDictionary())
        return QStringLiteral("Error you need to select a custom dictionary!");
    if (!m_engine.addWord(m_word))
        return QStringLiteral("The word \"%1\" could not be written to the custom dictionary.")
            .arg(m_word);
    // Check clears m_known, so the word just added is accepted from here on.
    Check();
    return {};
}

QString SpellWalk::Replace(const QString &replacement)
{
    // A marker typed into the replacement would anchor a tag the subtitle does not have.
    const QString rep = Core::StripTagMarkers(replacement);
    if (!HasWord() || rep.isEmpty())
        return {};
    if (m_index >= m_document.Count())
        return {};
    Core::MQText text = m_document.At(m_index);
    // Shown and stored rows share columns, so the shown position maps straight onto the record's
    // row.
    const int docRow = m_firstRow + m_wordRow;
    if (docRow >= Core::MaxLines ||
        QStringView(text.Lines[docRow]).mid(m_wordColumn, m_word.size()) != m_word) {
        // Edited in the meantime: check the subtitle again as it is now.
        load(m_index);
        Check();
        return QStringLiteral("The subtitle has changed; it is checked again.");
    }
    text.Lines[docRow].replace(m_wordColumn, m_word.size(), rep);
    store(m_index, text);
    // The shown row is patched in place rather than reloaded, so the resume point below stays
    // valid.
    m_shown[m_wordRow].replace(m_wordColumn, m_word.size(), rep);
    m_resumeRow = m_wordRow;
    // Checking resumes after the new text, never inside it: "tehhh zq" replaced by "the" gives
    // resume column 3, and "zq" at 4 is still found.
    m_resumeColumn = m_wordColumn + int(rep.size());
    Check();
    return {};
}

QString SpellWalk::ReplaceAll(const QString &replacement)
{
    const QString rep = Core::StripTagMarkers(replacement);
    if (!HasWord() || rep.isEmpty() || m_index >= m_document.Count())
        return {};
    const QString word = m_word;
    // Where checking resumes once the marked word's row has changed.
    int before = 0;
    for (const WordSpan &w : SplitWords(m_shown[m_wordRow])) {
        if (w.start < m_wordColumn &&
            QStringView(m_shown[m_wordRow]).mid(w.start, w.length) == word)
            ++before;
    }
    const int resumeRow = m_wordRow;
    // "teh teh teh zq" with the third "teh" marked at 8, two before it and rep "zzzz": 8 + 4 + 2 =
    // 14, the end of the third "zzzz".
    const int resumeColumn =
        m_wordColumn + int(rep.size()) + before * int(rep.size() - word.size());

    int count = 0;
    // Subtitles before the one being checked stay as they are; each changed subtitle gets one undo
    // step, and only occurrences that store recorded are counted.
    for (int i = m_index; i < m_document.Count(); ++i) {
        Core::MQText text = m_document.At(i);
        int n = 0;
        for (QString &line : text.Lines)
            n += ReplaceWholeWords(line, word, rep);
        if (n > 0 && store(i, text))
            count += n;
    }
    // Reloads the changed record before setting the resume point, since load resets it to 0,0.
    load(m_index);
    m_resumeRow = resumeRow;
    m_resumeColumn = resumeColumn;
    Check();
    return QStringLiteral("Replaced %1 occurrences of the word %2").arg(count).arg(word);
}

QString SpellWalk::Undo()
{
    // Steps pushed before Start are never undone by the walk.
    if (m_document.UndoCount() <= m_startUndoCount) {
        m_canUndo = false;
        return {};
    }
    // Read before undoing, as the first Undo changes the top.
    const bool topGeneral = m_document.UndoTop()->Kind == Core::ukGeneral;
    int index = m_document.Undo();
    // A replacement over another kind of step undoes both, never past where checking began.
    if (topGeneral && m_document.UndoCount() > m_startUndoCount &&
        m_document.UndoTop()->Kind != Core::ukGeneral)
        index = m_document.Undo();
    m_canUndo = m_document.UndoCount() > m_startUndoCount;
    if (index < 0 || index >= m_document.Count())
        return {};
    // The undone subtitle is reported and checked again from its first shown row.
    report(index);
    load(index);
    Check();
    return {};
}

} // namespace Mq::Editing::Spell
