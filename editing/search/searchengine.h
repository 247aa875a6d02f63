// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace over the rows of the document's subtitles: the hits of one row, the next hit
// from a position in either direction, the case a replacement takes from the text it replaces,
// one replacement and replace-all. Pure functions over the document; the main window's search
// commands keep the position and show the hits. Thread: whoever owns the document.
#pragma once

#include <core/mqtext.h>

#include <QList>
#include <QString>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::Search {

struct SearchOptions
{
    bool down = true;
    bool matchCase = false;
    bool wholeWord = false;
};

// A hit: subtitle, row (0..11) and column (characters before it in the row). subtitle is -1 when
// there is none; the position of the last hit filters only the subtitle it was found in.
struct SearchPosition
{
    int subtitle = -1;
    int row = -1;
    int column = -1;

    bool valid() const { return subtitle >= 0; }
    bool operator==(const SearchPosition &) const = default;
};

// The columns where text occurs in row, left to right, each after the end of the one before.
// Whole words: the characters either side are no letter or digit. Never a hit that contains a
// tag marker, nor one at column p (0 < p) whose character before it or whose first character is
// '|'. None for an empty text.
QList<int> FindInRow(const QString &row, const QString &text, const SearchOptions &options);

// The next hit in subtitle s: forward from row 0, or backward from row 11, passing over what is
// not beyond last when last lies in s. Invalid when there is none.
SearchPosition SearchSubtitle(const Core::MQText &subtitle, int s, const QString &text,
                              const SearchOptions &options, bool forward,
                              const SearchPosition &last);

// The first hit from subtitle `from` on: down to the last subtitle or up to subtitle 0 as the
// options say; within a subtitle forward when going down or when the replace dialog searches.
SearchPosition SearchDocument(const Core::TMemManager &doc, int from, const QString &text,
                              const SearchOptions &options, bool fromReplace,
                              const SearchPosition &last);

// The replacement in the case of the text it replaces: all capitals, all small, or capitalised
// (longer than one character); as typed otherwise.
QString AdaptCase(const QString &matched, const QString &replacement);

// Replaces the |text| characters at hit with replacement (case adapted unless match case),
// recording a General undo step of the subtitle. Returns the column just past the replacement;
// -1 (nothing changed) when the hit no longer matches.
int ReplaceAt(Core::TMemManager &doc, const SearchPosition &hit, const QString &text,
              const QString &replacement, const SearchOptions &options);

struct ReplaceAllResult
{
    int count = 0;
    SearchPosition lastHit; // where the last replacement ended (column past it)
};

// Replaces every hit from start (inclusive; start's subtitle only from there on) to the end of
// the document in the options' direction, each subtitle searched forward; start's subtitle may
// hold no hit any more. One range undo step holds every changed subtitle (none when nothing is
// replaced), and the bound list sees one update.
ReplaceAllResult ReplaceAll(Core::TMemManager &doc, const SearchPosition &start,
                            const QString &text, const QString &replacement,
                            const SearchOptions &options);

// The first subtitle after `from` (or before it, going back) whose note is not empty; -1 when
// there is none.
int NextNote(const Core::TMemManager &doc, int from, bool forward);

} // namespace Mq::Editing::Search
