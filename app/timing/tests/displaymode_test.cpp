// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/timing/displaymode.h>
#include <core/memmanager.h>

#include <gtest/gtest.h>

using namespace Mq::App;
using namespace Mq::App::Testing;
using Mq::Core::FramesToMs;

namespace {

// A subtitle's in and out cue in ms, with -1 for none. The == and << below let gtest compare and
// print it.
struct Cue
{
    int32_t in, out;
};

// Builds a document with one subtitle per Cue, a minimum interval of two frames and no reaction
// time, plus an engine wired to the fixture's own fields for every reference it keeps.
struct EngineFixture
{
    explicit EngineFixture(std::initializer_list<Cue> cues)
    {
        auto doc = DocumentHolder::fresh();
        // The document is emptied first, so it holds exactly the given cues.
        doc->SetCount(0);
        for (const Cue &c : cues) {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.InCue = c.in;
            t.OutCue = c.out;
            doc->Add(t);
        }
        document.replace(std::move(doc));
        // The undo callback is set to do nothing, so grabs can make undo steps without a window.
        document.setUndoCallBack([](const QString &) {});
        // Two frames are 80 ms at 25 fps, and the expected cues below subtract that. The reaction
        // time of zero keeps a grab on the running time unless a test sets it.
        preferences.MinimumInterval = QStringLiteral("00:00:00:02");
        preferences.AutoRecutFrames = QStringLiteral("00:00:00:00");
    }
    Mq::Core::TMemManager &doc() { return document.current(); }
    Cue cue(int i) { return {doc().At(i).InCue, doc().At(i).OutCue}; }
    ClipFake *withClip()
    {
        video.setFactory([] { return std::make_unique<ClipFake>(); });
        video.create();
        // The engine holds a reference to clipPlayback, so setting it here takes effect at the
        // next grab.
        clipPlayback = true;
        return static_cast<ClipFake *>(video.get());
    }
    // The search as the step runs it, at time t.
    void at(int32_t t)
    {
        time.time = t;
        engine.Run();
    }

    DocumentHolder document;
    FakeRunningTime time;
    VideoHandlerHolder video;
    Preferences preferences{QStringLiteral("/tmp")};
    ViewFake view;
    bool clipPlayback = false;
    // The engine must stay declared last: members are built in declaration order, and it binds
    // references to every field above.
    DisplayModeEngine engine{document, time, video, preferences, view, clipPlayback};
};

bool operator==(const Cue &a, const Cue &b)
{
    return a.in == b.in && a.out == b.out;
}

std::ostream &operator<<(std::ostream &os, const Cue &c)
{
    return os << "[" << c.in << ", " << c.out << "]";
}

} // namespace

TEST(DisplayModeEngine, FindsTheSubtitleForEveryState)
{
    struct Row
    {
        int32_t t;
        DisplayState state;
        int index;
        const char *shown;
    };
    // Each row starts from a fresh fixture. At 2000 the subtitle is still Inside, so the out cue
    // is inclusive. At 5500 subtitle 2 has no out cue to end at.
    const Row rows[] = {
        {1500, DisplayState::Inside, 0, "show 0"},
        {2000, DisplayState::Inside, 0, "show 0"},
        {2500, DisplayState::AfterOut, 0, "gap 1 above 0"},
        {500, DisplayState::BeforeFirst, 0, "gap 0 above -1"},
        {4500, DisplayState::AfterOut, 1, "gap 2 above 1"},
        {5500, DisplayState::NoOutCue, 2, "show 2"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.t);
        EngineFixture f{{1000, 2000}, {3000, 4000}, {5000, -1}};
        f.at(r.t);
        EXPECT_EQ(f.engine.DisplayState(), r.state);
        EXPECT_EQ(f.engine.DisplayIndex(), r.index);
        // The document's current subtitle is expected to follow the displayed index.
        EXPECT_EQ(f.doc().GetCurrent(), r.index);
        EXPECT_EQ(f.view.calls, QStringList{QString::fromLatin1(r.shown)});
        EXPECT_EQ(f.view.counters, 1);
        // Repeating the same time must not call the view again.
        f.at(r.t);
        EXPECT_EQ(f.view.calls.size(), 1) << "an unchanged decision does not reload";
    }
    // Subtitle 1 has no in cue, so 2500 after subtitle 0 is NoInCue, shown as the gap after 0.
    EngineFixture f{{1000, 2000}, {-1, -1}};
    f.at(2500);
    EXPECT_EQ(f.engine.DisplayState(), DisplayState::NoInCue);
    EXPECT_EQ(f.view.calls, QStringList{QStringLiteral("gap 1 above 0")});
}

