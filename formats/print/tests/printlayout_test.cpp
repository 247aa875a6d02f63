// SPDX-License-Identifier: GPL-3.0-or-later
// The printed script's layout on a fixed-width canvas (every character 10 pixels, every row 20):
// row spacing after one- and two-row subtitles, where rows, numbers and cues go, and page breaks
// that never split a subtitle or its cue pair.
#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/textdraw/fixedtextcanvas.h>
#include <core/textdraw/taggeddraw.h>
#include <formats/print/printlayout.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <tuple>

using namespace Mq::Formats::Print;
using Mq::Core::DrawnPiece;
using Mq::Core::FixedTextCanvas;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

constexpr int H = FixedTextCanvas::LineHeight;

// The fixed canvas with pages: each piece is drawn on the page counted at its time.
class FakePage final : public PrintPage
{
public:
    explicit FakePage(QRect clip) : m_clip(clip) {}
    Mq::Core::TextCanvas &canvas() override { return m_canvas; }
    QRect clipRect() const override { return m_clip; }
    bool newPage() override
    {
        m_breaks << int(m_canvas.pieces().size());
        return true;
    }
    // Page (0-based) of each piece drawn so far.
    int pageOf(int piece) const
    {
        return int(std::count_if(m_breaks.begin(), m_breaks.end(),
                                 [piece](int at) { return at <= piece; }));
    }
    const QList<DrawnPiece> &pieces() const { return m_canvas.pieces(); }
    int pages() const { return int(m_breaks.size()) + 1; }

private:
    QRect m_clip;
    FixedTextCanvas m_canvas;
    QList<int> m_breaks;
};

// Rows from the bottom up: the last string is row 11.
MQText subtitle(const QStringList &rows, uint8_t justification = 1, int32_t in = 1000,
                int32_t out = 2000)
{
    MQText t = Mq::Core::InitMQText();
    for (int k = 0; k < rows.size(); ++k) {
        const size_t row = size_t(12 - rows.size() + k);
        t.Lines[row] = rows[k];
        t.Alignment[row] = justification;
    }
    t.InCue = in;
    t.OutCue = out;
    return t;
}

TMemManager &fill(TMemManager &doc, const QList<MQText> &texts)
{
    doc.Clear();
    for (const MQText &t : texts)
        doc.Add(t);
    return doc;
}

PrintOptions margins(bool timeCodes = false, bool numbers = false)
{
    PrintOptions o;
    o.timeCodes = timeCodes;
    o.numbers = numbers;
    o.leftMargin = 100;
    o.rightMargin = 100;
    o.topMargin = 50;
    o.bottomMargin = 50;
    return o;
}

TEST(PrintLayout, OneRowSubtitleIsFollowedByTwoEmptyRowsAndTwoRowsByOne)
{
    TMemManager doc;
    fill(doc, {subtitle({"a"}), subtitle({"b", "c"}), subtitle({"d"})});
    FakePage page(QRect(0, 0, 1000, 2000));
    ASSERT_TRUE(PrintSubtitles(doc, 0, 2, margins(), page));
    QList<int> ys;
    for (const DrawnPiece &p : page.pieces())
        ys << p.y;
    EXPECT_EQ(ys, (QList<int>{50, 50 + 3 * H, 50 + 4 * H, 50 + 6 * H}));
}

// With a clip rectangle that does not start at 0, every place counts from its edges.
// The editor's display spacing (blanks around italics, "»" after colour tags) is switched on by
// the layout defaults; the printout must look the same as with it off.
TEST(PrintLayout, TheEditorsDisplaySpacingNeverReachesThePaper)
{
    MQText t =
        subtitle({QStringLiteral("<tilt> ") + Mq::Core::TagMarker(0) + QStringLiteral("blue"),
                  Mq::Core::TagMarker(0)});
    t.Tags << QStringLiteral("font color=\"#0000FF\"");
    TMemManager doc;
    fill(doc, {t});
    auto print = [&] {
        FakePage page(QRect(0, 0, 1000, 2000));
        EXPECT_TRUE(PrintSubtitles(doc, 0, 0, margins(true, true), page));
        return page.pieces();
    };
    const QList<DrawnPiece> plain = print();
    Mq::Core::SetItalicSpacing(true);
    Mq::Core::SetColorTagSpacing(true);
    const QList<DrawnPiece> spaced = print();
    Mq::Core::SetItalicSpacing(false);
    Mq::Core::SetColorTagSpacing(false);
    EXPECT_EQ(spaced, plain);
    for (const DrawnPiece &p : spaced)
        EXPECT_FALSE(p.text.contains(QChar(Mq::Core::ShownTagMarker))) << p.text.toStdString();
}

