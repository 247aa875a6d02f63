// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide message centre: windows that must ask the main window to act send a message
// object, and every subscriber of that object receives its id, in the order they subscribed.
// Ids in use: 10000 stop video, 10001 start recording, 10002 recreate the video handler (never
// sent), 10003 frame rate changed, 10100 insert the carried text at the caret.
//
// Subscribers unsubscribe themselves when destroyed (also in the middle of a send), so no message
// reaches a freed object; a destroyed message object takes its subscriptions with it. Neither the
// centre nor a message object owns its subscribers; message objects belong to whoever made them.
// Thread: main thread only. Sends may nest.
//
// Also here: the help hook that turns the application's help requests into help-viewer commands.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace Mq::Core {

class TSimpleMsgObj;

class IMessageSubscriber
{
public:
    // id: the message object's id as dispatch reads it (its low 16 bits).
    virtual void onMessage(int id, TSimpleMsgObj &message) = 0;

protected:
    IMessageSubscriber() = default;
    IMessageSubscriber(const IMessageSubscriber &) = default;
    IMessageSubscriber &operator=(const IMessageSubscriber &) = default;
    virtual ~IMessageSubscriber(); // unsubscribes from every message object
};

class TSimpleMsgObj final
{
public:
    explicit TSimpleMsgObj(int32_t msgId);
    ~TSimpleMsgObj(); // drops its subscription list
    TSimpleMsgObj(const TSimpleMsgObj &) = delete;
    TSimpleMsgObj &operator=(const TSimpleMsgObj &) = delete;

    int32_t MsgId() const { return m_msgId; }
    const QString &Text() const { return m_text; }
    void SetText(const QString &s) { m_text = s; }
    void SetMsgId(int32_t id) { m_msgId = id; }

    // Through the centre of GetMessageCenter.
    void Subscribe(IMessageSubscriber *subscriber);
    void Send();

private:
    int32_t m_msgId;
    QString m_text;
};

class TMessageCenter final
{
public:
    // A subscriber added twice receives each send twice.
    void Subscribe(IMessageSubscriber *subscriber, TSimpleMsgObj *message);
    // Removes every subscription of subscriber (to message only, when given), also from the sends
    // in progress.
    void Unsubscribe(IMessageSubscriber *subscriber, const TSimpleMsgObj *message = nullptr);
    void Remove(const TSimpleMsgObj *message);
    // Nothing happens for a message nobody subscribed to. Subscriptions made during the send take
    // effect from the next send. An exception from a subscriber reaches the caller after the
    // send's snapshot is released.
    void Send(TSimpleMsgObj *message);

    // Subscribers per message object, in subscription order.
    const std::map<const TSimpleMsgObj *, std::vector<IMessageSubscriber *>> &Subscriptions() const
    {
        return m_subscriptions;
    }
    // Number of sends in progress.
    size_t SendDepth() const { return m_sendStack.size(); }

private:
    std::map<const TSimpleMsgObj *, std::vector<IMessageSubscriber *>> m_subscriptions;
    std::vector<std::vector<IMessageSubscriber *> *> m_sendStack;
};

// The one centre, made on first call. After ShutdownMessageCenter it throws std::logic_error
// "Shutting down, do not call GetMessageCenter during shutdown.".
TMessageCenter &GetMessageCenter();
// Frees the centre with every subscription; later calls of GetMessageCenter throw.
void ShutdownMessageCenter();

// Help requests of the application and the viewer commands they become.
enum HelpRequest : uint16_t {
    HelpContext = 1,
    HelpQuit = 2,
    HelpIndex = 3,
    HelpContextPopup = 8,
    HelpFinder = 11,
    HelpKey = 257,
};
enum HelpViewerCommand : uint16_t {
    DisplayTopic = 0,
    DisplayTableOfContents = 1,
    DisplayIndex = 2,
    DisplayContextTopic = 15,
    CloseAllWindows = 18,
};

// The help viewer behind the hook (the help window, or a fake in tests).
class IHelpViewer
{
public:
    virtual ~IHelpViewer() = default;
    virtual bool execute(uint16_t command, int32_t data) = 0;
};

// The application's help handler. The viewer is not owned and must outlive the hook.
class TconHTMLHelp final
{
public:
    explicit TconHTMLHelp(IHelpViewer &viewer) : m_viewer(viewer) {}
    // Opens the viewer directly with command and data; true.
    bool ShowHelp(uint16_t command, int32_t data);
    // Maps a help request to a viewer command and runs it; true (the request is handled here).
    bool HandleHelpRequest(uint16_t request, int32_t data);

private:
    IHelpViewer &m_viewer;
};

} // namespace Mq::Core
