// SPDX-License-Identifier: GPL-3.0-or-later
#include "videohandler.h"

#include <QTimer>

namespace Mq::App {

namespace {
// How often a handler still inside an operation is looked at again.
constexpr int RetryMs = 20;
} // namespace

VideoHandlerHolder::~VideoHandlerHolder()
{
    if (m_handler)
        m_handler->Stop();
    m_handler.reset();
    // At shut-down nothing is left to return into.
    m_retired.clear();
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
    // A running recording must end cleanly before the handler goes; a running scan or shuttle
    // is asked to stop.
    m_handler->Stop();
    m_retired.push_back(std::move(m_handler));
    freeRetired();
    emit changed();
}

void VideoHandlerHolder::freeRetired()
{
    // A handler whose operation is still on the stack (a modal progress dialog let this command
    // in) would be freed under its own frame; it goes once that frame has returned.
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if ((*it)->OperationsRunning() == 0)
            it = m_retired.erase(it);
        else
            ++it;
    }
    if (m_retired.empty() || m_retryQueued)
        return;
    m_retryQueued = true;
    QTimer::singleShot(RetryMs, this, [this] {
        m_retryQueued = false;
        freeRetired();
    });
}

} // namespace Mq::App
