// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/overview/overviewmodel.h>
#include <app/startup/documentholder.h>

#include <core/memmanager.h>

#include <gtest/gtest.h>

#include <QSize>

using namespace Mq;
using namespace Mq::App;
using namespace Mq::App::Overview;

namespace {

// Tests OverviewModel over a document kept in a DocumentHolder: one row per subtitle, row heights
// from the count of non-empty lines, how edits, inserts and deletes reach the view as change,
// insert, remove or reset signals, and how the document's selection queries and SetCurrent go
// through the model's selection model. The fixture makes the model the holder's view, so calls on
// doc() notify it. fill replaces the whole document, and Signals counts what the model emits from
// its construction on.
Core::MQText subtitle(int lines, int32_t in)
{
    Core::MQText t = Core::InitMQText();
    for (int i = 0; i < lines; ++i)
        t.Lines[size_t(Core::MaxLines - 1 - i)] = QStringLiteral("line %1").arg(i);
    t.InCue = in;
    t.OutCue = in + 1000;
    return t;
}

// Counts what the view is told.
struct Signals
{
    explicit Signals(OverviewModel &m)
    {
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&m, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex &, int first, int last) {
                             ++inserts;
                             inserted = {first, last};
                         });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex &, int first, int last) {
                             ++removes;
                             removed = {first, last};
                         });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, [this] { ++changes; });
    }
    int resets = 0, inserts = 0, removes = 0, changes = 0;
    // Only the first and last row of the latest insert or remove are kept.
    std::pair<int, int> inserted, removed;
};

class OverviewModelTest : public ::testing::Test
{
protected:
    // The model is given a function, not a document, so after holder.replace it reads the new
    // document with no rebinding.
    OverviewModelTest() : model([this]() -> const Core::TMemManager & { return holder.current(); })
    {
        model.setLineHeight(20);
        holder.setView(&model);
    }
    // Members are destroyed in reverse order, the model before the holder, so the holder is
    // unhooked from the model first.
    ~OverviewModelTest() override { holder.setView(nullptr); }

    void fill(int count)
    {
        auto doc = DocumentHolder::fresh();
        doc->SetCount(0);
        for (int i = 0; i < count; ++i)
            doc->Add(subtitle(i % 4, 1000 * (count - i)));
        holder.replace(std::move(doc));
    }
    Core::TMemManager &doc() { return holder.current(); }
    int hint(int row) { return model.data(model.index(row), Qt::SizeHintRole).toSize().height(); }
    void select(int first, int last)
    {
        model.selectionModel()->select(QItemSelection(model.index(first), model.index(last)),
                                       QItemSelectionModel::Select);
    }

    DocumentHolder holder;
    OverviewModel model;
};

} // namespace

TEST_F(OverviewModelTest, OneRowPerSubtitleHeightsFollowNonEmptyLines)
{
    fill(500);
    ASSERT_EQ(model.rowCount(), 500);
    EXPECT_EQ(hint(0), 5); // no text: a 5-pixel row
    EXPECT_EQ(hint(3), 3 * 20 + 5);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), " ");
    doc().SortByInCue();
    model.forceUpdate();
    // After sorting, row r holds subtitle 499 - r; each height is checked against the lines that
    // row now has.
    for (int row = 0; row < 500; ++row) {
        const int lines = int(std::count_if(doc().At(row).Lines.begin(), doc().At(row).Lines.end(),
                                            [](const QString &l) { return !l.isEmpty(); }));
        ASSERT_EQ(hint(row), lines * 20 + 5) << row;
    }
    model.setLineHeight(10);
    EXPECT_EQ(hint(0), 3 * 10 + 5); // the last subtitle (3 lines) sorted to the top
}

TEST_F(OverviewModelTest, ChangedRowIsMeasuredAgain)
{
    fill(10);
    EXPECT_EQ(hint(1), 25);
    Signals s(model);
    doc().Put(1, subtitle(3, 5));
    // Subtitle 1 had one line (25); the new one has three, 3 * 20 + 5 = 65, reported as one
    // dataChanged and no reset.
    EXPECT_EQ(hint(1), 65);
    EXPECT_EQ(s.changes, 1);
    EXPECT_EQ(s.resets, 0);
}

