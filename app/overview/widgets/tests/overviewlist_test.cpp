// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/overview/widgets/overviewlist.h>
#include <app/startup/documentholder.h>

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/textdraw/taggeddraw.h>

#include <gtest/gtest.h>

#include <QSet>
#include <QTest>

#include <climits>

using namespace Mq;
using namespace Mq::App;
using namespace Mq::App::Overview;

namespace {

// Drives a shown OverviewList over a 40-subtitle document with real mouse clicks, then reads back
// the document's current row and selection, the row rectangles and the painted pixels. The
// fixture's rowChosen handler calls SetCurrent as the list's owner would, and stores counts
// storeEditorRequested. displayMode is a member the list reads by reference, so a test can flip it
// between clicks.
class OverviewListTest : public ::testing::Test
{
protected:
    OverviewListTest()
        : model([this]() -> const Core::TMemManager & { return holder.current(); }),
          list(model, displayMode)
    {
        auto doc = DocumentHolder::fresh();
        doc->SetCount(0);
        for (int i = 0; i < 40; ++i) {
            Core::MQText t = Core::InitMQText();
            // One line per subtitle, so each row is one line height plus 5.
            t.Lines[11] = QStringLiteral("Subtitle %1").arg(i);
            t.InCue = i * 1000;
            t.OutCue = t.InCue + 500;
            doc->Add(t);
        }
        holder.replace(std::move(doc));
        holder.setView(&model);
        QObject::connect(&list, &OverviewList::storeEditorRequested, [this] { ++stores; });
        QObject::connect(&list, &OverviewList::rowChosen,
                         [this](int i) { holder.current().SetCurrent(i); });
        list.resize(300, 400);
        list.show();
        // Lets the show and the layout finish, so visualRect gives real positions.
        QCoreApplication::processEvents();
    }
    ~OverviewListTest() override { holder.setView(nullptr); }

    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect r = list.visualRect(model.index(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, r.center());
    }

