// SPDX-License-Identifier: GPL-3.0-or-later
// The printed script of subtitles: optional numbers and cues, each row placed left, centred or
// right as on screen in its tag colours (white as black), rows wider than the text column wrapped
// inside it, no subtitle split across pages. Works on any text canvas with a clip rectangle and
// pages, so the rules are tested without a printer.
// Units are the device's pixels. Main (GUI) thread, like all drawing of tagged text.
#pragma once

#include <QRect>

namespace Mq::Core {
class TextCanvas;
class TMemManager;
} // namespace Mq::Core

namespace Mq::Formats::Print {

struct PrintOptions
{
    bool timeCodes = false;
    bool numbers = false;
    int leftMargin = 300;
    int rightMargin = 300;
    int topMargin = 200;
    int bottomMargin = 50;
};

// What the script is printed on. Not owned by the layout.
class PrintPage
{
public:
    virtual ~PrintPage() = default;
    virtual Core::TextCanvas &canvas() = 0;
    // The printable rectangle of a page.
    virtual QRect clipRect() const = 0;
    // Ends the page and starts the next; false when the device failed.
    virtual bool newPage() = 0;
};

// The first subtitle a print covers: 1 while subtitle 0 is a new document's zero subtitle, which
// holds nothing to print; else 0, a file's first subtitle.
int FirstPrintedSubtitle(const Core::TMemManager &document);
// Whether printing the subtitles first..last (clamped to the document) puts anything on paper:
// a number, a cue or a row with text.
bool PrintsSomething(const Core::TMemManager &document, int first, int last,
                     const PrintOptions &options);

// Prints the subtitles first..last (indexes, clamped to the document; nothing when first is past
// last). False when the device failed to start a page.
bool PrintSubtitles(const Core::TMemManager &document, int first, int last,
                    const PrintOptions &options, PrintPage &page);

} // namespace Mq::Formats::Print