TEST_F(OverviewModelTest, ThousandInsertsOrDeletesInOneBracketAreOneBlock)
{
    fill(100);
    Signals s(model);
    model.beginUpdate();
    for (int i = 0; i < 1000; ++i)
        doc().Insert(50, subtitle(1, i)); // each before the one inserted last
    model.endUpdate();
    EXPECT_EQ(s.resets, 0);
    EXPECT_EQ(s.inserts, 1);
    // Each insert at 50 pushes the earlier ones down, so the 1000 rows fill 50..1049 and are
    // reported as one rowsInserted.
    EXPECT_EQ(s.inserted, std::make_pair(50, 1049));
    EXPECT_EQ(model.rowCount(), 1100);

    model.beginUpdate();
    for (int i = 0; i < 1000; ++i)
        doc().Delete(20);
    model.endUpdate();
    EXPECT_EQ(s.resets, 0);
    EXPECT_EQ(s.removes, 1);
    // Deleting at row 20 a thousand times removes the old rows 20..1019 as one rowsRemoved,
    // leaving 100 rows.
    EXPECT_EQ(s.removed, std::make_pair(20, 1019));
    EXPECT_EQ(model.rowCount(), 100);

    // Appending, and deleting from the end backwards, are blocks too.
    model.beginUpdate();
    for (int i = 0; i < 5; ++i)
        doc().Add(subtitle(2, i));
    model.endUpdate();
    EXPECT_EQ(s.inserted, std::make_pair(100, 104));
    model.beginUpdate();
    for (int i = 104; i >= 100; --i)
        doc().Delete(i);
    model.endUpdate();
    EXPECT_EQ(s.removed, std::make_pair(100, 104));
    EXPECT_EQ(s.resets, 0);
}

TEST_F(OverviewModelTest, SingleInsertsNeverResetAndMixedBracketResetsOnce)
{
    fill(10);
    Signals s(model);
    for (int i = 0; i < 20; ++i)
        doc().Insert(5, subtitle(1, i));
    // Outside a bracket each Insert is reported at once: one signal per call and no reset.
    EXPECT_EQ(s.inserts, 20);
    EXPECT_EQ(s.resets, 0);
    EXPECT_EQ(model.rowCount(), 30);
    // Row 5 holds the subtitle inserted last, which has one line: 25.
    EXPECT_EQ(hint(5), 25);
    model.beginUpdate();
    doc().Delete(3);
    doc().Insert(8, subtitle(2, 0));
    model.endUpdate();
    // A delete and an insert in one bracket are not one block, so the model resets once; row 8
    // then holds the new two-line subtitle, 45.
    EXPECT_EQ(s.resets, 1);
    EXPECT_EQ(model.rowCount(), 30);
    EXPECT_EQ(hint(8), 45);
}

TEST_F(OverviewModelTest, ListBindingQueriesReadTheSelectionModel)
{
    fill(20);
    EXPECT_EQ(doc().SelectedCount(), 0);
    EXPECT_EQ(doc().FirstSelected(), -1);
    EXPECT_EQ(doc().LastSelected(), -1);
    select(8, 8);
    select(3, 5);
    select(6, 6); // touches 3..5: one run 3..6
    select(12, 14);
    // Rows 3..6, 8 and 12..14 make 8; FirstSelected and LastSelected bound the first run only, so
    // they give 3 and 6, not 14.
    EXPECT_EQ(doc().SelectedCount(), 8);
    EXPECT_EQ(doc().FirstSelected(), 3);
    EXPECT_EQ(doc().LastSelected(), 6);
    EXPECT_EQ(doc().IndexOfNode(7), 7);
    // 20 is one past the last of the 20 rows, so it is no node.
    EXPECT_EQ(doc().IndexOfNode(20), -1);
}

TEST_F(OverviewModelTest, SetCurrentSelectsAndScrollsOnlyWhileShown)
{
    fill(20);
    std::vector<std::pair<int, bool>> scrolled;
    QObject::connect(&model, &Overview::OverviewModel::scrollRequested,
                     [&](int row, bool centre) { scrolled.emplace_back(row, centre); });
    model.setShown(true);
    select(2, 4);
    doc().SetCentreRow(true);
    // SetCurrent drops the earlier 2..4 selection, selects 9 and makes it current, and with the
    // centre flag set asks for one centred scroll.
    doc().SetCurrent(9);
    EXPECT_EQ(doc().SelectedCount(), 1);
    EXPECT_EQ(doc().FirstSelected(), 9);
    EXPECT_EQ(model.selectionModel()->currentIndex().row(), 9);
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(scrolled[0], std::make_pair(9, true));
    model.setShown(false);
    doc().SetCurrent(11);
    EXPECT_EQ(doc().GetCurrent(), 11);
    // While hidden the current index still moves to 11, but the selection stays on 9 and no scroll
    // is asked for.
    EXPECT_EQ(doc().FirstSelected(), 9);
    EXPECT_EQ(scrolled.size(), 1u);
}

TEST_F(OverviewModelTest, SelectionWaitsForRowsInsertedInTheSameBracket)
{
    fill(5);
    model.beginUpdate();
    doc().Add(subtitle(1, 0));
    doc().Add(subtitle(1, 0));
    doc().SetCurrent(6);
    model.endUpdate();
    // Row 6 is one of the rows added in the same bracket; it is selected once endUpdate has
    // reported them.
    EXPECT_EQ(doc().FirstSelected(), 6);
}

TEST_F(OverviewModelTest, ReplacedDocumentResetsOnceAndDropsTheSelection)
{
    fill(30);
    select(1, 2);
    Signals s(model);
    fill(7);
    EXPECT_EQ(s.resets, 1);
    EXPECT_EQ(model.rowCount(), 7);
    // A new document resets the model once and the old selection is not carried over.
    EXPECT_EQ(doc().SelectedCount(), 0);
}
