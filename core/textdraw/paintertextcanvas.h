// SPDX-License-Identifier: GPL-3.0-or-later
// TextCanvas over a QPainter: the pen colour is the text colour, the painter's font the font.
#pragma once

#include "textcanvas.h"

class QPainter;

namespace Mq::Core {

// Borrows the painter, which must outlive the canvas and stay active while it is used. Changes of
// colour and italics go to the painter and stay there after the canvas is gone.
class PainterTextCanvas final : public TextCanvas
{
public:
    explicit PainterTextCanvas(QPainter &painter);

    QColor color() const override;
    void setColor(const QColor &color) override;
    bool italic() const override;
    void setItalic(bool italic) override;
    int width(const QString &text) override;
    int lineSpacing() override;
    void drawText(int x, int y, const QRect &clip, const QString &text, bool rtl) override;

private:
    QPainter &m_painter;
};

} // namespace Mq::Core
