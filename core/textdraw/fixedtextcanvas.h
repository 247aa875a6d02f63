// SPDX-License-Identifier: GPL-3.0-or-later
// A TextCanvas for tests: every character is CharWidth pixels wide, lines are LineHeight high, and
// every drawn piece is recorded with its place, colour and italic state. Needs no display.
#pragma once

#include "textcanvas.h"

#include <QList>

namespace Mq::Core {

struct DrawnPiece
{
    int x = 0;
    int y = 0;
    QRect clip;
    QString text;
    QColor color;
    bool italic = false;
    bool rtl = false;

    bool operator==(const DrawnPiece &) const = default;
};

class FixedTextCanvas final : public TextCanvas
{
public:
    static constexpr int CharWidth = 10;
    static constexpr int LineHeight = 20;

    QColor color() const override { return m_color; }
    void setColor(const QColor &color) override { m_color = color; }
    bool italic() const override { return m_italic; }
    void setItalic(bool italic) override { m_italic = italic; }
    int width(const QString &text) override { return int(text.size()) * CharWidth; }
    int lineSpacing() override { return LineHeight; }
    void drawText(int x, int y, const QRect &clip, const QString &text, bool rtl) override;

    // Everything drawn since construction or the last clear, in drawing order.
    const QList<DrawnPiece> &pieces() const { return m_pieces; }
    void clear() { m_pieces.clear(); }

private:
    QColor m_color = Qt::black;
    bool m_italic = false;
    QList<DrawnPiece> m_pieces;
};

} // namespace Mq::Core
