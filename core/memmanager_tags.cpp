// SPDX-License-Identifier: GPL-3.0-or-later
// The document's tag operations.
#include "memmanager.h"

#include "taggedtext.h"

#include <algorithm>

namespace Mq::Core {

namespace {

// The marker for tag k is the character FirstTagMarkerChar + k; the tag is referenced if any line
// holds that character.
bool rowReferences(const MQText &text, int tagIndex)
{
    const QChar marker(char16_t(FirstTagMarkerChar + tagIndex));
    return std::any_of(text.Lines.begin(), text.Lines.end(),
                       [&](const QString &line) { return line.contains(marker); });
}

// The column is 1-based and clamped: 0 or less inserts at the start, and a column past the end
// appends. For example, column 3 in "abc" gives "ab", the marker, then "c".
void insertMarker(QString &line, int column, int tagIndex)
{
    const int pos = std::clamp(column - 1, 0, int(line.size()));
    line.insert(pos, TagMarker(tagIndex));
}

} // namespace

// Walks from the last tag down and drops unreferenced tags only while the count plus needed
// exceeds MaxTags. Each removal renumbers only the markers above the removed tag, so going
// downward leaves the indexes still to be checked unchanged.
bool TMemManager::makeRoomForTags(MQText &text, int needed)
{
    // Tag texts whose markers were all removed would otherwise pile up until markers run out.
    for (int i = int(text.Tags.size()) - 1; i >= 0 && int(text.Tags.size()) + needed > MaxTags; --i)
        if (!rowReferences(text, i))
            RemoveTagFromText(text, i);
    return int(text.Tags.size()) + needed <= MaxTags;
}

bool TMemManager::AddTagToLines(MQText &text, QPoint start, QPoint stop, const QString &tag)
{
    // A start row of -1 means no selection: the call succeeds without changing anything.
    if (start.y() == -1)
        return true;
    if (!makeRoomForTags(text, 1))
        return false;
    if (stop.y() == -1)
        stop.setY(start.y());
    // The new tag's index is the current count, because the tag text is appended only after its
    // markers are in place.
    const int n = int(text.Tags.size());
    const int first = std::max(start.y(), 0), last = std::min(stop.y(), MaxLines - 1);
    for (int row = first; row <= last; ++row) {
        QString &line = text.Lines[size_t(row)];
        // Empty lines get no marker; rows after the start row get theirs at column 1.
        if (!line.isEmpty())
            insertMarker(line, row == start.y() ? start.x() : 1, n);
    }
    text.Tags.append(tag);
    return true;
}

bool TMemManager::AddTagPair(MQText &text, QPoint start, QPoint stop, const QString &closeTag,
                             const QString &openTag)
{
    if (start.y() == -1)
        return true;
    // A stop row needs room for both the open and the close tag; without one only the open tag
    // goes in.
    if (!makeRoomForTags(text, stop.y() == -1 ? 1 : 2))
        return false;
    // Room was made above, so this cannot fail; the open tag takes index n-1 of the count read
    // below, and the close tag takes n.
    AddTagToLines(text, start, stop, openTag);
    if (stop.y() < 0 || stop.y() >= MaxLines)
        return true;
    const int n = int(text.Tags.size());
    QString &line = text.Lines[size_t(stop.y())];
    // Stop.X is the exclusive end before the open marker went in; the close marker goes after the
    // selection and never after the blanks that end it.
    int pos = std::clamp(stop.x(), 0, int(line.size()));
    // Steps back over trailing blanks but never to position 0. For example, in "ab  " with stop 4,
    // pos goes back to 2.
    while (pos > 1 && line[pos - 1] == QLatin1Char(' '))
        --pos;
    line.insert(pos, TagMarker(n));
    text.Tags.append(closeTag);
    return true;
}

bool TMemManager::AddTag(int index, QPoint start, QPoint stop, const QString &tag)
{
    MQText text = At(index);
    if (!AddTagToLines(text, start, stop, tag))
        return false;
    putRecord(index, text);
    return true;
}

// An out-of-range tagIndex does nothing. Otherwise the tag's markers are deleted and every higher
// marker moves down by one, so that marker k still names Tags[k].
void TMemManager::RemoveTagFromText(MQText &text, int tagIndex)
{
    if (text.Tags.isEmpty() || tagIndex < 0 || tagIndex >= text.Tags.size())
        return;
    text.Tags.removeAt(tagIndex);
    for (QString &line : text.Lines) {
        QString out;
        out.reserve(line.size());
        for (const QChar ch : line) {
            if (!IsStoredTagMarker(ch)) {
                out.append(ch);
                continue;
            }
            const int k = TagIndexOfMarker(ch);
            if (k == tagIndex)
                continue;
            out.append(k > tagIndex ? QChar(char16_t(ch.unicode() - 1)) : ch);
        }
        line = out;
    }
}

void TMemManager::RemoveTag(int index, int tagIndex)
{
    MQText text = At(index);
    // With no tags nothing is written back; with tags, the record is written back even when
    // tagIndex is out of range.
    if (text.Tags.isEmpty())
        return;
    RemoveTagFromText(text, tagIndex);
    putRecord(index, text);
}

// A case-sensitive substring match, scanning from index 0 forward or from the last tag backward;
// -1 when no tag matches.
int TMemManager::FindTag(int index, const QString &text, bool forward) const
{
    const QStringList &tags = At(index).Tags;
    const int n = int(tags.size());
    for (int k = 0; k < n; ++k) {
        const int i = forward ? k : n - 1 - k;
        if (tags[i].contains(text, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

QStringList TMemManager::GetTags(int index) const
{
    return At(index).Tags;
}

bool TMemManager::HasTags() const
{
    return std::any_of(m_texts.begin(), m_texts.end(),
                       [](const MQText &t) { return !t.Tags.isEmpty(); });
}

// Writes the record back unchanged, so a bound view is told that the row changed.
void TMemManager::FixTagMarkers(int index)
{
    putRecord(index, At(index));
}

} // namespace Mq::Core
