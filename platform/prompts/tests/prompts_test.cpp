// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/prompts/prompts.h>

#include <gtest/gtest.h>

using namespace Mq::Platform::Prompts;

TEST(TestPrompts, AnswersFromTheQueueAndRecordsWhatWasAsked)
{
    TestPrompts prompts;
    // Queued answers are used in order: No answers the confirm and Cancel answers the message.
    prompts.queue(Button::No);
    prompts.queue(Button::Cancel);
    EXPECT_FALSE(prompts.confirm("Do you want to save: a.pac"));
    EXPECT_EQ(
        prompts.message(Kind::Warning, "Overwrite?", Button::Yes | Button::No | Button::Cancel),
        Button::Cancel);
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[0].text, "Do you want to save: a.pac");
    EXPECT_EQ(prompts.asked()[0].kind, Kind::Confirmation);
    EXPECT_EQ(prompts.asked()[1].buttons, Button::Yes | Button::No | Button::Cancel);
    // Both prompts were answered from the queue, so none count as unanswered.
    EXPECT_EQ(prompts.unanswered(), 0);
}

TEST(TestPrompts, WithoutQueuedAnswersGivesTheDefaultAndCountsIt)
{
    TestPrompts prompts;
    EXPECT_TRUE(prompts.confirm("Continue?"));
    // With no default button, the first button by bit order, Abort, is returned.
    EXPECT_EQ(prompts.message(Kind::Error, "x", Button::Abort | Button::Retry | Button::Ignore),
              Button::Abort);
    // An explicit default of Cancel wins over Ok, the first of the offered buttons.
    EXPECT_EQ(prompts.message(Kind::Error, "x", Button::Ok | Button::Cancel, Button::Cancel),
              Button::Cancel);
    prompts.showMessage("Done.");
    // This counts four prompts, showMessage included, since nothing was queued.
    EXPECT_EQ(prompts.unanswered(), 4);
    prompts.clear();
    EXPECT_TRUE(prompts.asked().isEmpty());
}
