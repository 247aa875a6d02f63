// SPDX-License-Identifier: GPL-3.0-or-later
#include "metricscanvas.h"

#include <QFontMetrics>

namespace Mq::Editing::Widgets {

int MetricsCanvas::width(const QString &text)
{
    // Runs the owner's hook first, so a font whose size is still pending gets chosen before Qt
    // measures with it.
    beforeUse();
    return QFontMetrics(m_font).horizontalAdvance(text);
}

int MetricsCanvas::lineSpacing()
{
    beforeUse();
    return QFontMetrics(m_font).lineSpacing();
}

} // namespace Mq::Editing::Widgets
