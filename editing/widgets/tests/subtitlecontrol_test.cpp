// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/widgets/subtitlecontrol.h>

#include <editing/control/scancodes.h>

#include <core/taggedtext.h>
#include <tests/support/testfonts.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace Mq::Editing::Widgets {

namespace {

using namespace Control;

// Option set shared by most tests; tests that need read-only, italic or triple-click behaviour
// pass their own set to Editor instead.
const TSubtitleEditOptions EditorOptions =
    eoInserting | eoWrapText | eoPaint | eoTags | eoMarkSafeZone | eoUseRegions;

// The editor as the main window sets it up, on a parent painted green (the "video").
struct Editor
{
    // The green window fill is the colour the screenshot tests compare against, to tell pixels the
    // control painted from pixels it left to its parent.
    QWidget parent;
    // Owned by parent through Qt's parent-child ownership, so it is deleted together with the
    // Editor.
    TSubtitleControl *control = nullptr;

    // The defaults give 12 rows in 360 px, a 30 px cell per row. The control sits at (20, 20) in
    // the parent, so a parent-grab pixel is the control pixel plus (20, 20).
    explicit Editor(TSubtitleEditOptions options = EditorOptions, int lines = 12, int height = 360)
    {
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, Qt::green);
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        parent.resize(640, height + 40);
        control = new TSubtitleControl(&parent);
        control->SetTextFont(Core::TestFonts::SansFont(20));
        control->SetMaxLineCount(lines);
        control->setGeometry(20, 20, 600, height);
        control->SetOptions(options);
        parent.show();
        // Events are flushed once after showing and once after focusing, so each test starts from
        // a shown, focused control with its queued work done.
        QCoreApplication::processEvents();
        control->setFocus();
        QCoreApplication::processEvents();
    }

    SubtitleControlModel &model() { return control->Model(); }
    QString row(int i) { return model().Lines().at(i); }
    // Returns a point one pixel right of the left edge of character `column` in `row`, vertically
    // mid-row. For column 0 that is RowTextX(row) + 1.
    QPoint rowPoint(int row, int column)
    {
        const int x = model().RowTextX(row) + model().TextWidth(row, column) + 1;
        return QPoint(x, model().RowY(row) + model().RowHeight() / 2);
    }
};

// Loose thresholds, so antialiased red glyph edges still count as red.
bool isRed(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}

