// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/messagecenter.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace Mq::Core;

namespace {

// Tests the message center that delivers each TSimpleMsgObj send to its subscribers. It covers
// delivery order and duplicates, subscribing or destroying a subscriber mid-send, exceptions
// thrown through nested sends, cleanup when a message object dies, and refusal after shutdown.
// Recorder is the shared probe: each delivery appends "name:id" and the message text to one log
// owned by the test, then runs an optional action that can subscribe, destroy or throw. The center
// is process-wide, so the empty-table check after a message object dies depends on earlier tests
// leaving no subscriptions behind.
struct Recorder final : IMessageSubscriber
{
    explicit Recorder(std::vector<std::string> &log, std::string name) : log(log), name(name) {}
    void onMessage(int id, TSimpleMsgObj &message) override
    {
        // No separator precedes the text, so an empty text gives just "a:10000" and "é" gives
        // "a:10100é"; the action runs only after the entry is logged.
        log.push_back(name + ":" + std::to_string(id) + message.Text().toStdString());
        if (action)
            action();
    }
    std::vector<std::string> &log;
    std::string name;
    std::function<void()> action;
};

} // namespace

TEST(TMessageCenter, SubscribersReceiveTheIdInSubscriptionOrder)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b");
    TSimpleMsgObj stop(10000);
    TSimpleMsgObj insert(10100);
    TSimpleMsgObj nobody(10003);
    // b is subscribed twice, and the expected log has b, a, b: a duplicate is delivered once per
    // subscription, in subscription order.
    stop.Subscribe(&b);
    stop.Subscribe(&a);
    stop.Subscribe(&b);
    insert.Subscribe(&a);
    insert.SetText("é");

    nobody.Send();
    stop.Send();
    insert.Send();
    EXPECT_EQ(log, (std::vector<std::string>{"b:10000", "a:10000", "b:10000", "a:10100é"}));
    // Dispatch reads the low 16 bits of the id.
    log.clear();
    // Adding 0x10000 changes only bit 16, so the low 16 bits are still 10100; the emptied text
    // keeps the expected entry to the bare id.
    insert.SetMsgId(0x10000 + 10100);
    insert.SetText("");
    insert.Send();
    EXPECT_EQ(log, std::vector<std::string>{"a:10100"});
}

TEST(TMessageCenter, SubscribingDuringASendCountsFromTheNextSend)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), late(log, "late");
    TSimpleMsgObj msg(10001);
    msg.Subscribe(&a);
    // The log holds one entry only during the first send, right after a's entry, so late is
    // subscribed exactly once, from inside that send.
    a.action = [&] {
        if (log.size() == 1)
            msg.Subscribe(&late);
    };
    msg.Send();
    EXPECT_EQ(log, std::vector<std::string>{"a:10001"});
    msg.Send();
    EXPECT_EQ(log, (std::vector<std::string>{"a:10001", "a:10001", "late:10001"}));
}

TEST(TMessageCenter, ADestroyedSubscriberReceivesNothingEvenMidSend)
{
    std::vector<std::string> log;
    auto first = std::make_unique<Recorder>(log, "first");
    auto second = std::make_unique<Recorder>(log, "second");
    Recorder third(log, "third");
    TSimpleMsgObj msg(10000);
    msg.Subscribe(first.get());
    msg.Subscribe(second.get());
    msg.Subscribe(&third);
    // The first handler closes the second window while the send is running.
    first->action = [&] { second.reset(); };
    msg.Send();
    EXPECT_EQ(log, (std::vector<std::string>{"first:10000", "third:10000"}));
    first.reset();
    log.clear();
    msg.Send();
    EXPECT_EQ(log, std::vector<std::string>{"third:10000"});
    GetMessageCenter().Unsubscribe(&third);
    EXPECT_EQ(GetMessageCenter().Subscriptions().count(&msg), 0u);
}

TEST(TMessageCenter, AFailingHandlerReachesTheSenderAndNestedSendsUnwind)
{
    std::vector<std::string> log;
    Recorder outer(log, "outer"), inner(log, "inner");
    TSimpleMsgObj rate(10003), stop(10000);
    rate.Subscribe(&outer);
    stop.Subscribe(&inner);
    outer.action = [&] {
        EXPECT_EQ(GetMessageCenter().SendDepth(), 1u);
        stop.Send();
    };
    inner.action = [&] {
        EXPECT_EQ(GetMessageCenter().SendDepth(), 2u);
        throw std::runtime_error("handler failed");
    };
    // The throw from inner passes through stop.Send, outer's handler and rate.Send; depth 0
    // afterwards shows each level gives back its count while unwinding.
    EXPECT_THROW(rate.Send(), std::runtime_error);
    EXPECT_EQ(GetMessageCenter().SendDepth(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"outer:10003", "inner:10000"}));
}

TEST(TMessageCenter, ADestroyedMessageObjectTakesItsSubscriptionsWithIt)
{
    std::vector<std::string> log;
    Recorder a(log, "a");
    {
        TSimpleMsgObj msg(10000);
        msg.Subscribe(&a);
        EXPECT_EQ(GetMessageCenter().Subscriptions().count(&msg), 1u);
    }
    // a is still alive, so only msg's destruction could have emptied the table.
    EXPECT_TRUE(GetMessageCenter().Subscriptions().empty());
}

TEST(TMessageCenter, RefusesCallsAfterShutdown)
{
    // Runs in a child process so the shutdown cannot reach later tests; exit 0 only for a
    // logic_error with this exact text, 2 for another text, 1 if the call returns.
    EXPECT_EXIT(
        {
            GetMessageCenter();
            ShutdownMessageCenter();
            try {
                GetMessageCenter();
            } catch (const std::logic_error &e) {
                std::exit(std::string(e.what()) ==
                                  "Shutting down, do not call GetMessageCenter during shutdown."
                              ? 0
                              : 2);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

struct FakeViewer final : IHelpViewer
{
    bool execute(uint16_t command, int32_t data) override
    {
        calls.emplace_back(command, data);
        return true;
    }
    std::vector<std::pair<int, int>> calls;
};

} // namespace

TEST(TconHTMLHelp, MapsHelpRequestsToViewerCommands)
{
    // Each case gives a request, its data and the one (command, data) pair expected; HelpQuit and
    // HelpIndex drop the data to 0, and unknown request 99 still yields (0, 0) and true.
    const struct
    {
        uint16_t request;
        int32_t data;
        std::pair<int, int> call;
    } cases[] = {
        {HelpContext, 42, {15, 42}},
        {HelpContextPopup, 7, {15, 7}},
        {HelpQuit, 9, {18, 0}},
        {HelpIndex, 9, {1, 0}},
        {HelpFinder, 5, {0, 5}},
        {HelpKey, 6, {2, 6}},
        {99, 9, {0, 0}},
    };
    for (const auto &c : cases) {
        FakeViewer viewer;
        TconHTMLHelp hook(viewer);
        EXPECT_TRUE(hook.HandleHelpRequest(c.request, c.data));
        EXPECT_EQ(viewer.calls, (std::vector<std::pair<int, int>>{c.call})) << c.request;
    }
}
