// SPDX-License-Identifier: GPL-3.0-or-later
#include "videohandler.h"

namespace Mq::App {

VideoHandlerHolder::~VideoHandlerHolder()
{
    if (m_handler)
        m_handler->Stop();
}

bool VideoHandlerHolder::create()
{
    destroy();
    if (m_factory)
        m_handler = m_factory();
    emit changed();
    return m_handler != nullptr;
}

void VideoHandlerHolder::destroy()
{
    if (!m_handler)
        return;
    // A running recording must end cleanly before the handler goes.
    m_handler->Stop();
    m_handler.reset();
    emit changed();
}

} // namespace Mq::App