// The area is clipped to the image first, so callers may pass rectangles that reach past it. Both
// bounds are inclusive because QRect's right() and bottom() are the last pixel inside.
int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// Row 11 is the last of the 12 rows, where typing starts.
TEST(SubtitleControl, TypingGoesIntoTheCaretRowAndWraps)
{
    Editor e;
    e.model().SetCaretXY(QPoint(0, 11));
    QTest::keyClicks(e.control, QStringLiteral("Hello_world"));
    // The typed underscore is stored as an en dash.
    EXPECT_EQ(e.row(11), QStringLiteral("Hello\u2013world"));
    QTest::keyClick(e.control, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(e.control, Qt::Key_Left, Qt::ShiftModifier);
    // Two Shift+Left presses from the end of "Hello–world" select its last two characters, which
    // the typed X then replaces.
    EXPECT_EQ(e.model().GetSelText(), QStringLiteral("ld"));
    QTest::keyClicks(e.control, QStringLiteral("X"));
    EXPECT_EQ(e.row(11), QStringLiteral("Hello\u2013worX"));
    // Return on the bottom row pushes the finished text up to row 10 and leaves the caret on a new
    // last row.
    QTest::keyClick(e.control, Qt::Key_Return);
    EXPECT_EQ(e.row(10), QStringLiteral("Hello\u2013worX"));
    // A long row wraps at the control's own width.
    QTest::keyClicks(e.control, QString(QStringLiteral("word ")).repeated(30));
    // Only checks that the wrapped row can be measured. The loop below requires that wrapping left
    // no row past the safe area.
    EXPECT_GT(e.model().CharsOverSafeArea(e.row(10)), -1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(e.model().CharsOverSafeArea(e.row(i)), 0) << i;
}

// Three keystrokes give no signal while they are delivered and exactly one once the event loop
// runs, so the signal is queued and merged per turn.
TEST(SubtitleControl, ChangedIsEmittedQueuedOncePerTurn)
{
    Editor e;
    int changes = 0;
    QObject::connect(e.control, &TSubtitleControl::changed, [&] { ++changes; });
    QTest::keyClicks(e.control, QStringLiteral("abc"));
    EXPECT_EQ(changes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
}

TEST(SubtitleControl, KeypadKeysGiveTheCueCaptureScanCodes)
{
    Editor e;
    int seen = -1;
    // The callback reads the scan code while the key is still down, which requires the control to
    // record it before calling OnKeyDown.
    e.control->OnKeyDown = [&](int &, Qt::KeyboardModifiers) { seen = e.model().LastScanCode(); };
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code;
    } keys[] = {{Qt::Key_Enter, Qt::KeypadModifier, ScanKeypadEnter},
                {Qt::Key_0, Qt::KeypadModifier, ScanKeypad0},
                {Qt::Key_Insert, Qt::KeypadModifier, ScanKeypad0},
                {Qt::Key_Period, Qt::KeypadModifier, ScanKeypadDecimal},
                {Qt::Key_Return, Qt::NoModifier, 28},
                {Qt::Key_0, Qt::NoModifier, 11}};
    for (const auto &k : keys) {
        QTest::keyPress(e.control, k.key, k.mods);
        EXPECT_EQ(seen, k.code) << k.key;
        EXPECT_EQ(e.model().LastScanCode(), k.code);
        // An auto-repeat release is no key-up: the key is still held.
        QKeyEvent repeat(QEvent::KeyRelease, k.key, k.mods, QString(), true);
        QApplication::sendEvent(e.control, &repeat);
        EXPECT_EQ(e.model().LastScanCode(), k.code);
        QTest::keyRelease(e.control, k.key, k.mods);
        EXPECT_EQ(e.model().LastScanCode(), 0);
    }
}

TEST(SubtitleControl, OwnerCanSwallowKeys)
{
    Editor e;
    // OnKeyDown gets the key by reference; setting it to 0 makes the control drop the key.
    e.control->OnKeyDown = [](int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_PageDown || key == Qt::Key_Backspace)
            key = 0;
    };
    QTest::keyClicks(e.control, QStringLiteral("ab"));
    QTest::keyClick(e.control, Qt::Key_Backspace);
    // Backspace was swallowed, so both typed characters remain.
    EXPECT_EQ(e.row(0), QStringLiteral("ab"));
}

TEST(SubtitleControl, ClickUsesThePaintingPitch)
{
    Editor e;
    // Twelve non-empty rows, so every row has text to click in.
    e.model().SetLines(QStringLiteral("r0\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\nr9\nr10\nr11"));
    // Near the top and the bottom of each drawn row, the top row too.
    for (int row : {0, 3, 6, 11}) {
        // One pixel below a row's top and one above its bottom. Both must map to that row, so
        // hit-testing has to use the same RowY and RowHeight as painting.
        for (int dy : {1, e.model().RowHeight() - 1}) {
            const QPoint at(e.rowPoint(row, 1).x(), e.model().RowY(row) + dy);
            QTest::mouseClick(e.control, Qt::LeftButton, {}, at);
            EXPECT_EQ(e.model().CaretXY(), QPoint(1, row)) << row << " " << dy;
        }
    }
    // A click on the right half of a character puts the caret before it.
    const QPoint p = e.rowPoint(6, 0) + QPoint(2, 0);
    QTest::mouseClick(e.control, Qt::LeftButton, {}, p);
    EXPECT_EQ(e.model().CaretX(), 0);
}

TEST(SubtitleControl, TripleClickSelectsTheRow)
{
    // Triple clicks are enabled only for this control.
    Editor e(EditorOptions | eoTripleClicks);
    e.model().SetLines(QStringLiteral("\n\n\n\n\n\n\n\n\n\nfirst row\nsecond row"));
    const QPoint p = e.rowPoint(10, 2);
    QTest::mouseClick(e.control, Qt::LeftButton, {}, p);
    QTest::mouseDClick(e.control, Qt::LeftButton, {}, p);
    QTest::mouseClick(e.control, Qt::LeftButton, {}, p);
    // The selection runs from the start of row 10 to the start of row 11, so the selected text
    // ends with the row break as CR LF.
    EXPECT_EQ(e.model().GetBlockBegin(), QPoint(0, 10));
    EXPECT_EQ(e.model().GetBlockEnd(), QPoint(0, 11));
    EXPECT_EQ(e.model().GetSelText(), QStringLiteral("first row\r\n"));
}

TEST(SubtitleControl, CaretGeometryFollowsTheCaret)
{
    Editor e;
    e.model().SetLines(QStringLiteral("\n\n\n\n\n\n\n\n\n\n\nabc"));
    e.model().SetCaretXY(QPoint(2, 11));
    const QRect bar = e.model().CaretRect();
    // The insert-mode caret is a 2 px bar whose left edge is one pixel before the boundary of
    // column 2.
    EXPECT_EQ(bar.width(), 2);
    EXPECT_EQ(bar.left(), e.model().RowTextX(11) + e.model().TextWidth(11, 2) - 1);
    EXPECT_EQ(bar.top(), e.model().RowY(11));
    // Insert toggles to overwrite mode, where the caret becomes a block as wide as the character
    // under it ('c' at columns 2..3).
    QTest::keyClick(e.control, Qt::Key_Insert);
    const QRect block = e.model().CaretRect();
    EXPECT_EQ(block.width(), e.model().TextWidth(11, 3) - e.model().TextWidth(11, 2));
    EXPECT_TRUE(e.control->CaretShown());
}

TEST(SubtitleControl, RegionIsTheBoxesOfRowsWithTextAndTheCaretRow)
{
    Editor e;
    // Row 8 holds "nine", row 10 holds "ten", and row 11 is empty but holds the caret.
    e.model().SetLines(QStringLiteral("\n\n\n\n\n\n\n\nnine\n\nten\n"));
    e.model().SetCaretXY(QPoint(0, 11));
    QCoreApplication::processEvents();
    QRegion expected;
    for (const QRect &r : e.model().RegionRects(true))
        expected += r;
    // The widget mask must be exactly the union of the boxes that include the caret row.
    EXPECT_EQ(e.control->mask(), expected);
    EXPECT_EQ(e.model().RegionRects(true).size(), 3); // rows 8, 10 and the caret row 11
    EXPECT_EQ(e.model().RegionRects(false).size(), 2);
    // What is outside the boxes shows the video beneath.
    const QImage shot = e.parent.grab().toImage();
    // Parent pixel (25, 25) is control pixel (5, 5), inside the control but outside every box, so
    // the green parent shows through.
    EXPECT_EQ(shot.pixel(25, 25), QColor(Qt::green).rgb());
    // Translated by the control's (20, 20) offset into parent coordinates.
    const QRect box = e.model().RegionRects(false).first().translated(20, 20);
    EXPECT_NE(shot.pixel(box.center()), QColor(Qt::green).rgb());
}

// The control has no font set here, so only the initial region logic is exercised.
TEST(SubtitleControl, ShowingStartsWithOnePixelRegion)
{
    QWidget parent;
    parent.resize(300, 200);
    auto *control = new TSubtitleControl(&parent);
    control->SetOptions(EditorOptions);
    control->setGeometry(0, 0, 300, 200);
    control->Model().SetLines(QStringLiteral("text"));
    parent.show();
    // Right after show and before events run, the mask is a single pixel at (1, 1). The real
    // region replaces it only after the event loop runs.
    EXPECT_EQ(control->mask(), QRegion(1, 1, 1, 1));
    QCoreApplication::processEvents();
    EXPECT_NE(control->mask(), QRegion(1, 1, 1, 1));
}

TEST(SubtitleControl, ReadOnlyEmptyPreviewShowsNothing)
{
    // One row in 40 px with regions on. Without text there is no box to show.
    Editor e(eoInserting | eoReadOnly | eoWrapText | eoPaint | eoItalic | eoUseRegions, 1, 40);
    QCoreApplication::processEvents();
    EXPECT_TRUE(e.model().RegionRects(false).isEmpty());
    const QImage empty = e.parent.grab().toImage();
    // No pixel inside the control's rectangle may differ from the parent's green.
    EXPECT_EQ(countPixels(empty, e.control->geometry(),
                          [](QRgb c) { return c != QColor(Qt::green).rgb(); }),
              0);
    e.model().SetLines(QStringLiteral("<Shown> text"));
    QCoreApplication::processEvents();
    const QImage shown = e.parent.grab().toImage();
    EXPECT_GT(countPixels(shown, e.control->geometry(),
                          [](QRgb c) { return c != QColor(Qt::green).rgb(); }),
              0);
}

TEST(SubtitleControl, ReadOnlyPreviewTakesNoKeysAndHasNoCaret)
{
    // No eoUseRegions here, so only the refusal of input and the hidden caret are tested.
    Editor e(eoInserting | eoReadOnly | eoWrapText | eoPaint | eoItalic, 1, 40);
    e.model().SetLines(QStringLiteral("preview"));
    QTest::keyClicks(e.control, QStringLiteral("xy"));
    QTest::keyClick(e.control, Qt::Key_Backspace);
    QTest::keyClick(e.control, Qt::Key_Return);
    EXPECT_EQ(e.row(0), QStringLiteral("preview"));
    EXPECT_FALSE(e.control->CaretShown());
}

TEST(SubtitleControl, FontCellFitsTheRowSoDescendersShow)
{
    // Cells of 40, 23 and 30 px. For 23 px the font height must lie in (17, 23], since 23 * 3 / 4
    // is 17 in integer division.
    for (const auto &[lines, height] : {std::pair{1, 40}, std::pair{1, 23}, std::pair{12, 360}}) {
        Editor e(eoInserting | eoReadOnly | eoPaint, lines, height);
        const QFontMetrics metrics(e.control->TextFont());
        EXPECT_LE(metrics.height(), height / lines) << lines << " rows in " << height;
        EXPECT_GT(metrics.height(), height / lines * 3 / 4) << lines << " rows in " << height;
    }
}

TEST(SubtitleControl, SafeZoneAndSelectionArePaintedInTheirColours)
{
    Editor e;
    // The selection test below expects the first colour as the selection background.
    e.control->SetColors({QColor(0, 0, 200), QColor(255, 255, 0)});
    // "A row is too long above 10 characters."
    e.model().SetLineWrapCallBack([](const QString &line, bool &tooLong, bool, int &over) {
        const int n = int(Core::StripTagMarkers(line).size());
        tooLong = false;
        // A row 10 characters long or shorter has nothing over. "ABCDEFGHIJKLMNOP" has 16
        // characters, so 6 are over.
        over = std::max(0, n - 10);
    });
    e.model().SetLines(QStringLiteral("\n\n\n\n\n\n\n\n\n\nshort\nABCDEFGHIJKLMNOP"));
    e.model().SetSelStart(QPoint(1, 10));
    e.model().SetSelEnd(QPoint(3, 10));
    e.control->clearFocus();
    QCoreApplication::processEvents();
    const QImage shot = e.control->grab().toImage();
    const int y = e.model().RowY(11);
    const int h = e.model().RowHeight();
    const int x0 = e.model().RowTextX(11);
    const int limit = x0 + e.model().TextWidth(11, 10);
    const int end = x0 + e.model().TextWidth(11);
    // The width stops one pixel short of the limit, so the antialiased edge of the first red glyph
    // does not count against the first ten characters.
    EXPECT_EQ(countPixels(shot, QRect(x0, y, limit - x0 - 1, h), isRed), 0);
    EXPECT_GT(countPixels(shot, QRect(limit, y, end - limit, h), isRed), 20);
    // The selection's background and text colours.
    const int s0 = e.model().RowTextX(10) + e.model().TextWidth(10, 1);
    const int s1 = e.model().RowTextX(10) + e.model().TextWidth(10, 3);
    // The selection covers columns 1..3 of "short", that is "ho".
    const QRect sel(s0, e.model().RowY(10), s1 - s0, h);
    EXPECT_GT(countPixels(shot, sel, [](QRgb c) { return c == qRgb(0, 0, 200); }), 20);
    // Counts pixels with much red and little blue, which the selected glyphs must have at least
    // five of.
    EXPECT_GT(countPixels(shot, sel, [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 100; }), 5);
}

TEST(SubtitleControl, TagColourIsPaintedAfterTheRedPart)
{
    Editor e;
    // Tag 0 paints its text green on black.
    e.model().SetTags({QStringLiteral("font color=\"#00FF00\" back-color=\"#000000\"")});
    // The limit here is 4 characters: "GGGG" has nothing over, while "abcdef" has 2 over ("ef").
    e.model().SetLineWrapCallBack([](const QString &line, bool &, bool, int &over) {
        over = std::max(0, int(Core::StripTagMarkers(line).size()) - 4);
    });
    e.model().SetLines(QStringLiteral("\n\n\n\n\n\n\n\n\n\nabcdef\n") + Core::TagMarker(0) +
                       QStringLiteral("GGGG"));
    e.control->clearFocus();
    QCoreApplication::processEvents();
    const QImage shot = e.control->grab().toImage();
    const int y = e.model().RowY(11);
    const QRect green(e.model().RowTextX(11), y, e.model().TextWidth(11), e.model().RowHeight());
    // The tagged row must be painted green, since none of its characters is over the limit.
    EXPECT_GT(countPixels(shot, green, [](QRgb c) { return qGreen(c) > 180 && qRed(c) < 90; }), 20);
    // The row above has no tag: its red part is red and the rest white, never green.
    const QRect above(0, e.model().RowY(10), 600, e.model().RowHeight());
    EXPECT_GT(countPixels(shot, above, isRed), 5);
    EXPECT_EQ(countPixels(shot, above, [](QRgb c) { return qGreen(c) > 180 && qRed(c) < 90; }), 0);
}

TEST(SubtitleControl, DragBetweenTwoControls)
{
    Editor a;
    // The second control gets no font or row count of its own and overlaps the first. Only
    // DropText is used on it, so it is never clicked.
    TSubtitleControl *b = new TSubtitleControl(&a.parent);
    b->SetOptions(EditorOptions);
    b->setGeometry(20, 20, 600, 360);
    a.model().SetLines(QStringLiteral("\n\n\n\n\n\n\n\n\n\n\nmove me"));
    b->Model().SetLines(QStringLiteral("\n\n\n\n\n\n\n\n\n\n\ntarget"));
    a.model().SetSelStart(QPoint(5, 11));
    a.model().SetSelEnd(QPoint(7, 11));
    // Five pixels past the end of target's row 11 text, so the drop lands at the end of "target".
    const QPoint end =
        QPoint(b->Model().RowTextX(11) + b->Model().TextWidth(11) + 5, b->Model().RowY(11) + 5);
    // Copy by default between two controls.
    EXPECT_TRUE(b->DropText(*a.control, end, Qt::NoModifier));
    EXPECT_EQ(b->Model().Lines().at(11), QStringLiteral("targetme"));
    EXPECT_EQ(b->Model().GetSelText(), QStringLiteral("me"));
    EXPECT_EQ(a.row(11), QStringLiteral("move me"));
    // Shift moves; a drop inside the target's selection replaces it.
    const QPoint inSelection(b->Model().RowTextX(11) + b->Model().TextWidth(11, 7) + 1, end.y());
    EXPECT_TRUE(b->DropText(*a.control, inSelection, Qt::ShiftModifier));
    EXPECT_EQ(b->Model().Lines().at(11), QStringLiteral("targetme"));
    // Moving removes the dragged "me" from the source, leaving "move ".
    EXPECT_EQ(a.row(11), QStringLiteral("move "));
    // Within one control a drop onto the selection is refused.
    a.model().SetSelStart(QPoint(0, 11));
    a.model().SetSelEnd(QPoint(4, 11));
    // Column 2 lies inside the source's own selection (columns 0..4), so DropText returns false.
    EXPECT_FALSE(a.control->DropText(*a.control, a.rowPoint(11, 2), Qt::NoModifier));
}

// A drag that ends without a drop leaves the text, the caret and the selection as they were.
TEST(SubtitleControl, ACancelledDragKeepsTheSelection)
{
    Editor e;
    e.model().SetLines(QStringLiteral("\n\n\n\n\n\n\n\n\n\n\nkeep this selected"));
    e.model().SetCaretXY(QPoint(13, 11));
    // Columns 5..13 of the row select "this sel". The caret sits at the selection end.
    e.model().SetSelStart(QPoint(5, 11));
    e.model().SetSelEnd(QPoint(13, 11));
    QApplication::setActiveWindow(&e.parent);
    e.control->setFocus();
    // ASSERT stops the test if the window cannot become active, since the drag below would then
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e.parent));
    const QPoint press = e.rowPoint(11, 8);
    // The press is at column 8, inside the selection.
    QTest::mousePress(e.control, Qt::LeftButton, {}, press);
    // A drag that ends without a drop (Escape, or a platform without drag and drop, as here).
    QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(40, 0)),
                     QPointF(e.control->mapToGlobal(press + QPoint(40, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // A 40 px move with the left button held starts a drag from the selection. No drop follows.
    QCoreApplication::sendEvent(e.control, &move);
    EXPECT_EQ(e.row(11), QStringLiteral("keep this selected"));
    EXPECT_EQ(e.model().GetSelText(), QStringLiteral("this sel"));
    EXPECT_EQ(e.model().CaretXY(), QPoint(13, 11));
}

TEST(SubtitleControl, DragFromOutsideIsRefused)
{
    Editor e;
    auto *mime = new QMimeData;
    // Uses the control's own drag MIME type, but the drag has no source control in this process,
    // so it must not be accepted.
    mime->setData(TSubtitleControl::DragMimeType, "text");
    mime->setText(QStringLiteral("text"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.control, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // The event does not own its MIME data, so the test deletes it.
    delete mime;
}

// The font size for a row cell as the control has always searched it: the cell's own size, or, when
// that font is taller than the cell, the largest size at or below cell * cell / height that fits.
int searchedPixelSize(QFont font, int cell)
{
    // Tries the cell size first. Only if that font is taller than the cell does the search below
    // start.
    font.setPixelSize(cell);
    const int full = QFontMetrics(font).height();
    if (full <= cell)
        return cell;
    // If the font at 30 px were 35 px tall, the search would start at 30 * 30 / 35 = 25 and step
    // down until the height is at most 30. It never goes below 1.
    int size = std::max(1, cell * cell / full);
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > cell)
        font.setPixelSize(--size);
    return size;
}

// A window sizes its controls several times before it paints them. However often a control was
// sized, hidden or shown, it ends with the font the search gives for its last size, and with the
// rows, row height and caret of a control given that size at once.
TEST(SubtitleControl, FontFollowsTheLastSizeHoweverOftenItWasSized)
{
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setBold(true);
    const QList<QFont> fonts = {Core::TestFonts::SansFont(20), serif,
                                Core::TestFonts::FallbackFont(13)};
    // Each list is the sequence of resizes. The last size is the one the result must match,
    // including a 7 px high step in the middle of the first list.
    const QList<QList<QSize>> sizings = {
        {{200, 100}, {210, 7}, {640, 400}},
        {{210, 118}, {1284, 722}, {1259, 708}},
        {{50, 20}, {300, 45}},
        {{900, 60}},
    };
    const QStringList texts = {
        QString(), QStringLiteral("Short words\r\n"),
        QStringLiteral("A first row long enough to be wrapped in a narrow box somewhere\r\nand "
                       "a second row\r\n")};
    // 3 fonts × 3 row counts × 4 sizings × 3 texts × 2 visibility states, 216 cases, each
    // comparing a control resized through the sequence with one resized once to its final size.
    for (const QFont &font : fonts) {
        for (const int lines : {1, 2, 12}) {
            for (const QList<QSize> &sizes : sizings) {
                for (const QString &text : texts) {
                    for (const bool shown : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << font.family().toStdString() << ", " << lines << " rows, "
                                     << sizes.size() << " sizes to " << sizes.back().width() << "x"
                                     << sizes.back().height() << ", text " << text.size()
                                     << (shown ? ", shown" : ", hidden"));
                        // Both controls are built the same way. The window is shown only in the
                        // shown cases, so the hidden cases size the control before it has ever
                        // been shown.
                        auto make = [&](QWidget &parent) {
                            parent.resize(1400, 800);
                            auto *c = new TSubtitleControl(&parent);
                            c->SetTextFont(font);
                            c->SetMaxLineCount(lines);
                            c->SetOptions(EditorOptions);
                            if (shown)
                                parent.show();
                            return c;
                        };
                        QWidget sizedOften;
                        TSubtitleControl *often = make(sizedOften);
                        for (const QSize &size : sizes)
                            often->resize(size);
                        often->Model().SetLines(text);
                        QWidget sizedOnce;
                        TSubtitleControl *once = make(sizedOnce);
                        once->resize(sizes.back());
                        once->Model().SetLines(text);

                        // FontHeight is the row cell the control computed for its last size.
                        const int cell = often->Model().FontHeight();
                        EXPECT_EQ(often->TextFont().pixelSize(), searchedPixelSize(font, cell));
                        EXPECT_EQ(often->TextFont(), once->TextFont());
                        EXPECT_EQ(often->Model().Lines(), once->Model().Lines());
                        EXPECT_EQ(often->Model().RowHeight(), once->Model().RowHeight());
                        EXPECT_EQ(often->Model().CaretRect(), once->Model().CaretRect());
                    }
                }
            }
        }
    }
}

// The font is sized for the rows the control had when it was sized: a later change of the row
// count through the model alone leaves the font as it was, chosen or not yet.
TEST(SubtitleControl, FontKeepsTheCellOfItsLastSizing)
{
    for (const bool shown : {false, true}) {
        QWidget parent;
        parent.resize(700, 400);
        auto *control = new TSubtitleControl(&parent);
        control->SetTextFont(Core::TestFonts::SansFont(20));
        control->SetMaxLineCount(12);
        if (shown)
            parent.show();
        control->resize(600, 360);
        const int cell = control->Model().FontHeight();
        // The model's row count changes without the control being resized again. The ASSERT guards
        // the premise that this changes the model's cell.
        control->Model().SetMaxLineCount(2);
        ASSERT_NE(control->Model().FontHeight(), cell);
        // The font must still match the search for the cell of the last resize, not for the
        // model's new cell.
        EXPECT_EQ(control->TextFont().pixelSize(),
                  searchedPixelSize(Core::TestFonts::SansFont(20), cell))
            << shown;
    }
}

TEST(SubtitleControl, InsertLineAtOnFullControlThrows)
{
    Editor e;
    // A new Editor already holds its maximum of 12 lines, so inserting one more throws.
    EXPECT_THROW(e.model().InsertLineAt(0, QStringLiteral("x")), EControlError);
    // Repeats the insert to check the exception's message as well as its type.
    try {
        e.model().InsertLineAt(0, QStringLiteral("x"));
    } catch (const EControlError &error) {
        EXPECT_STREQ(error.what(), "Line count out of bounds, too many lines!");
    }
    // After clearing, 12 inserts fill the control up to the limit without throwing.
    e.model().ClearLines();
    for (int i = 0; i < 12; ++i)
        e.model().InsertLineAt(i, QString());
    EXPECT_EQ(e.model().LineCount(), 12);
}

} // namespace

} // namespace Mq::Editing::Widgets
