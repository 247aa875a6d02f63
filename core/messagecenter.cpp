// SPDX-License-Identifier: GPL-3.0-or-later
#include "messagecenter.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace Mq::Core {

namespace {

// Made on the first GetMessageCenter call; the destructors below test this pointer directly, so
// after shutdown they do nothing and never throw.
std::unique_ptr<TMessageCenter> g_centre;
// Set once and never cleared, so the centre cannot be recreated after shutdown.
bool g_shuttingDown = false;

} // namespace

// Removes this subscriber from every list and nulls it in the snapshot of each send in progress,
// so a send that is still running skips it; once the centre is gone there is nothing to remove.
IMessageSubscriber::~IMessageSubscriber()
{
    if (g_centre)
        g_centre->Unsubscribe(this);
}

TSimpleMsgObj::TSimpleMsgObj(int32_t msgId) : m_msgId(msgId) {}

TSimpleMsgObj::~TSimpleMsgObj()
{
    if (g_centre)
        g_centre->Remove(this);
}

void TSimpleMsgObj::Subscribe(IMessageSubscriber *subscriber)
{
    GetMessageCenter().Subscribe(subscriber, this);
}

void TSimpleMsgObj::Send()
{
    GetMessageCenter().Send(this);
}

void TMessageCenter::Subscribe(IMessageSubscriber *subscriber, TSimpleMsgObj *message)
{
    if (subscriber && message)
        m_subscriptions[message].push_back(subscriber);
}

void TMessageCenter::Unsubscribe(IMessageSubscriber *subscriber, const TSimpleMsgObj *message)
{
    // Lists left empty are erased so Subscriptions() holds no entry without subscribers; the loop
    // advances through erase's result so the iterator stays valid.
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        if (!message || it->first == message)
            std::erase(it->second, subscriber);
        it = it->second.empty() ? m_subscriptions.erase(it) : std::next(it);
    }
    // A send in progress must skip it as well: its snapshot may still list it.
    if (!message)
        for (auto *snapshot : m_sendStack)
            std::replace(snapshot->begin(), snapshot->end(), subscriber,
                         static_cast<IMessageSubscriber *>(nullptr));
}

void TMessageCenter::Remove(const TSimpleMsgObj *message)
{
    m_subscriptions.erase(message);
}

void TMessageCenter::Send(TSimpleMsgObj *message)
{
    const auto found = m_subscriptions.find(message);
    if (found == m_subscriptions.end())
        return;
    // The loop runs over a copy, so subscribing or unsubscribing inside onMessage cannot
    // invalidate it; pushing its address lets Unsubscribe null entries in it.
    std::vector<IMessageSubscriber *> snapshot = found->second;
    m_sendStack.push_back(&snapshot);
    // Pops the snapshot off the stack on normal return and when a subscriber throws, before the
    // snapshot itself is destroyed.
    struct Pop
    {
        std::vector<std::vector<IMessageSubscriber *> *> &stack;
        ~Pop() { stack.pop_back(); }
    } pop{m_sendStack};
    // Only the low 16 bits reach subscribers: an id of 10000 arrives as 10000, one of 70000 as
    // 4464.
    const int id = static_cast<uint16_t>(message->MsgId());
    // Indexing and the null test, because an Unsubscribe made during onMessage replaces entries of
    // this snapshot with null without changing its size.
    for (size_t i = 0; i < snapshot.size(); ++i)
        if (snapshot[i])
            snapshot[i]->onMessage(id, *message);
}

TMessageCenter &GetMessageCenter()
{
    if (g_shuttingDown)
        throw std::logic_error("Shutting down, do not call GetMessageCenter during shutdown.");
    if (!g_centre)
        g_centre = std::make_unique<TMessageCenter>();
    return *g_centre;
}

void ShutdownMessageCenter()
{
    g_shuttingDown = true;
    // After this, destroying a subscriber or message object finds no centre and leaves it alone.
    g_centre.reset();
}

bool TconHTMLHelp::ShowHelp(uint16_t command, int32_t data)
{
    m_viewer.execute(command, data);
    return true;
}

bool TconHTMLHelp::HandleHelpRequest(uint16_t request, int32_t data)
{
    switch (request) {
    case HelpContext:
    case HelpContextPopup:
        return ShowHelp(DisplayContextTopic, data);
    case HelpQuit:
        return ShowHelp(CloseAllWindows, 0);
    case HelpIndex:
        return ShowHelp(DisplayTableOfContents, 0);
    case HelpFinder:
        return ShowHelp(DisplayTopic, data);
    case HelpKey:
        return ShowHelp(DisplayIndex, data);
    default:
        // Any other request opens topic 0.
        return ShowHelp(DisplayTopic, 0);
    }
}

} // namespace Mq::Core