TEST(DisplayModeEngine, NoRunningTimeChangesNothingOnScreen)
{
    EngineFixture f{{1000, 2000}, {3000, 4000}};
    f.at(3500);
    // -1 calls no view method yet leaves the state AfterOut. The same 3500 afterwards therefore
    // counts as a change and shows subtitle 1 again.
    f.at(-1);
    EXPECT_EQ(f.engine.DisplayState(), DisplayState::AfterOut);
    EXPECT_EQ(f.engine.DisplayIndex(), 1);
    EXPECT_EQ(f.doc().GetCurrent(), 1);
    EXPECT_EQ(f.view.calls, QStringList{QStringLiteral("show 1")});
    f.at(3500);
    EXPECT_EQ(f.view.calls.size(), 2) << "the next time reloads";
}

TEST(DisplayModeEngine, TheSearchLooksNearTheLastHitThenEverywhere)
{
    EngineFixture f{};
    f.doc().SetCount(0);
    for (int i = 0; i < 40; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.InCue = i * 1000;
        t.OutCue = i * 1000 + 800;
        f.doc().Add(t);
    }
    // Forty subtitles, 0.8 s long and one per second. 21900 is past subtitle 21's out cue at
    // 21800, and 39500 and 100 jump far from the last hit yet are still found.
    f.at(20500);
    EXPECT_EQ(f.engine.DisplayIndex(), 20);
    f.at(21900);
    EXPECT_EQ(f.engine.DisplayIndex(), 21);
    EXPECT_EQ(f.engine.DisplayState(), DisplayState::AfterOut);
    f.at(39500);
    EXPECT_EQ(f.engine.DisplayIndex(), 39);
    f.at(100);
    EXPECT_EQ(f.engine.DisplayIndex(), 0);
    EXPECT_EQ(f.engine.DisplayState(), DisplayState::Inside);
}

TEST(DisplayModeEngine, UnorderedCuesNeverMakeAnIndexPastTheEndCurrent)
{
    // Nothing from subtitle 1 on encloses 5 s, so the search runs one past the last subtitle.
    EngineFixture f{{1000, 2000}, {6000, 7000}, {8000, 9000}};
    f.time.time = 5000;
    // Searching from 1 skips subtitle 0. The expected decision names the last subtitle, 2, as
    // AfterOut rather than the past-the-end index 3, so the in-cue grab appends a fourth subtitle.
    ASSERT_TRUE(f.engine.FindDisplayedSubtitle(1, 3, 5000));
    EXPECT_EQ(f.engine.DisplayState(), DisplayState::AfterOut);
    EXPECT_EQ(f.engine.DisplayIndex(), 2);
    EXPECT_EQ(f.doc().GetCurrent(), 2);
    f.engine.GrabInCue();
    ASSERT_EQ(f.doc().Count(), 4);
    EXPECT_EQ(f.cue(3), (Cue{5000, -1}));
}