TEST(PrintLayout, RowsNumbersAndCuesTakeTheirPlaces)
{
    struct Case
    {
        const char *what;
        bool timeCodes, numbers;
        uint8_t justification;
        int index;                             // of the subtitle "ab"
        QList<std::pair<QString, int>> pieces; // text and x, in drawing order
    };
    const int left = 30, right = 30 + 1000;
    const QList<Case> cases{
        {"left, MMMM indent", false, false, 1, 0, {{"ab", left + 100 + 40}}},
        {"left at 9999, still MMMM", false, false, 1, 9999, {{"ab", left + 100 + 40}}},
        {"left beyond 9999, MMMMM", false, false, 1, 10000, {{"ab", left + 100 + 50}}},
        {"centred", false, false, 2, 0, {{"ab", left + (1000 - 100 - 20) / 2}}},
        {"right", false, false, 3, 0, {{"ab", right - 20 - 100}}},
        {"centred-left prints right", false, false, 4, 0, {{"ab", right - 20 - 100}}},
        {"number", false, true, 1, 7, {{"7", left + 100}, {"ab", left + 100 + 40}}},
        {"cues and a right row",
         true,
         false,
         3,
         0,
         // The row ends an "M" before the cue column.
         {{"00:00:01:00", right - 110 - 100},
          {"00:00:02:00", right - 110 - 100},
          {"ab", right - 20 - 10 - 110 - 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMemManager doc;
        doc.Clear();
        doc.SetCount(c.index + 1);
        doc.Put(c.index, subtitle({"ab"}, c.justification));
        FakePage page(QRect(left, 0, 1000, 2000));
        ASSERT_TRUE(PrintSubtitles(doc, c.index, c.index, margins(c.timeCodes, c.numbers), page));
        QList<std::pair<QString, int>> drawn;
        for (const DrawnPiece &p : page.pieces())
            drawn.append({p.text, p.x});
        EXPECT_EQ(drawn, c.pieces);
    }
}

// The rows of one printed subtitle: the pieces drawn at each y, joined, and their extent.
struct PrintedRow
{
    int y = 0;
    int left = 0, right = 0;
    QString text;
    // Every character drawn, with its colour and italic state.
    QList<std::tuple<QChar, QColor, bool>> looks;
};

QList<PrintedRow> printedRows(const QList<DrawnPiece> &pieces, int textLeft)
{
    QList<PrintedRow> rows;
    for (const DrawnPiece &p : pieces) {
        // Not the number nor a cue.
        if (p.x < textLeft ||
            QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:")).match(p.text).hasMatch())
            continue;
        if (rows.isEmpty() || rows.back().y != p.y)
            rows.append({p.y, p.x, p.x, {}, {}});
        PrintedRow &row = rows.back();
        row.text += p.text;
        row.right = p.x + int(p.text.size()) * FixedTextCanvas::CharWidth;
        for (const QChar ch : p.text)
            if (!ch.isSpace())
                row.looks.append({ch, p.color, p.italic});
    }
    return rows;
}

// A row far wider than the text column is wrapped inside it: the column runs from the "MMMM"
// indent after the left margin to the cue column. Breaks fall at blanks, between ideographs, and
// inside a word only when the word alone is wider than the column; the printed characters keep
// the colour and italics they have on a page wide enough for the row.
TEST(PrintLayout, RowsWiderThanTheColumnWrapInsideIt)
{
    const QString tag = Mq::Core::TagMarker(0);
    // Page 1000 wide, margins 100: the column is 140..790 (65 characters) beside cues 110 wide.
    const int columnLeft = 100 + 40, columnRight = 1000 - 100 - 110;
    struct Case
    {
        const char *what;
        QString row;
        uint8_t justification;
        bool wordsWhole; // every break at a blank
    };
    QString words;
    for (int k = 0; k < 40; ++k)
        words += QStringLiteral("word%1 ").arg(k);
    words.chop(1);
    const QString cjk = QString(150, QChar(0x5B57)) + QStringLiteral("\u3002"); // 字…。
    const QList<Case> cases{
        {"words, left", words, 1, true},
        {"words, centred", words, 2, true},
        {"words, right", words, 3, true},
        {"colour and italics across the breaks",
         QStringLiteral("plain start ") + tag + QStringLiteral("blue <italic ") + words +
             QStringLiteral("> upright end"),
         1, true},
        {"ideographs without blanks, centred", QStringLiteral("<") + tag + cjk, 2, false},
        {"a word longer than the column",
         QStringLiteral("short ") + QString(200, 'x') + QStringLiteral(" tail"), 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MQText t = subtitle({c.row}, c.justification);
        t.Tags << QStringLiteral("font color=\"#0000FF\"");
        TMemManager doc;
        fill(doc, {t, subtitle({"next"})});
        FakePage page(QRect(0, 0, 1000, 20000));
        ASSERT_TRUE(PrintSubtitles(doc, 0, 1, margins(true, true), page));
        const QList<PrintedRow> rows = printedRows(page.pieces().mid(3), columnLeft);
        ASSERT_GE(rows.size(), 3);
        QString joined;
        QList<std::tuple<QChar, QColor, bool>> looks;
        for (qsizetype r = 0; r < rows.size() - 1; ++r) {
            SCOPED_TRACE(rows[r].text.toStdString());
            EXPECT_EQ(rows[r].y, 50 + int(r) * H);
            EXPECT_GE(rows[r].left, columnLeft);
            EXPECT_LE(rows[r].right, columnRight);
            joined += (r ? QStringLiteral(" ") : QString()) + rows[r].text;
            looks += rows[r].looks;
        }
        // The next subtitle comes below the wrapped rows.
        EXPECT_EQ(rows.back().text, QStringLiteral("next"));
        EXPECT_EQ(rows.back().y, rows[rows.size() - 2].y + 2 * H);

        FakePage wide(QRect(0, 0, 100000, 2000));
        ASSERT_TRUE(PrintSubtitles(doc, 0, 0, margins(true, true), wide));
        const QList<PrintedRow> unwrapped = printedRows(wide.pieces().mid(3), columnLeft);
        ASSERT_EQ(unwrapped.size(), 1);
        EXPECT_EQ(looks, unwrapped[0].looks);
        if (c.wordsWhole)
            EXPECT_EQ(joined, unwrapped[0].text);
    }
}

// A page of rows 50..250: two three-row blocks of cues and two rows fit, the third goes over.
TEST(PrintLayout, SubtitleThatWouldPassTheBottomStartsANewPage)
{
    TMemManager doc;
    fill(doc, {subtitle({"a", "b"}), subtitle({"c", "d"}), subtitle({"e", "f"})});
    FakePage page(QRect(0, 0, 1000, 300));
    ASSERT_TRUE(PrintSubtitles(doc, 0, 2, margins(true), page));
    ASSERT_EQ(page.pages(), 2);
    // Third subtitle: in cue, out cue, two rows, from the top of page 2.
    const QList<DrawnPiece> &p = page.pieces();
    ASSERT_EQ(p.size(), 12);
    for (int k = 8; k < 12; ++k)
        EXPECT_EQ(page.pageOf(k), 1) << k;
    EXPECT_EQ(p[8].y, 50);
    EXPECT_EQ(p[9].y, 50 + H);
    EXPECT_EQ(p[10].y, 50);
    EXPECT_EQ(p[11].y, 50 + H);
}

// A subtitle taller than the page runs on at the top of the next: on a page of rows 50..150 a
// row may start at the bottom limit, not past it. A page is begun only for something printed on
// it: a subtitle that ends on the last row leaves no empty page after it.
TEST(PrintLayout, RowsRunOnToTheNextPageOnlyPastTheBottomLimit)
{
    const struct
    {
        int rows;
        QList<int> ys;
        int pages;
    } cases[] = {
        {8, {50, 70, 90, 110, 130, 150, 50, 70}, 2},
        {6, {50, 70, 90, 110, 130, 150}, 1},
        {5, {50, 70, 90, 110, 130}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        QStringList rows;
        for (int k = 0; k < c.rows; ++k)
            rows << QString(QChar(u'a' + k));
        TMemManager doc;
        fill(doc, {subtitle(rows)});
        FakePage page(QRect(0, 0, 1000, 200));
        ASSERT_TRUE(PrintSubtitles(doc, 0, 0, margins(), page));
        QList<int> ys;
        for (int k = 0; k < page.pieces().size(); ++k) {
            ys << page.pieces()[k].y;
            EXPECT_EQ(page.pageOf(k), k < 6 ? 0 : 1) << k;
        }
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(page.pages(), c.pages);
    }
}

// A page with room for one row below the top margin: the out cue stays with its in cue, one row
// below it, instead of landing on the next page where the rows are printed over it.
TEST(PrintLayout, CuePairIsNeverSplitAcrossPages)
{
    TMemManager doc;
    fill(doc, {subtitle({"a"}), subtitle({"b"})});
    FakePage page(QRect(0, 0, 1000, 110)); // rows 50..60
    ASSERT_TRUE(PrintSubtitles(doc, 0, 1, margins(true), page));
    const QList<DrawnPiece> &p = page.pieces();
    ASSERT_EQ(p.size(), 6);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const int in = 3 * s, out = in + 1, row = in + 2;
        EXPECT_EQ(page.pageOf(out), page.pageOf(in));
        EXPECT_EQ(p[out].y, p[in].y + H);
        EXPECT_EQ(page.pageOf(row), page.pageOf(in));
        EXPECT_EQ(p[row].y, p[in].y);
    }
}

TEST(PrintLayout, RangeIsClampedToTheDocument)
{
    TMemManager doc;
    fill(doc, {subtitle({"a"}), subtitle({"b"})});
    FakePage page(QRect(0, 0, 1000, 2000));
    ASSERT_TRUE(PrintSubtitles(doc, -5, 10, margins(), page));
    EXPECT_EQ(page.pieces().size(), 2);
    FakePage none(QRect(0, 0, 1000, 2000));
    ASSERT_TRUE(PrintSubtitles(doc, 1, 0, margins(), none));
    EXPECT_TRUE(none.pieces().isEmpty());
}

} // namespace
