// SPDX-License-Identifier: GPL-3.0-or-later
#include "rowpainter.h"

#include <core/taggedtext.h>
#include <core/textdraw/taggeddraw.h>
#include <core/textdraw/textcanvas.h>

#include <QList>

#include <algorithm>

namespace Mq::Editing::Control {

using Core::IsStoredTagMarker;

int SafeZoneStart(const QString &row, int overCount)
{
    // E.g. "abcdef" with overCount 2: limit 4, so the red part starts at index 4; markers are
    // skipped, so with markers the index can be larger.
    if (overCount <= 0)
        return -1;
    const int visible = int(Core::StripTagMarkers(row).size());
    const int limit = std::max(0, visible - overCount);
    int counted = 0;
    for (int i = 0; i < row.size(); ++i) {
        if (IsStoredTagMarker(row[i]))
            continue;
        if (counted == limit)
            return i;
        ++counted;
    }
    // -1 also when the row has no visible characters.
    return -1;
}

void DrawMarkedRow(Core::TextCanvas &canvas, int x, int y, const QString &row, uint8_t flags,
                   const QStringList &tags, const RowMarks &marks)
{
    const QColor defaultColor = canvas.color();
    const bool rtl = flags & Core::TextFlag::RightToLeft;
    const bool markersShown = !(flags & Core::TextFlag::NoTagMarkers);

    // Pieces are cut at the row ends, each marker, the red start and the selection bounds; sorted
    // and unique, so each piece has one colour.
    QList<int> cuts{0, int(row.size())};
    for (int i = 0; i < row.size(); ++i) {
        if (IsStoredTagMarker(row[i]))
            cuts.append(i);
    }
    for (const int cut : {marks.redFrom, marks.selFrom, marks.selTo}) {
        if (cut > 0 && cut < row.size())
            cuts.append(cut);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    QColor tagColor = defaultColor;
    for (int k = 0; k + 1 < cuts.size(); ++k) {
        const int a = cuts[k];
        const int b = cuts[k + 1];
        // A piece that starts at a marker applies that tag's colour on top of the current tag
        // colour and remembers the result.
        if (IsStoredTagMarker(row[a])) {
            // The tag colour runs on under the red and selected parts and shows again after them.
            canvas.setColor(tagColor);
            Core::ApplyTagColor(tags, Core::TagIndexOfMarker(row[a]), flags, canvas);
            tagColor = canvas.color();
        }
        const bool selected = marks.selFrom >= 0 && a >= marks.selFrom && a < marks.selTo;
        const bool red = marks.redFrom >= 0 && a >= marks.redFrom;
        // Selection colour wins over red, red over the tag colour.
        canvas.setColor(selected ? marks.selColor : red ? SafeZoneColor : tagColor);
        QString text;
        for (const QChar ch : QStringView(row).mid(a, b - a)) {
            if (IsStoredTagMarker(ch)) {
                if (markersShown)
                    text.append(QChar(Core::ShownTagMarker));
            } else {
                // Control characters are drawn as spaces.
                text.append(ch.unicode() < 32 ? QChar(u' ') : ch);
            }
        }
        // Each piece's x is measured over the whole row up to a, so the pieces stand where the
        // caret arithmetic puts them.
        const int px = x + Core::WideTextWidthN(row, a, flags, &canvas);
        if (!text.isEmpty())
            canvas.drawText(px, y, QRect(), text, rtl);
    }
    // Restores the default colour the caller passed in.
    canvas.setColor(defaultColor);
}

} // namespace Mq::Editing::Control
