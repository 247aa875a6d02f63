// SPDX-License-Identifier: GPL-3.0-or-later
// A TextCanvas that only measures, with Qt's font metrics: the editor control measures its rows
// with it outside painting (wrap, caret, hit tests, window region). Drawing does nothing.
#pragma once

#include <core/textdraw/textcanvas.h>

#include <QFont>

namespace Mq::Editing::Widgets {

// GUI thread only; a plain value holder of the font it measures with.
class MetricsCanvas final : public Core::TextCanvas
{
public:
    void setFont(const QFont &font) { m_font = font; }
    const QFont &font() const { return m_font; }

    QColor color() const override { return m_color; }
    void setColor(const QColor &color) override { m_color = color; }
    bool italic() const override { return m_font.italic(); }
    void setItalic(bool italic) override { m_font.setItalic(italic); }
    int width(const QString &text) override;
    int lineSpacing() override;
    void drawText(int, int, const QRect &, const QString &, bool) override {}

private:
    QFont m_font;
    QColor m_color = Qt::white;
};

} // namespace Mq::Editing::Widgets
