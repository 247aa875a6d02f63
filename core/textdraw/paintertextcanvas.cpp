// SPDX-License-Identifier: GPL-3.0-or-later
#include "paintertextcanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

namespace Mq::Core {

PainterTextCanvas::PainterTextCanvas(QPainter &painter) : m_painter(painter) {}

QColor PainterTextCanvas::color() const
{
    return m_painter.pen().color();
}

// The pen is copied, changed and set back, so its width and style are kept and only the colour
// changes. setItalic treats the font the same way.
void PainterTextCanvas::setColor(const QColor &color)
{
    QPen pen = m_painter.pen();
    pen.setColor(color);
    m_painter.setPen(pen);
}

bool PainterTextCanvas::italic() const
{
    return m_painter.font().italic();
}

void PainterTextCanvas::setItalic(bool italic)
{
    QFont font = m_painter.font();
    font.setItalic(italic);
    m_painter.setFont(font);
}

int PainterTextCanvas::width(const QString &text)
{
    return QFontMetrics(m_painter.font()).horizontalAdvance(text);
}

int PainterTextCanvas::lineSpacing()
{
    return QFontMetrics(m_painter.font()).lineSpacing();
}

void PainterTextCanvas::drawText(int x, int y, const QRect &clip, const QString &text, bool rtl)
{
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(m_painter.font());
    // AlignAbsolute keeps "left" meaning the left side even under right-to-left direction, and
    // AlignTop puts y at the top of the line rather than at the baseline.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The box is as wide as the text, so absolute left alignment places it at x in both directions.
    const QRectF box(x, y, metrics.horizontalAdvance(text) + 1, metrics.lineSpacing());
    // save and restore limit the clip to this one call, so one piece's clip never cuts the next. A
    // null clip leaves the painter's own clip in force.
    m_painter.save();
    if (!clip.isNull())
        m_painter.setClipRect(clip, Qt::IntersectClip);
    m_painter.drawText(box, text, option);
    m_painter.restore();
}

} // namespace Mq::Core
