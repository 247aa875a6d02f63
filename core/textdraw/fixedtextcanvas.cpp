// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixedtextcanvas.h"

namespace Mq::Core {

// Empty text is not recorded, and each piece takes the colour and italic state the canvas has when
// it is drawn.
void FixedTextCanvas::drawText(int x, int y, const QRect &clip, const QString &text, bool rtl)
{
    if (!text.isEmpty())
        m_pieces.append({x, y, clip, text, m_color, m_italic, rtl});
}

} // namespace Mq::Core
