// SPDX-License-Identifier: GPL-3.0-or-later
// A TextCanvas that only measures, with Qt's font metrics: the editor control measures its rows
// with it outside painting (wrap, caret, hit tests, window region). Drawing does nothing.
#pragma once

#include <core/textdraw/textcanvas.h>

#include <QFont>

#include <functional>

namespace Mq::Editing::Widgets {

// GUI thread only; a plain value holder of the font it measures with. An owner that sizes the font
// late sets a hook that runs before the font is read or measured with (setFont replaces it whole
// and runs nothing).
class MetricsCanvas final : public Core::TextCanvas
{
public:
    void setFont(const QFont &font) { m_font = font; }
    const QFont &font() const
    {
        beforeUse();
        return m_font;
    }
    void setBeforeUse(std::function<void()> hook) { m_beforeUse = std::move(hook); }
    // The font without running the hook: its family and style, its size perhaps not yet chosen.
    const QFont &fontAsSet() const { return m_font; }

    QColor color() const override { return m_color; }
    void setColor(const QColor &color) override { m_color = color; }
    bool italic() const override
    {
        beforeUse();
        return m_font.italic();
    }
    void setItalic(bool italic) override
    {
        beforeUse();
        m_font.setItalic(italic);
    }
    int width(const QString &text) override;
    int lineSpacing() override;
    void drawText(int, int, const QRect &, const QString &, bool) override {}

private:
    void beforeUse() const
    {
        if (m_beforeUse)
            m_beforeUse();
    }

    QFont m_font;
    QColor m_color = Qt::white;
    std::function<void()> m_beforeUse;
};

} // namespace Mq::Editing::Widgets
