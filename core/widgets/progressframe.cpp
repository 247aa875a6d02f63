// SPDX-License-Identifier: GPL-3.0-or-later
#include "progressframe.h"

#include <core/timecode.h>

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace Mq::Core::Widgets {

namespace {

const QColor PanelRed(255, 0, 0);
const QColor PanelGreen(0, 128, 0);
const QColor PanelYellow(0xEE, 0xEE, 0x00);

// Sets the background and a black text colour and turns on filling so the colour is painted;
// layoutPanels calls it again to recolour the middle panel.
void fill(QWidget *panel, const QColor &color)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

// The panel from x = left to right (exclusive) inside the border, cut at the covered width.
void place(QWidget *panel, int left, int right, int cover, int height)
{
    // Example at width 283 and value 25: cover is 71, so Panel1 spans 2..71 (69 wide), and Panel2,
    // which starts at 96, is hidden.
    right = std::min(right, cover);
    panel->setVisible(right > left);
    if (right > left)
        panel->setGeometry(left, 2, right - left, height - 4);
}

} // namespace

TProgressFrame::TProgressFrame(QWidget *parent) : QFrame(parent)
{
    resize(283, 44);
    m_panel4 = new QFrame(this);
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    m_panel4->setFrameShape(QFrame::Panel);
    m_panel4->setFrameShadow(QFrame::Sunken);
    m_panel1 = new QFrame(m_panel4);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel2 = new QLabel(m_panel4);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setAlignment(Qt::AlignCenter);
    m_panel3 = new QFrame(m_panel4);
    m_panel3->setObjectName(QStringLiteral("Panel3"));
    fill(m_panel1, PanelRed);
    fill(m_panel2, PanelGreen);
    fill(m_panel3, PanelRed);
    // The first layout runs with the 100 that m_lastDrawn starts with, so every panel is drawn,
    // and then the label is emptied.
    m_value = m_lastDrawn;
    layoutPanels();
    m_panel2->clear();
    m_lastRect = rect();
}

void TProgressFrame::SetValue(double value)
{
    // The caller's reading-speed formula can divide by zero; such a value shows as 0.
    m_value = std::isfinite(value) ? value : 0.0;
    if (m_value == m_lastDrawn && rect() == m_lastRect)
        return;
    layoutPanels();
    m_lastDrawn = m_value;
    m_lastRect = rect();
}

void TProgressFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutPanels();
    // Recording the rect lets the next SetValue with an unchanged value skip the layout.
    m_lastRect = rect();
}

void TProgressFrame::layoutPanels()
{
    const int w = width(), h = height();
    m_panel4->setGeometry(rect());
    // Example: 283 × 25 / 100 = 70.75 rounds to 71; 150 gives about 425, cut to 283; −20 gives
    // −56.6, raised to 0.
    const long double covered = static_cast<long double>(w) * m_value / 100.0L;
    const int cover = std::clamp(RoundToInt32(covered), 0, w);
    // At width 283 the thirds are 94 wide, so the panels run 2..94, 96..186 and 188..281.
    const int third = w / 3;
    place(m_panel1, 2, third, cover, h);
    place(m_panel2, third + 2, third * 2 - 2, cover, h);
    place(m_panel3, third * 2, w - 2, cover, h);
    // Twice the value, right-aligned in five places: 25 shows "   50%", and 49.9 shows "  100%"
    // while its panel is still yellow.
    m_panel2->setText(QString::asprintf("%5.0f", m_value * 2) + QLatin1Char('%'));
    fill(m_panel2, m_value >= 50 ? PanelGreen : PanelYellow);
}

} // namespace Mq::Core::Widgets