    DocumentHolder holder;
    bool displayMode = false;
    OverviewModel model;
    OverviewList list;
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
    // Two rows are selected, so rowChosen is not emitted and 3 stays current.
    EXPECT_EQ(holder.current().GetCurrent(), 3);
    click(7, Qt::ShiftModifier);
    EXPECT_EQ(holder.current().FirstSelected(), 3);
    // FirstSelected and LastSelected bound the first run, 3..3, even though 5..7 is selected too.
    EXPECT_EQ(holder.current().LastSelected(), 3);
    EXPECT_EQ(holder.current().SelectedCount(), 3 + 1); // 3, then 5..7
    EXPECT_EQ(holder.current().GetCurrent(), 3);
}

TEST_F(OverviewListTest, DisplayModeClickSnapsBack)
{
    click(2);
    // The list reads the flag by reference at each click, so setting it here takes effect for the
    // next click.
    displayMode = true;
    click(6);
    EXPECT_EQ(holder.current().GetCurrent(), 2);
    EXPECT_EQ(holder.current().SelectedCount(), 1);
    EXPECT_EQ(holder.current().FirstSelected(), 2);
    // The display-mode click asked for no store: the count is still that of the first click.
    EXPECT_EQ(stores, 1);
}

TEST_F(OverviewListTest, RowsArePaintedInTheirStateColours)
{
    Core::MQText t = holder.current().At(1);
    t.Notes = QStringLiteral("a note");
    t.InCue = t.OutCue = -1;
    // A note with no cues gives row 1 the notes look.
    holder.current().Put(1, t);
    OverviewColors colors;
    colors.notes = QColor(0x12, 0x34, 0x56);
    list.setColors(colors);
    // Row 0 becomes current and so selected, which gives it the selected look.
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

// The window sets the list font at every new layout, mostly the same one again: the rows keep
// the height measured for the font set last, whatever came before it.
TEST_F(OverviewListTest, RowHeightsFollowTheFontSetLast)
{
    const QList<QFont> fonts = {QFont(QStringLiteral("DejaVu Sans"), 10),
                                QFont(QStringLiteral("DejaVu Sans"), 20),
                                QFont(QStringLiteral("Liberation Serif"), 14),
                                QFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold)};
    // Each font's height, measured by a list that was given only that font.
    QList<int> alone;
    for (const QFont &font : fonts) {
        // Each font is measured by its own model and list, so no earlier font can change its
        // height.
        OverviewModel other([this]() -> const Core::TMemManager & { return holder.current(); });
        OverviewList fresh(other, displayMode);
        fresh.setListFont(font);
        alone << other.lineHeight();
    }
    // The first two fonts must differ in height, or a stale height could pass unnoticed.
    ASSERT_LT(alone[0], alone[1]);
    // The order goes back to earlier fonts and sets fonts 0 and 1 twice running, the case in which
    // setListFont does not measure again.
    for (const int order : {0, 1, 2, 3, 0, 0, 3, 1, 1, 2, 0}) {
        SCOPED_TRACE(order);
        list.setListFont(fonts[order]);
        QCoreApplication::processEvents();
        EXPECT_EQ(model.lineHeight(), alone[order]);
        EXPECT_EQ(list.font().family(), fonts[order].family());
        EXPECT_EQ(list.font().pointSize(), fonts[order].pointSize());
        EXPECT_EQ(list.font().bold(), fonts[order].bold());
        // A row's rectangle follows the font's height once the events above are processed.
        EXPECT_EQ(list.visualRect(model.index(2)).height(), alone[order] + 5);
    }
}

TEST_F(OverviewListTest, TaggedRowsAreReadableAndTheirMarkersLieBesideTheText)
{
    // The editor's display default: colour-tag spacing on, which shows markers as "»".
    const bool spacing = Core::ColorTagSpacing();
    Core::SetColorTagSpacing(true);
    // Tag 0 is white text on black, tag 1 red text.
    const QStringList tags = {QStringLiteral("font color=\"#FFFFFF\" back-color=\"#000000\""),
                              QStringLiteral("font color=\"#FF0000\"")};
    const QString words = QStringLiteral("WWWW");
    // Plain words, the words after tag 0's marker, and the words after tag 1's marker.
    const QString lines[] = {words, Core::TagMarker(0) + words, Core::TagMarker(1) + words};
    for (int i = 0; i < 3; ++i) {
        Core::MQText t = holder.current().At(10 + i);
        t.Lines[11] = lines[i];
        t.Alignment[11] = Core::subLeft;
        t.Tags = tags;
        holder.current().Put(10 + i, t);
    }
    // With row 0 current, rows 10..12 are unselected and drawn on the white plain background.
    holder.current().SetCurrent(0);
    list.scrollTo(model.index(10), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const QImage shot = list.viewport()->grab().toImage();
    // Where a row's text puts ink on the white row, and the darkest ink.
    struct Ink
    {
        QList<QPoint> at;
        int darkest = 255;
    };
    auto inkOf = [&](int row) {
        const QRect r = list.visualRect(model.index(row));
        Ink ink;
        // y stops before the bottom row, which leaves out the grey separator line.
        for (int y = r.top(); y < r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c == Qt::white)
                    continue;
                ink.at << QPoint(x, y - r.top());
                // The lower of green and blue: dark ink and red ink both score low, while light
                // ink stays high.
                ink.darkest = std::min(ink.darkest, std::min(c.green(), c.blue()));
            }
        return ink;
    };
    const Ink plain = inkOf(10), white = inkOf(11), red = inkOf(12);
    ASSERT_FALSE(plain.at.isEmpty());
    // White-tagged text on the white row is drawn dark, exactly where the red-tagged text is.
    EXPECT_EQ(white.at, red.at) << "white-tagged text is not drawn where other tagged text is";
    EXPECT_LT(white.darkest, 80);
    // A red marker is shown in room of its own: the words move right as a whole, and the
    // marker's ink lies left of their first letter, never over it.
    auto rightmost = [](const Ink &ink) {
        int x = INT_MIN;
        for (const QPoint &p : ink.at)
            x = std::max(x, p.x());
        return x;
    };
    // How far the red row's words moved right to make room for the marker.
    const int shift = rightmost(red) - rightmost(plain);
    EXPECT_GT(shift, 0);
    int firstLetter = INT_MAX;
    QSet<std::pair<int, int>> letters;
    for (const QPoint &p : plain.at) {
        firstLetter = std::min(firstLetter, p.x() + shift);
        // The plain row's ink, moved by that shift, is where the red row's letters should be.
        letters.insert({p.x() + shift, p.y()});
    }
    QSet<std::pair<int, int>> redInk;
    for (const QPoint &p : red.at)
        redInk.insert({p.x(), p.y()});
    EXPECT_TRUE(redInk.contains(letters)) << "the words are not drawn whole after the marker";
    const auto over = std::count_if(red.at.begin(), red.at.end(), [&](const QPoint &p) {
        // Marker ink is any red-row pixel that is not a letter pixel; none may lie at or right of
        // the first letter.
        return !letters.contains({p.x(), p.y()}) && p.x() >= firstLetter;
    });
    EXPECT_EQ(over, 0) << "pixels of the marker lie over the first letter";
    Core::SetColorTagSpacing(spacing);
}

TEST_F(OverviewListTest, SelectAllAndCentredCurrent)
{
    list.selectAllRows();
    EXPECT_EQ(holder.current().SelectedCount(), 40);
    holder.current().SetCentreRow(true);
    holder.current().SetCurrent(30);
    QCoreApplication::processEvents();
    const QRect r = list.visualRect(model.index(30));
    // Centred means the row's middle lies within one row height of the viewport's middle.
    EXPECT_NEAR(r.center().y(), list.viewport()->height() / 2, r.height());
}
