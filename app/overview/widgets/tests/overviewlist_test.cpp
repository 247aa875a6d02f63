// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/overview/widgets/overviewlist.h>
#include <app/startup/documentholder.h>

#include <core/memmanager.h>

#include <gtest/gtest.h>

#include <QTest>

using namespace Mq;
using namespace Mq::App;
using namespace Mq::App::Overview;

namespace {

class OverviewListTest : public ::testing::Test
{
protected:
    OverviewListTest()
        : model([this]() -> const Core::TMemManager & { return holder.current(); }), list(model)
    {
        auto doc = DocumentHolder::fresh();
        doc->SetCount(0);
        for (int i = 0; i < 40; ++i) {
            Core::MQText t = Core::InitMQText();
            t.Lines[11] = QStringLiteral("Subtitle %1").arg(i);
            t.InCue = i * 1000;
            t.OutCue = t.InCue + 500;
            doc->Add(t);
        }
        holder.replace(std::move(doc));
        holder.setView(&model);
        list.DisplayMode = [this] { return displayMode; };
        list.Current = [this] { return holder.current().GetCurrent(); };
        list.StoreEditor = [this] { ++stores; };
        list.MakeCurrent = [this](int i) { holder.current().SetCurrent(i); };
        list.resize(300, 400);
        list.show();
        QCoreApplication::processEvents();
    }
    ~OverviewListTest() override { holder.setView(nullptr); }

    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect r = list.visualRect(model.index(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, r.center());
    }

    DocumentHolder holder;
    OverviewModel model;
    OverviewList list;
    bool displayMode = false;
    int stores = 0;
};

} // namespace

TEST_F(OverviewListTest, ClickMakesCurrentCtrlClickOnlySelects)
{
    click(3);
    EXPECT_EQ(holder.current().GetCurrent(), 3);
    EXPECT_EQ(stores, 1);
    click(5, Qt::ControlModifier);
    EXPECT_EQ(holder.current().SelectedCount(), 2);
    EXPECT_EQ(holder.current().GetCurrent(), 3);
    click(7, Qt::ShiftModifier);
    EXPECT_EQ(holder.current().FirstSelected(), 3);
    EXPECT_EQ(holder.current().LastSelected(), 3);
    EXPECT_EQ(holder.current().SelectedCount(), 3 + 1); // 3, then 5..7
    EXPECT_EQ(holder.current().GetCurrent(), 3);
}

TEST_F(OverviewListTest, DisplayModeClickSnapsBack)
{
    click(2);
    displayMode = true;
    click(6);
    EXPECT_EQ(holder.current().GetCurrent(), 2);
    EXPECT_EQ(holder.current().SelectedCount(), 1);
    EXPECT_EQ(holder.current().FirstSelected(), 2);
    EXPECT_EQ(stores, 1);
}

TEST_F(OverviewListTest, RowsArePaintedInTheirStateColours)
{
    Core::MQText t = holder.current().At(1);
    t.Notes = QStringLiteral("a note");
    t.InCue = t.OutCue = -1;
    holder.current().Put(1, t);
    OverviewColors colors;
    colors.notes = QColor(0x12, 0x34, 0x56);
    list.setColors(colors);
    holder.current().SetCurrent(0);
    QCoreApplication::processEvents();
    const QImage shot = list.viewport()->grab().toImage();
    const QRect selected = list.visualRect(model.index(0));
    const QRect noted = list.visualRect(model.index(1));
    const QRect plain = list.visualRect(model.index(2));
    EXPECT_EQ(noted.height(), model.lineHeight() + 5);
    // A pixel right of any text, above the bottom line.
    auto at = [&](const QRect &r) { return shot.pixelColor(r.right() - 2, r.top() + 2); };
    EXPECT_EQ(at(selected), colors.selected);
    EXPECT_EQ(at(noted), colors.notes);
    EXPECT_EQ(at(plain), colors.plain);
}

TEST_F(OverviewListTest, SelectAllAndCentredCurrent)
{
    list.selectAllRows();
    EXPECT_EQ(holder.current().SelectedCount(), 40);
    holder.current().SetCentreRow(true);
    holder.current().SetCurrent(30);
    QCoreApplication::processEvents();
    const QRect r = list.visualRect(model.index(30));
    EXPECT_NEAR(r.center().y(), list.viewport()->height() / 2, r.height());
}
