// SPDX-License-Identifier: GPL-3.0-or-later
// The shared small dialogs offscreen: the progress window's Running contract, the gauge's geometry
// and clamping, and the rows of the multi-input dialog.
#include <core/widgets/multiinputform.h>
#include <core/widgets/progressform.h>
#include <core/widgets/progressframe.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Mq::Core::Widgets;

// Checks the designed geometry, the window flags and the Running contract of the progress window.
TEST(ProgressForm, StopHideAndCloseEndTheRun)
{
    TProgressForm form;
    EXPECT_EQ(form.size(), QSize(341, 86));
    EXPECT_EQ(form.ProgressBar()->geometry(), QRect(33, 33, 274, 16));
    EXPECT_EQ(form.AbortButton()->geometry(), QRect(131, 56, 74, 25));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(form.Running());

    // "Stop" is offered only for an operation that can be stopped.
    form.show();
    // Running was false at show(), so Stop stays hidden.
    EXPECT_FALSE(form.AbortButton()->isVisible());
    form.hide();
    form.SetRunning(true);
    form.show();
    ASSERT_TRUE(form.AbortButton()->isVisible());
    // The click clears Running while the window stays shown.
    QTest::mouseClick(form.AbortButton(), Qt::LeftButton);
    EXPECT_FALSE(form.Running());

    form.SetRunning(true);
    // A hide() called by the program is not spontaneous, so it ends the run.
    form.hide();
    EXPECT_FALSE(form.Running());
    form.SetRunning(true);
    form.show();
    form.close();
    EXPECT_FALSE(form.Running());
}

TEST(ProgressForm, PositionStaysInTheRange)
{
    TProgressForm form;
    form.SetMin(10);
    form.SetMax(20);
    form.SetCaption("Exporting");
    EXPECT_EQ(form.windowTitle(), "Exporting");
    form.SetPosition(15);
    EXPECT_EQ(form.GetPosition(), 15);
    // 25 and −5 lie outside 10..20 and come back as the range's ends.
    form.SetPosition(25);
    EXPECT_EQ(form.GetPosition(), 20);
    form.SetPosition(-5);
    EXPECT_EQ(form.GetPosition(), 10);
    EXPECT_EQ(form.Min(), 10);
    EXPECT_EQ(form.Max(), 20);
    form.resize(441, 86); // the bar stretches with the window
    form.show();
    // 441 − 33 − 34 = 374, so both gaps are kept.
    EXPECT_EQ(form.ProgressBar()->width(), 374);
}

namespace {

// The right edge of the covered part: the rightmost visible panel's right edge, 0 when none.
int coveredWidth(const TProgressFrame &frame)
{
    int right = 0;
    for (const char *name : {"Panel1", "Panel2", "Panel3"}) {
        const auto *panel = frame.findChild<QWidget *>(name);
        // Panels that place() hid count for nothing.
        if (!panel->isHidden())
            right = std::max(right, panel->geometry().right() + 1);
    }
    return right;
}

} // namespace

TEST(ProgressFrame, CoversItsValueAndClampsTheRest)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        int covered;
        QString text;
        QColor middle;
    };
    const QColor yellow(0xEE, 0xEE, 0x00), green(0, 128, 0);
    // At width 283: 25 covers 70.75, rounded to 71; 150 reaches Panel3's right edge at 281; NaN
    // and both infinities count as 0; 49.9 covers 141 and shows 100% but stays yellow.
    const Case cases[] = {
        {25, 71, "   50%", yellow},    {50, 142, "  100%", green},
        {150, 281, "  300%", green},   {0, 0, "    0%", yellow},
        {-20, 0, "  -40%", yellow},    {std::nan(""), 0, "    0%", yellow},
        {inf, 0, "    0%", yellow},    {-inf, 0, "    0%", yellow},
        {49.9, 141, "  100%", yellow},
    };
    TProgressFrame frame;
    frame.show();
    // 283 × 44 is both the constructor's size and the size hint.
    ASSERT_EQ(frame.size(), QSize(283, 44));
    const auto *middle = frame.findChild<QLabel *>("Panel2");
    for (const Case &c : cases) {
        frame.SetValue(c.value);
        EXPECT_EQ(coveredWidth(frame), c.covered) << c.value;
        EXPECT_EQ(middle->text(), c.text) << c.value;
        EXPECT_EQ(middle->palette().color(QPalette::Window), c.middle) << c.value;
    }
    frame.SetValue(25);
    // Panel1 runs from 2 to the covered 71, and its height is the 44-pixel frame less a 2-pixel
    // border on each side.
    EXPECT_EQ(frame.findChild<QWidget *>("Panel1")->geometry(), QRect(2, 2, 69, 40));
    frame.resize(600, 44);
    // A resize lays the panels out again: 600 × 25 / 100 = 150.
    EXPECT_EQ(coveredWidth(frame), 150);
}

TEST(MultiInputForm, RowsAreBuiltAtRunTime)
{
    TMultiInputForm form;
    EXPECT_EQ(form.size(), QSize(301, 218));
    form.SetCaptions("Find", "Search for");
    form.AddInput("From", "From:", "1", "First subtitle");
    form.AddInput("To", "To:", "9", "Last subtitle");
    const int groupWidth = form.InputGroupBox()->width();
    const auto *from = form.findChild<QLineEdit *>("editFrom");
    const auto *to = form.findChild<QLineEdit *>("editTo");
    const auto *label = form.findChild<QLabel *>("lblTo");
    ASSERT_TRUE(from && to && label);
    const int rowHeight = from->height();
    EXPECT_EQ(from->geometry(),
              QRect(groupWidth / 3 + 6, 25, int(std::lround(groupWidth / 1.6)), rowHeight));
    EXPECT_EQ(label->geometry(), QRect(10, 25 + rowHeight + 2, groupWidth / 3, rowHeight));
    EXPECT_EQ(label->toolTip(), "Last subtitle");
    // Labels take no focus, so they are skipped on the way to the next edit in tab order.
    QWidget *next = from->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    EXPECT_EQ(next, to);

    QString s;
    form.GetInput("To", s);
    EXPECT_EQ(s, "9");
    // A missing row overwrites the earlier "9" with an empty string.
    form.GetInput("Nothing", s);
    EXPECT_EQ(s, "");

    // Edits are anchored to the right: they grow with the dialog.
    const int width = from->width();
    form.SetSize(401, 218);
    EXPECT_EQ(from->width(), width + 100);

    form.ClearInputs();
    // After clearing, the group box has no child widgets left.
    EXPECT_TRUE(form.InputGroupBox()->findChildren<QWidget *>().isEmpty());
    form.AddInput("Only", "Only:", "", "");
    // A row added after clearing is placed at y = 25 again.
    EXPECT_EQ(form.findChild<QLineEdit *>("editOnly")->y(), 25);
}

TEST(MultiInputForm, FirstEditHasTheFocusAndButtonsClose)
{
    TMultiInputForm form;
    form.AddInput("Name", "Name:", "x", "");
    form.show();
    // Offscreen, the window must be made active before a focus widget is set.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(QApplication::focusWidget(), form.findChild<QLineEdit *>("editName"));
    QTest::mouseClick(form.findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Accepting hid the dialog, so it is shown again before Cancel is tested.
    form.show();
    QTest::mouseClick(form.findChild<QPushButton *>("CancelButton"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}
