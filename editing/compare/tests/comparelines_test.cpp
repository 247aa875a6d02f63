// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/compare/comparelines.h>

#include <core/framerate.h>
#include <core/memmanager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Mq::Editing::Compare;
using Mq::Core::MQText;

namespace {

// Builds a subtitle from InitMQText with both cues in milliseconds and each listed text on the row
// its index names; rows not listed keep their initial value.
MQText subtitle(int32_t in, int32_t out, std::initializer_list<std::pair<int, const char *>> rows)
{
    MQText t = Mq::Core::InitMQText();
    t.InCue = in;
    t.OutCue = out;
    for (const auto &[row, text] : rows)
        t.Lines[size_t(row)] = QString::fromUtf8(text);
    return t;
}

std::vector<CompareRecord> kinds(const char *letters)
{
    std::vector<CompareRecord> out;
    for (const char *p = letters; *p; ++p) {
        CompareRecord c;
        // M, A and D map to match, add and delete; any other letter, such as the C used below,
        // becomes a modify.
        c.Kind = *p == 'M' ? dkMatch : *p == 'A' ? dkAdd : *p == 'D' ? dkDelete : dkModify;
        out.push_back(c);
    }
    return out;
}

} // namespace

TEST(CompareLine, HoldsCuesAndNonEmptyRows)
{
    // Expected lines are the time code pair joined by two spaces, a dash and two spaces, then each
    // non-empty row followed by CR LF. Cues of -1 show as underscores, 40 ms is frame 01, rows 2
    // and 7 come out adjacent, and with time codes left out the text is not escaped and a subtitle
    // with no rows gives an empty line.
    const struct
    {
        MQText text;
        bool noTimecodes;
        const char *expected;
    } cases[] = {
        {subtitle(1000, 2000, {{10, "One"}, {11, "Two"}}), false,
         "00:00:01:00  -  00:00:02:00\r\nOne\r\nTwo\r\n"},
        {subtitle(-1, -1, {{11, "Unset"}}), false, "__:__:__:__  -  __:__:__:__\r\nUnset\r\n"},
        {subtitle(0, 40, {{2, "Gap"}, {7, "between"}}), false,
         "00:00:00:00  -  00:00:00:01\r\nGap\r\nbetween\r\n"},
        {subtitle(1000, 2000, {{11, "<i>x</i> & y"}}), true, "<i>x</i> & y\r\n"},
        {subtitle(1000, 2000, {}), true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SubtitleToCompareLine(c.text, c.noTimecodes), QString::fromUtf8(c.expected));
}

TEST(CompareLine, OptionsChangeOnlyWhatIsHashed)
{
    // The lines differ both in the case of their words and in the blanks between them, so the
    // hashes agree only when case and blanks are both ignored.
    const QString a = QStringLiteral("00:00:01:00  -  00:00:02:00\r\nHello World\r\n");
    const QString b = QStringLiteral("00:00:01:00  -  00:00:02:00\r\nhello\u00a0\tworld\r\n");
    EXPECT_NE(CompareHash(a, {}), CompareHash(b, {}));
    EXPECT_NE(CompareHash(a, {true, false, false}), CompareHash(b, {true, false, false}));
    EXPECT_NE(CompareHash(a, {false, true, false}), CompareHash(b, {false, true, false}));
    EXPECT_EQ(CompareHash(a, {true, true, false}), CompareHash(b, {true, true, false}));

    // Only the cues differ: a match once time codes are left out.
    Mq::Core::TMemManager one, two;
    one.SetCount(0);
    two.SetCount(0);
    one.Add(subtitle(1000, 2000, {{11, "Same"}}));
    two.Add(subtitle(1040, 2000, {{11, "Same"}}));
    // The in cues are 40 ms apart, so the documents hash differently with time codes and alike
    // under the third option, NoTimecodes.
    EXPECT_NE(HashDocument(one, {}), HashDocument(two, {}));
    EXPECT_EQ(HashDocument(one, {false, false, true}), HashDocument(two, {false, false, true}));
}

// Two documents alike but for one field of their middle subtitle compare as their comparison
// lines do: a field the line shows counts, any other (alignment, note, tags, text type, the row a
// text sits on) does not, and a cue counts only as far as its time code shows it.
TEST(CompareLine, DocumentsDifferWhereTheirComparisonLinesDo)
{
    using Mutate = std::function<void(MQText &)>;
    // The three option fields, in order, ignore case, ignore blanks and leave out time codes.
    const CompareOptions plain, noCase{true, false, false}, noBlanks{false, true, false},
        noTimecodes{false, false, true};
    const struct
    {
        const char *name;
        Mutate change;
        CompareOptions options;
        bool differs;
        double frameRate = 25;
        // When set, it edits the shared starting subtitle before the copy is made, so both
        // documents start from the edited one.
        Mutate first = nullptr; // the subtitle of the first document, when not the usual one
    } cases[] = {
        {"a word of a row", [](MQText &t) { t.Lines[11] = "Changed"; }, plain, true},
        {"one character", [](MQText &t) { t.Lines[10] += "!"; }, plain, true},
        {"a new row", [](MQText &t) { t.Lines[3] = "More"; }, plain, true},
        {"a tag marker", [](MQText &t) { t.Lines[11].prepend(QChar(0xE000)); }, plain, true},
        {"text moved between rows",
         [](MQText &t) {
             // Moves the last character of row 10 to the front of row 11: the characters stay the
             // same, but the line break now falls elsewhere.
             t.Lines[11].prepend(t.Lines[10].back());
             t.Lines[10].chop(1);
         },
         plain, true},
        {"the same text a row higher",
         [](MQText &t) {
             // Shifts the text up one row; the comparison line lists only non-empty rows and no
             // row numbers, so this compares equal.
             t.Lines[9] = t.Lines[10];
             t.Lines[10] = t.Lines[11];
             t.Lines[11] = "";
         },
         plain, false},
        {"two rows or one holding the line break",
         [](MQText &t) {
             // One row that holds CR LF and then the next row's text gives the same line as the
             // two rows do separately.
             t.Lines[10] += "\r\n" + t.Lines[11];
             t.Lines[11] = "";
         },
         plain, false},
        {"alignment", [](MQText &t) { t.Alignment[11] = 2; }, plain, false},
        {"note", [](MQText &t) { t.Notes = "check"; }, plain, false},
        {"tag texts", [](MQText &t) { t.Tags = {"color=red"}; }, plain, false},
        {"text type", [](MQText &t) { t.TextType = Mq::Core::MQTextType::Teletext; }, plain, false},
        {"in cue a frame later", [](MQText &t) { t.InCue += 40; }, plain, true},
        {"out cue a frame later", [](MQText &t) { t.OutCue += 40; }, plain, true},
        {"in cue within its frame", [](MQText &t) { t.InCue += 10; }, plain, false},
        {"in cue within its frame at 30 fps", [](MQText &t) { t.InCue += 10; }, plain, false, 30},
        {"in cue a frame later at 30 fps", [](MQText &t) { t.InCue += 33; }, plain, true, 30},
        {"last frame of a second or the next second", [](MQText &t) { t.OutCue = 63000; }, plain,
         true, 25, [](MQText &t) { t.OutCue = 62990; }},
        {"zero or within the first frame", [](MQText &t) { t.InCue = 0; }, plain, false, 25,
         [](MQText &t) { t.InCue = 15; }},
        {"unset in two ways", [](MQText &t) { t.InCue = -1; }, plain, false, 25,
         [](MQText &t) { t.InCue = -7; }},
        {"hours past 99 show as 99", [](MQText &t) { t.OutCue = 101 * 3600000; }, plain, false, 25,
         [](MQText &t) { t.OutCue = 100 * 3600000; }},
        {"cues under no time codes",
         [](MQText &t) {
             t.InCue = -1;
             t.OutCue += 400;
         },
         noTimecodes, false},
        {"text under no time codes", [](MQText &t) { t.Lines[11] = "Other"; }, noTimecodes, true},
        {"case", [](MQText &t) { t.Lines[11] = t.Lines[11].toUpper(); }, plain, true},
        {"case ignored", [](MQText &t) { t.Lines[11] = t.Lines[11].toUpper(); }, noCase, false},
        {"case beyond Latin", [](MQText &t) { t.Lines[11] = QString::fromUtf8("ΣΟΦΙΑ"); }, plain,
         true},
        {"case beyond Latin ignored", [](MQText &t) { t.Lines[11] = QString::fromUtf8("ΣΟΦΙΑ"); },
         noCase, false},
        {"blanks", [](MQText &t) { t.Lines[10].replace(" ", "\t "); }, plain, true},
        {"blanks ignored", [](MQText &t) { t.Lines[10].replace(" ", QStringLiteral("\t\u00a0")); },
         noBlanks, false},
        {"a row of blanks ignored", [](MQText &t) { t.Lines[2] = " \t "; }, noBlanks, true},
        {"text moved between rows, blanks ignored",
         [](MQText &t) {
             t.Lines[11].prepend(t.Lines[10].back());
             t.Lines[10].chop(1);
         },
         noBlanks, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One shared instance holds the frame rate, so each case sets its own rate before any cue
        // is turned into a time code.
        ASSERT_TRUE(Mq::Core::FrameRate::Instance().Set(c.frameRate,
                                                        Mq::Core::FrameRate::Source::Preferences));
        // At 25 fps, in cue 61000 is frame 0 of second 61 and out cue 62480 is frame 12 of second
        // 62; adding 10 ms keeps a cue in its frame, and adding 40 ms moves it to the next frame.
        MQText before = subtitle(61000, 62480, {{10, "One more night"}, {11, "σοφια"}});
        if (c.first)
            c.first(before);
        MQText after = before;
        c.change(after);
        // The same subtitles around it in both documents.
        Mq::Core::TMemManager one, two;
        one.SetCount(0);
        two.SetCount(0);
        for (Mq::Core::TMemManager *doc : {&one, &two}) {
            doc->Add(subtitle(1000, 2000, {{11, "Before"}}));
            doc->Add(doc == &one ? before : after);
            doc->Add(subtitle(70000, 72000, {{11, "After"}}));
        }
        TDiff diff;
        ASSERT_TRUE(diff.Execute(HashDocument(one, c.options), HashDocument(two, c.options)));
        // TDiffStats counts matches, adds, deletes and modifies, in that order. One changed middle
        // subtitle gives two matches and one modify; otherwise all three rows match.
        EXPECT_EQ(diff.DiffStats(), (TDiffStats{c.differs ? 2 : 3, 0, 0, c.differs ? 1 : 0}));
        // As the lines themselves hash.
        const bool linesDiffer =
            CompareHash(SubtitleToCompareLine(before, c.options.NoTimecodes), c.options) !=
            CompareHash(SubtitleToCompareLine(after, c.options.NoTimecodes), c.options);
        // The document diff must agree with the hashes of the middle subtitle's own comparison
        // lines under the same options.
        EXPECT_EQ(linesDiffer, c.differs);
    }
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
}

TEST(CompareStatus, NamesTheFourCounters)
{
    // Counters are given as matches 5, adds 1, deletes 2 and modifies 3, and printed as matches,
    // modifies, adds, deletes, each with a leading space.
    EXPECT_EQ(StatusTexts({5, 1, 2, 3}),
              (QStringList{QStringLiteral(" Matches: 5"), QStringLiteral(" Modifies: 3"),
                           QStringLiteral(" Adds: 1"), QStringLiteral(" Deletes: 2")}));
}

TEST(CompareNavigation, StepsBetweenDifferences)
{
    // Differences sit at 2 (add), 5 (delete) and 6 (modify). Next finds the first one after from,
    // or the last row when none is left (7 gives 7). Previous finds the last one before from, or
    // row 0 (2 gives 0).
    const auto rows = kinds("MMAMMDCM");
    const struct
    {
        int from, next, previous;
    } cases[] = {
        {-1, 2, -1}, {0, 2, 0}, {2, 5, 0}, {4, 5, 2}, {5, 6, 2}, {6, 7, 5}, {7, 7, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(NextDifference(rows, c.from), c.next);
        EXPECT_EQ(PreviousDifference(rows, c.from), c.previous);
    }
    const auto same = kinds("MMMM");
    // With no difference at all, next reaches the last row, 3, and previous the first, 0.
    EXPECT_EQ(NextDifference(same, 1), 3);
    EXPECT_EQ(PreviousDifference(same, 2), 0);
    EXPECT_EQ(NextDifference({}, 0), 0);

    // Scrolling: only when the row is outside the visible rows.
    EXPECT_EQ(TopRowForNext(5, 0, 10, 100), 0);
    EXPECT_EQ(TopRowForNext(15, 0, 10, 100), 15);
    EXPECT_EQ(TopRowForNext(95, 0, 10, 100), 90);
    EXPECT_EQ(TopRowForNext(3, 0, 10, 4), 0);
    // Moving up, a row above the page becomes its bottom row: 15 with ten visible gives 15 - 10 +
    // 1 = 6, and 5 gives -4, held at 0. Row 20, below rows 10 to 19, leaves the top at 10.
    EXPECT_EQ(TopRowForPrevious(20, 10, 10), 10);
    EXPECT_EQ(TopRowForPrevious(5, 10, 10), 0);
    EXPECT_EQ(TopRowForPrevious(15, 30, 10), 6);
    // Every case, edges included: the row reached is on the page afterwards, and a page that
    // shows it already does not move.
    for (const int visible : {1, 3, 10}) {
        for (const int count : {1, 2, 9, 10, 11, 25}) {
            // Every top from 0 to the last one that still fills the page, or only 0 when all rows
            // fit.
            for (int top = 0; top <= std::max(0, count - visible); ++top) {
                for (int row = 0; row < count; ++row) {
                    SCOPED_TRACE(QStringLiteral("row %1 top %2 visible %3 count %4")
                                     .arg(row)
                                     .arg(top)
                                     .arg(visible)
                                     .arg(count)
                                     .toStdString());
                    const bool shown = row >= top && row < top + visible;
                    // Each direction is checked only for rows it can reach: next for rows at or
                    // after the top, previous for rows before the page's end.
                    if (row >= top) { // Next moves down
                        const int t = TopRowForNext(row, top, visible, count);
                        EXPECT_TRUE(row >= t && row < t + visible) << t;
                        if (shown)
                            EXPECT_EQ(t, top);
                    }
                    if (row < top + visible) { // Previous moves up
                        const int t = TopRowForPrevious(row, top, visible);
                        EXPECT_TRUE(row >= t && row < t + visible) << t;
                        if (shown)
                            EXPECT_EQ(t, top);
                    }
                }
            }
        }
    }
}

// Marks cycle from none, 0, through green, yellow and red back to none.
TEST(CompareMarks, CycleAndClearByColour)
{
    EXPECT_EQ(NextMark(0), MarkGreen);
    EXPECT_EQ(NextMark(MarkGreen), MarkYellow);
    EXPECT_EQ(NextMark(MarkYellow), MarkRed);
    EXPECT_EQ(NextMark(MarkRed), 0u);

    TDiff diff;
    ASSERT_TRUE(diff.Execute(std::vector<int32_t>{1, 2, 3, 4}, std::vector<int32_t>{1, 2, 3, 4}));
    diff.ChangeRecord(0).MarkColor = MarkGreen;
    diff.ChangeRecord(1).MarkColor = MarkRed;
    diff.ChangeRecord(3).MarkColor = MarkGreen;
    // Only marks of the given colour are cleared, and the count of cleared marks is returned: two
    // greens here, while the red stays.
    EXPECT_EQ(ClearMarks(diff, MarkGreen), 2);
    EXPECT_EQ(diff.GetChange(0).MarkColor, 0u);
    EXPECT_EQ(diff.GetChange(1).MarkColor, MarkRed);
    EXPECT_EQ(diff.GetChange(3).MarkColor, 0u);
}

TEST(CompareOpenDialog, FilterListsImportersInRegistryOrder)
{
    const QList<ImportFormat> imports{{QStringLiteral("Plug-in format"), QStringLiteral("xyz")},
                                      {QStringLiteral("Screen PAC"), QStringLiteral("pac")},
                                      {QStringLiteral("USF"), QStringLiteral("usf")}};
    // The input form is pipe-separated: an all-files entry with each pattern ending in a
    // semicolon, then a name and a pattern for each format, in the order of the list passed in.
    const QString filter = OpenDialogFilter(imports);
    EXPECT_EQ(filter, QStringLiteral("All subtitle files|*.xyz;*.pac;*.usf;|"
                                     "Plug-in format (*.xyz)|*.xyz|Screen PAC (*.pac)|*.pac|"
                                     "USF (*.usf)|*.usf|"));
    // The result uses Qt's double-semicolon form, with patterns in parentheses separated by spaces
    // and no trailing separator.
    EXPECT_EQ(QtFileDialogFilter(filter),
              QStringLiteral("All subtitle files (*.xyz *.pac *.usf);;Plug-in format (*.xyz);;"
                             "Screen PAC (*.pac);;USF (*.usf)"));
}
