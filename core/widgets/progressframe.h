// SPDX-License-Identifier: GPL-3.0-or-later
// TProgressFrame: the three-segment gauge the main window shows as its reading-time bar. The value
// 50 stands for 100 %: the bar covers Round(width × value / 100) pixels from the left over a red,
// a green (yellow below 50) and a red third, and the middle third shows the percentage.
// GUI thread only.
#pragma once

#include <QFrame>

class QLabel;

namespace Mq::Core::Widgets {

class TProgressFrame final : public QFrame
{
public:
    explicit TProgressFrame(QWidget *parent = nullptr);

    // Any double is accepted: a value that is not finite counts as 0, and the covered width is
    // kept within the frame.
    void SetValue(double value);
    double Value() const { return m_value; }
    QSize sizeHint() const override { return {283, 44}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanels();

    QFrame *m_panel4 = nullptr;
    QFrame *m_panel1 = nullptr;
    QLabel *m_panel2 = nullptr;
    QFrame *m_panel3 = nullptr;
    double m_value = 0;
    double m_lastDrawn = 100.0;
    QRect m_lastRect;
};

} // namespace Mq::Core::Widgets