TEST(DisplayModeEngine, AnEmptyDocumentIsLeftAlone)
{
    EngineFixture f{};
    f.doc().SetCount(0);
    f.at(5000);
    f.engine.GrabInCue();
    f.engine.OverrideGrabOutAndInCue();
    EXPECT_EQ(f.doc().Count(), 0);
    // With no subtitles, neither the step nor the grabs reach the view.
    EXPECT_TRUE(f.view.calls.isEmpty());
}

TEST(DisplayModeEngine, InCueGrabsOnlyWhereTheOutCueIsMissing)
{
    EngineFixture f{{1000, 2000}, {-1, -1}};
    f.at(1500);
    f.time.time = 1600;
    // Subtitle 0 already has an out cue, so the plain in-cue grab changes nothing. Only the
    // override replaces 1000 with 1600, and it sets Undecided so the next step reloads.
    f.engine.GrabInCue();
    EXPECT_EQ(f.cue(0), (Cue{1000, 2000}));
    f.engine.OverrideGrabInCue();
    EXPECT_EQ(f.cue(0), (Cue{1600, 2000}));
    EXPECT_EQ(f.engine.DisplayState(), DisplayState::Undecided);

    f.at(2500); // state 4 at subtitle 1
    f.time.time = 2600;
    // At 2500 subtitle 1 has no in cue, so the grab fills it and reloads only the editor and cue
    // boxes.
    f.engine.GrabInCue();
    EXPECT_EQ(f.cue(1), (Cue{2600, -1}));
    EXPECT_EQ(f.view.calls.last(), QStringLiteral("load 1"));
}

TEST(DisplayModeEngine, InCueGrabAfterTheLastSubtitleAppendsOneInTheFormatMode)
{
    EngineFixture f{{1000, 2000}};
    f.view.formatMode = 3;
    f.at(4000);
    ASSERT_EQ(f.engine.DisplayState(), DisplayState::AfterOut);
    f.engine.GrabInCue();
    ASSERT_EQ(f.doc().Count(), 2);
    EXPECT_EQ(f.doc().GetCurrent(), 1);
    EXPECT_EQ(f.cue(1), (Cue{4000, -1}));
    // Format mode 3 is expected in every alignment entry of the appended subtitle.
    for (uint8_t a : f.doc().At(1).Alignment)
        EXPECT_EQ(a, 3);
}

TEST(DisplayModeEngine, OutGrabNearASceneChangeEndsTheMinimumIntervalBeforeIt)
{
    EngineFixture f{{1000, -1}};
    ClipFake *clip = f.withClip();
    clip->cuts = {255}; // 10.2 s
    f.at(9000);
    f.time.time = 10000;
    f.engine.GrabOutCue();
    // At 25 fps the grab at 10000 is frame 250 and the cut is frame 255. The out cue lands on 253,
    // the two-frame minimum interval before the cut.
    EXPECT_EQ(f.cue(0).out, FramesToMs(253));
    clip->sceneDetection = false;
    f.doc().InsertTime(0, -1, false, 0);
    f.engine.GrabOutCue();
    EXPECT_EQ(f.cue(0).out, 10000) << "no scene change: the grab time itself";
}

TEST(DisplayModeEngine, OutAndNextInChainsAtTheMinimumInterval)
{
    EngineFixture f{{1000, -1}, {-1, -1}};
    f.at(5000);
    f.time.time = 10000;
    // Subtitle 0 has an in cue but no out cue, so 5000 is NoOutCue at 0. The grab at 10000 becomes
    // subtitle 1's in cue, and subtitle 0's out cue goes two frames earlier.
    f.engine.GrabOutAndNextInCue();
    EXPECT_EQ(f.cue(1).in, 10000);
    EXPECT_EQ(f.cue(0).out, 9920) << "pulled back by two frames";
    f.engine.GrabOutAndNextInCue();
    EXPECT_EQ(f.cue(0).out, 9920) << "only where the out cue is missing";
}

