// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace Mq::App;

namespace {

// Keeps only a row count: rowsReset sets it, and inserts and removes adjust it. It starts at -1 so
// a view that was never reset is told apart from an empty one.
struct CountingView final : Mq::Core::IDocumentView
{
    void beginUpdate() override {}
    void endUpdate() override {}
    void rowsReset(int count) override { rows = count; }
    void rowInserted(int) override { ++rows; }
    void rowRemoved(int) override { --rows; }
    void rowChanged(int) override {}
    bool isVisible() const override { return false; }
    int selectedCount() const override { return 0; }
    int firstSelected() const override { return -1; }
    int lastSelected() const override { return -1; }
    void selectRow(int, bool) override {}
    int rows = -1;
};

// Logs "stop" from Stop and "freed" from its destructor into the test's list, so tests can check
// the order of the two. running is what OperationsRunning reports, letting a test hold the handler
// inside an operation.
struct FakeHandler final : IVideoHandler
{
    explicit FakeHandler(QStringList &log) : log(log) {}
    Mq::Media::EngineState PlayState() const override { return Mq::Media::StateNoGraph; }
    void Stop() override { log << "stop"; }
    void StartPreview() override {}
    void GenerateTimeCodes() override {}
    bool HasFrameOfTimeCode(int32_t) const override { return false; }
    void SeekToTimeCode(int32_t) override {}
    void SeekToFirstFrame() override {}
    void ResizeVideoWindow() override {}
    int OperationsRunning() const override { return running; }
    ~FakeHandler() override { log << "freed"; }
    // Refers to the test's list, which must outlive the handler.
    QStringList &log;
    int running = 0;
};

} // namespace

// fresh() builds a document with no view bound. replace must point it at the holder's view, reset
// that view to the new row count, emit documentReplaced once, and pass the undo call-back on to
// the new document.
TEST(DocumentHolder, ReplaceRebindsTheViewAndTheUndoCallBack)
{
    DocumentHolder holder;
    CountingView view;
    holder.setView(&view);
    int undoCalls = 0;
    holder.setUndoCallBack([&](const QString &) { ++undoCalls; });
    int replaced = 0;
    QObject::connect(&holder, &DocumentHolder::documentReplaced, [&] { ++replaced; });

    auto next = DocumentHolder::fresh();
    next->AddEmpty();
    EXPECT_EQ(next->ListView(), nullptr); // built unbound
    Mq::Core::TMemManager *raw = next.get();
    holder.replace(std::move(next));
    EXPECT_EQ(&holder.current(), raw);
    EXPECT_EQ(raw->ListView(), &view);
    // The fresh document has one row and AddEmpty adds a second, so 2 shows rowsReset received the
    // new document's count.
    EXPECT_EQ(view.rows, 2);
    EXPECT_EQ(replaced, 1);
    Mq::Core::MQText changed = raw->Get(1);
    changed.Lines[11] = QStringLiteral("changed");
    // Pushing an undo for a changed copy of row 1 reaches the call-back set before the replace, so
    // the call-back moved to the new document.
    raw->PushUndo(changed, 1, Mq::Core::ukGeneral);
    EXPECT_EQ(undoCalls, 1);
}

TEST(VideoHandlerHolder, NoHandlerIsAStateAndDestroyStopsFirst)
{
    VideoHandlerHolder holder;
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_FALSE(holder.create()); // no factory yet
    QStringList log;
    holder.setFactory([&] { return std::make_unique<FakeHandler>(log); });
    EXPECT_TRUE(holder.create());
    EXPECT_NE(holder.get(), nullptr);
    holder.destroy();
    EXPECT_EQ(holder.get(), nullptr);
    // destroy calls Stop first and then frees the handler at once, because its OperationsRunning
    // is 0.
    EXPECT_EQ(log, (QStringList{"stop", "freed"}));
    // With no handler held, destroy returns early: no second "stop" and no emit.
    holder.destroy(); // nothing to free
    EXPECT_EQ(log.size(), 2);
}

TEST(VideoHandlerHolder, AHandlerInsideAnOperationIsFreedOnlyAfterItReturns)
{
    int argc = 1;
    char name[] = "holders_test";
    char *argv[] = {name, nullptr};
    // freeRetired retries through QTimer::singleShot, and that timer only fires when events are
    // processed, which needs an application object. argc stays in scope because QCoreApplication
    // keeps a reference to it.
    QCoreApplication app(argc, argv);
    QStringList log;
    VideoHandlerHolder holder;
    FakeHandler *made = nullptr;
    holder.setFactory([&] {
        auto h = std::make_unique<FakeHandler>(log);
        made = h.get();
        return h;
    });
    ASSERT_TRUE(holder.create());
    made->running = 1; // a scan's progress dialog let the command in
    FakeHandler *first = made;
    // create calls destroy first. The old handler is stopped and retired but not freed, because it
    // reports one running operation; a new handler is then made.
    ASSERT_TRUE(holder.create()); // video cache mode off and on again
    EXPECT_NE(holder.get(), first);
    EXPECT_EQ(holder.retiredCount(), 1);
    EXPECT_EQ(log, QStringList{"stop"});
    QElapsedTimer t;
    t.start();
    // For 100 ms the timer fires about five times at its 20 ms interval, and each time it must
    // find the handler still busy and keep it.
    while (t.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(log, QStringList{"stop"}) << "freed under its running operation";
    first->running = 0; // the operation returned
    t.restart();
    // Once running is 0, the next retry frees the handler. The loop stops as soon as nothing is
    // retired, or gives up after 2 s.
    while (holder.retiredCount() > 0 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(log, (QStringList{"stop", "freed"}));
}
