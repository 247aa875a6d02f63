// SPDX-License-Identifier: GPL-3.0-or-later
// The surface that tagged text is measured on and drawn to: a font with a colour and an italic
// state. PainterTextCanvas draws through a QPainter; FixedTextCanvas is a fixed-width stand-in that
// records what was drawn, for tests of the layout rules.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

namespace Mq::Core {

// Not owned by the drawing routines; main (GUI) thread only, like the painter behind it.
class TextCanvas
{
public:
    virtual ~TextCanvas() = default;

    // The colour text is drawn in ("the font colour").
    virtual QColor color() const = 0;
    virtual void setColor(const QColor &color) = 0;
    virtual bool italic() const = 0;
    virtual void setItalic(bool italic) = 0;
    // Horizontal advance of the text in the current font, in pixels.
    virtual int width(const QString &text) = 0;
    // Font height plus external leading.
    virtual int lineSpacing() = 0;
    // Draws text with its top-left corner at (x, y). A null clip draws unclipped; rtl lays the text
    // out in right-to-left reading order.
    virtual void drawText(int x, int y, const QRect &clip, const QString &text, bool rtl) = 0;
};

} // namespace Mq::Core