TEST(DisplayModeEngine, OverrideInCueIsPushedOntoTheMinimumIntervalWithinFiveFrames)
{
    struct Row
    {
        int aboveOut; // frames between the previous out cue and the grab
        int32_t in;
    };
    // m = 2 frames: below m + 5 the in cue moves onto the minimum interval.
    for (const Row &r : {Row{3, 4080}, Row{6, 4080}, Row{7, 4280}, Row{0, 4000}}) {
        SCOPED_TRACE(r.aboveOut);
        EngineFixture f{{1000, 4000}, {6000, 7000}};
        f.at(6500);
        f.time.time = 4000 + FramesToMs(r.aboveOut);
        f.engine.OverrideGrabInCue();
        EXPECT_EQ(f.cue(1).in, r.in);
        EXPECT_EQ(f.cue(0).out, r.aboveOut < 2 ? 4000 - FramesToMs(2 - r.aboveOut) : 4000);
    }
}

TEST(DisplayModeEngine, ReactionTimeIsTakenOffInWholeFrames)
{
    struct Row
    {
        double fps;
        int32_t t;
        int32_t grab;
    };
    // Three frames are 120 ms at 25 fps, so 10000 gives 9880. At 29.97 three frames are about 100
    // ms, so 10010 gives 9910. 50 minus 120 is clamped to 0.
    for (const Row &r : {Row{25, 10000, 9880}, Row{29.97, 10010, 9910}, Row{25, 50, 0}}) {
        SCOPED_TRACE(r.fps);
        FrameRateScope rate(r.fps);
        EngineFixture f{{-1, -1}};
        f.preferences.AutoRecutFrames = QStringLiteral("00:00:00:03");
        f.at(0);
        f.time.time = r.t;
        f.engine.GrabInCue();
        EXPECT_EQ(f.cue(0).in, r.grab);
    }
}

TEST(DisplayModeEngine, OverrideOutMovesToTheGapAndOutAndInTimesBoth)
{
    EngineFixture f{{1000, 2000}, {3000, 4000}, {5000, 6000}};
    f.at(1500);
    f.time.time = 1800;
    // An override out grab inside subtitle 0 sets its out cue to 1800 and moves on to the gap
    // after it, with subtitle 1 current.
    f.engine.OverrideGrabOutCue();
    EXPECT_EQ(f.cue(0).out, 1800);
    EXPECT_EQ(f.doc().GetCurrent(), 1);
    EXPECT_EQ(f.view.calls.last(), QStringLiteral("gap 1 above 0"));
    EXPECT_EQ(f.engine.DisplayState(), DisplayState::Undecided);

    f.at(3500);
    f.time.time = 4400;
    // 4400 is after subtitle 1's out cue at 4000. The override replaces that out cue with 4320,
    // two frames before subtitle 2's new in cue at 4400, and subtitle 2 is then shown.
    f.engine.OverrideGrabOutAndInCue();
    EXPECT_EQ(f.cue(1).out, 4320);
    EXPECT_EQ(f.cue(2).in, 4400);
    EXPECT_EQ(f.doc().GetCurrent(), 2);
    EXPECT_EQ(f.view.calls.last(), QStringLiteral("show 2"));
}

TEST(DisplayModeEngine, NoRunningTimeGrabsNothing)
{
    EngineFixture f{{1000, -1}, {-1, -1}};
    f.at(1500);
    f.time.time = -1;
    f.engine.GrabInCue();
    f.engine.GrabOutCue();
    f.engine.GrabOutAndNextInCue();
    f.engine.OverrideGrabInCue();
    f.engine.OverrideGrabOutCue();
    f.engine.OverrideGrabOutAndInCue();
    EXPECT_EQ(f.cue(0), (Cue{1000, -1}));
    EXPECT_EQ(f.cue(1), (Cue{-1, -1}));
    EXPECT_EQ(f.doc().Count(), 2);
    // Without a running time, no grab changes a cue, adds a subtitle or records an undo step.
    EXPECT_EQ(f.doc().UndoCount(), 0);
}
