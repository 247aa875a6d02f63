// SPDX-License-Identifier: GPL-3.0-or-later
#include "printlayout.h"

#include <core/memmanager.h>
#include <core/textdraw/taggeddraw.h>
#include <core/textdraw/textcanvas.h>
#include <core/timecode.h>

#include <algorithm>

namespace Mq::Formats::Print {

namespace {

// Tag colours with white drawn black, italic markers as italics; the text as it is, never the
// editor's display spacing.
constexpr uint8_t PrintFlags = Core::TextFlag::NoTagMarkers | Core::TextFlag::ItalicMarkers |
                               Core::TextFlag::WhitePaper | Core::TextFlag::NoDisplaySpacing;

int printedRows(const Core::MQText &text)
{
    return int(std::count_if(text.Lines.begin(), text.Lines.end(),
                             [](const QString &row) { return !row.isEmpty(); }));
}

} // namespace

bool PrintSubtitles(const Core::TMemManager &document, int first, int last,
                    const PrintOptions &options, PrintPage &page)
{
    first = std::max(first, 0);
    last = std::min(last, document.Count() - 1);
    Core::TextCanvas &canvas = page.canvas();
    const QRect clip = page.clipRect();
    // Right and bottom edges as exclusive coordinates.
    const int clipLeft = clip.x(), clipRight = clip.x() + clip.width();
    const int clipTop = clip.y(), bottomLimit = clip.y() + clip.height() - options.bottomMargin;
    const int rowHeight = canvas.lineSpacing();
    const int cueWidth = options.timeCodes ? canvas.width(Core::ZeroTimeCode) : 0;
    canvas.setColor(Qt::black);

    bool deviceOk = true;
    bool pageUsed = false;
    int y = clipTop + options.topMargin;
    auto pageBreak = [&] {
        // A page with nothing on it yet is not left blank: the rows start again at its top.
        if (pageUsed)
            deviceOk = page.newPage() && deviceOk;
        pageUsed = false;
        y = clipTop + options.topMargin;
    };
    auto advance = [&] {
        y += rowHeight;
        if (y > bottomLimit)
            pageBreak();
    };

    for (int i = first; i <= last; ++i) {
        const Core::MQText &text = document.At(i);
        // The whole block must fit below y, cue pair included: checked before anything of it
        // is printed, so that the out cue never lands on the next page under the rows.
        const int block = (options.timeCodes ? 2 : options.numbers ? 1 : 0) + printedRows(text) + 1;
        if (pageUsed && y + block * rowHeight > bottomLimit)
            pageBreak();
        pageUsed = true;
        if (options.timeCodes) {
            const int x = clipRight - cueWidth - options.rightMargin;
            canvas.drawText(x, y, QRect(), Core::MilisecToString(text.InCue), false);
            canvas.drawText(x, y + rowHeight, QRect(), Core::MilisecToString(text.OutCue), false);
        }
        if (options.numbers)
            canvas.drawText(clipLeft + options.leftMargin, y, QRect(), QString::number(i), false);
        const int indent =
            canvas.width(i > 9999 ? QStringLiteral("MMMMM") : QStringLiteral("MMMM"));
        int rows = 0;
        for (int row = 0; row < Core::MaxLines; ++row) {
            const QString &line = text.Lines[size_t(row)];
            if (line.isEmpty())
                continue;
            ++rows;
            int width = Core::WideTextWidth(line, PrintFlags, &canvas);
            if (width > clip.width())
                width = clip.width() - options.gutterSize;
            int x = 0;
            switch (text.Alignment[size_t(row)]) {
            case Core::subLeft:
                x = clipLeft + options.leftMargin + indent;
                break;
            case Core::subCenter:
                x = clipLeft + (clip.width() - options.rightMargin - width) / 2;
                break;
            default:
                x = clipRight - width - cueWidth - options.rightMargin;
                break;
            }
            Core::DrawTaggedText(x, y, line, QRect(), PrintFlags, &canvas, text.Tags);
            advance();
        }
        advance();
        if (rows < 2)
            advance();
    }
    return deviceOk;
}

} // namespace Mq::Formats::Print
