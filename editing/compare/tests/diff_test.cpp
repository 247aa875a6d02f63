// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/compare/diff.h>
#include <editing/compare/hashunit.h>

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace Mq::Editing::Compare;

namespace {

std::vector<int32_t> seq(const std::string &s)
{
    return {s.begin(), s.end()};
}

// Rows as "kind index1 index2", e.g. "C0/1"; the kinds are M, A, D and C.
std::string rows(const TDiff &d)
{
    std::string out;
    for (const CompareRecord &c : d.Changes()) {
        out += "MADC"[c.Kind];
        out += std::to_string(c.Index1) + "/" + std::to_string(c.Index2) + " ";
    }
    return out;
}

// Applying the rows to side 1 gives side 2, indexes run contiguously and the counters add up.
void expectValid(const TDiff &d, const std::vector<int32_t> &a, const std::vector<int32_t> &b)
{
    std::vector<int32_t> r1, r2;
    int last1 = -1, last2 = -1;
    TDiffStats counted;
    for (const CompareRecord &c : d.Changes()) {
        if (c.Kind != dkAdd) {
            ASSERT_EQ(c.Index1, last1 + 1);
            r1.push_back(c.Value1);
            last1 = c.Index1;
        } else {
            ASSERT_EQ(c.Index1, last1);
            ASSERT_EQ(c.Value1, 0);
        }
        if (c.Kind != dkDelete) {
            ASSERT_EQ(c.Index2, last2 + 1);
            r2.push_back(c.Value2);
            last2 = c.Index2;
        } else {
            ASSERT_EQ(c.Index2, last2);
            ASSERT_EQ(c.Value2, 0);
        }
        ASSERT_EQ(c.MarkColor, 0u);
        if (c.Kind == dkMatch) {
            ASSERT_EQ(c.Value1, c.Value2);
        }
        if (c.Kind == dkModify) {
            ASSERT_NE(c.Value1, c.Value2);
        }
        (c.Kind == dkMatch    ? counted.Matches
         : c.Kind == dkAdd    ? counted.Adds
         : c.Kind == dkDelete ? counted.Deletes
                              : counted.Modifies)++;
    }
    EXPECT_EQ(r1, a);
    EXPECT_EQ(r2, b);
    EXPECT_EQ(counted, d.DiffStats());
}

struct Case
{
    const char *name;
    std::string a, b, expected;
};

} // namespace

TEST(Diff, GivesTheRowsOfTheTableCases)
{
    const Case cases[] = {
        {"equal", "ABC", "ABC", "M0/0 M1/1 M2/2 "},
        {"side 1 empty", "", "ABC", "A-1/0 A-1/1 A-1/2 "},
        {"side 2 empty", "ABC", "", "D0/-1 D1/-1 D2/-1 "},
        {"both empty", "", "", ""},
        {"middle replaced", "ABC", "AXC", "M0/0 C1/1 M2/2 "},
        {"two deletes then two adds pair in order", "ABCD", "AXYD", "M0/0 C1/1 C2/2 M3/3 "},
        {"insert in the middle", "AC", "ABC", "M0/0 A0/1 M1/2 "},
        {"delete at the start", "XAB", "AB", "D0/-1 M1/0 M2/1 "},
        // Replacing fewer items than were there: the first ones pair, at the start too.
        {"two items replaced by one at the start", "ABC", "XC", "C0/0 D1/0 M2/1 "},
        {"three items replaced by two at the start", "ABCD", "XYD", "C0/0 C1/1 D2/1 M3/2 "},
        {"one item replaced by two at the start", "XC", "ABC", "C0/0 A0/1 M1/2 "},
        {"add at the end", "AB", "ABZ", "M0/0 M1/1 A1/2 "},
        // The deletions left after a pairing point at the item of side 2 before them.
        {"unpaired deletions after pairs", "dbadbbdca", "ccd",
         "C0/0 C1/1 D2/1 D3/1 D4/1 D5/1 M6/2 D7/2 D8/2 "},
        // Valid but not shortest: A occurs in both, yet no row matches it. Pinned so that a change
        // of the loop order shows.
        {"smallest non-shortest case", "ABC", "DEFA", "C0/0 C1/1 C2/2 A2/3 "},
        // Pairing puts equal items into one row (3/3 and 3/3): the post-pass makes them matches.
        {"paired equal items are a match", "BBBABCBA", "ACCABCC",
         "C0/0 C1/1 C2/2 M3/3 M4/4 M5/5 C6/6 D7/6 "},
        {"paired equal items after a deletion", "CAABCCDBD", "DDABADC",
         "C0/0 C1/1 M2/2 M3/3 C4/4 D5/4 M6/5 C7/6 D8/6 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDiff d;
        const auto a = seq(c.a), b = seq(c.b);
        ASSERT_TRUE(d.Execute(a, b));
        EXPECT_EQ(rows(d), c.expected);
        expectValid(d, a, b);
    }
}

namespace Mq::Editing::Compare {

// Runs an edit script ("D" deletes the next item of side 1, "A" adds the next item of side 2, "M"
// keeps one) through the rows as Execute builds them.
struct TDiffScriptPeer
{
    static void run(TDiff &d, const std::vector<int32_t> &a, const std::vector<int32_t> &b,
                    const std::string &script)
    {
        d.Clear();
        d.m_seq1 = a.data();
        d.m_seq2 = b.data();
        int next1 = 0;
        for (const char op : script) {
            if (op == 'D')
                d.appendChange(next1++, 1, dkDelete);
            else if (op == 'A')
                d.appendChange(next1, 1, dkAdd);
            else
                ++next1;
        }
        d.finishChanges(int(a.size()));
        d.m_seq1 = d.m_seq2 = nullptr;
    }
};

} // namespace Mq::Editing::Compare

// Each addition pairs with the first unpaired deletion of the run before it (and each deletion
// with the first unpaired addition), wherever the run starts: at the very first row too. The
// search makes none of these scripts at the start today; another order of its loops would.
TEST(Diff, AnEditPairsWithTheFirstOfTheRunBeforeItAlsoAtTheStart)
{
    const struct
    {
        const char *a, *b, *script, *expected;
    } cases[] = {
        {"ABC", "XC", "DDAM", "C0/0 D1/0 M2/1 "},
        {"ABC", "XYC", "DDAAM", "C0/0 C1/1 M2/2 "},
        {"ABCD", "XD", "DDDAM", "C0/0 D1/0 D2/0 M3/1 "},
        {"ABCD", "XYD", "DDDAAM", "C0/0 C1/1 D2/1 M3/2 "},
        {"XC", "ABC", "AADM", "C0/0 A0/1 M1/2 "},
        {"XYC", "ABZC", "AAADDM", "C0/0 C1/1 A1/2 M2/3 "},
        {"QABC", "QXC", "MDDAM", "M0/0 C1/1 D2/1 M3/2 "},
        {"ABC", "XY", "DADDA", "C0/0 C1/1 D2/1 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        TDiff d;
        const auto a = seq(c.a), b = seq(c.b);
        TDiffScriptPeer::run(d, a, b, c.script);
        EXPECT_EQ(rows(d), c.expected);
        expectValid(d, a, b);
    }
}

TEST(Diff, CountsOfEqualAndReplacedSequences)
{
    TDiff d;
    ASSERT_TRUE(d.Execute(seq("ABCDE"), seq("ABCDE")));
    EXPECT_EQ(d.DiffStats(), (TDiffStats{5, 0, 0, 0}));
    ASSERT_TRUE(d.Execute(seq("ABCDE"), seq("ABXDE")));
    EXPECT_EQ(d.DiffStats(), (TDiffStats{4, 0, 0, 1}));
    EXPECT_EQ(d.GetChange(2).Value1, 'C');
    EXPECT_EQ(d.GetChange(2).Value2, 'X');
}

TEST(Diff, ScriptsAreValidForRandomSequences)
{
    for (uint32_t seed : {1u, 2u, 3u, 20261214u}) {
        std::mt19937 rng(seed);
        TDiff d;
        for (int round = 0; round < 3000; ++round) {
            const int alphabet = 1 + int(rng() % 4);
            auto make = [&] {
                std::vector<int32_t> s(rng() % 41);
                for (int32_t &v : s)
                    v = int32_t('a' + rng() % unsigned(alphabet));
                return s;
            };
            const auto a = make(), b = make();
            ASSERT_TRUE(d.Execute(a, b));
            SCOPED_TRACE(testing::Message()
                         << "seed " << seed << " round " << round << " "
                         << std::string(a.begin(), a.end()) << " | "
                         << std::string(b.begin(), b.end()) << " -> " << rows(d));
            expectValid(d, a, b);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(Diff, ScriptsAreValidForEditedUniqueSequences)
{
    std::mt19937 rng(7);
    TDiff d;
    for (int round = 0; round < 300; ++round) {
        std::vector<int32_t> a(rng() % 600);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = int32_t(i);
        std::vector<int32_t> b = a;
        int next = 100000;
        const int edits = int(rng() % 12);
        for (int e = 0; e < edits; ++e) {
            const size_t at = b.empty() ? 0 : rng() % b.size();
            switch (rng() % 3) {
            case 0:
                b.insert(b.begin() + ptrdiff_t(at), next++);
                break;
            case 1:
                if (!b.empty())
                    b.erase(b.begin() + ptrdiff_t(at));
                break;
            default:
                if (!b.empty())
                    b[at] = next++;
            }
        }
        SCOPED_TRACE(round);
        ASSERT_TRUE(d.Execute(a, b));
        expectValid(d, a, b);
        if (HasFatalFailure())
            return;
    }
}

// Whatever lies between them, the items both sides share at their start and at their end are
// matched row for row, at the ends of the list, with both sides' indexes.
TEST(Diff, CommonRunsAtBothEndsAreAlwaysMatched)
{
    std::mt19937 rng(46);
    TDiff d;
    for (int round = 0; round < 2000; ++round) {
        auto make = [&](size_t n, int alphabet) {
            std::vector<int32_t> s(n);
            for (int32_t &v : s)
                v = int32_t('a' + rng() % unsigned(alphabet));
            return s;
        };
        const auto head = make(rng() % 6, 3), tail = make(rng() % 6, 3);
        auto a = make(rng() % 12, 3), b = make(rng() % 12, 3);
        a.insert(a.begin(), head.begin(), head.end());
        b.insert(b.begin(), head.begin(), head.end());
        a.insert(a.end(), tail.begin(), tail.end());
        b.insert(b.end(), tail.begin(), tail.end());
        // The longest shared runs, not overlapping each other on the shorter side.
        const size_t shorter = std::min(a.size(), b.size());
        size_t front = 0, back = 0;
        while (front < shorter && a[front] == b[front])
            ++front;
        while (back < shorter - front && a[a.size() - 1 - back] == b[b.size() - 1 - back])
            ++back;

        ASSERT_TRUE(d.Execute(a, b));
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " " << std::string(a.begin(), a.end()) << " | "
                     << std::string(b.begin(), b.end()) << " -> " << rows(d));
        expectValid(d, a, b);
        const auto &changes = d.Changes();
        ASSERT_GE(changes.size(), front + back);
        for (size_t i = 0; i < front; ++i)
            ASSERT_EQ(changes[i], (CompareRecord{dkMatch, 0, int32_t(i), int32_t(i), a[i], b[i]}));
        for (size_t i = 1; i <= back; ++i) {
            const auto i1 = int32_t(a.size() - i), i2 = int32_t(b.size() - i);
            ASSERT_EQ(changes[changes.size() - i],
                      (CompareRecord{dkMatch, 0, i1, i2, a[size_t(i1)], b[size_t(i2)]}));
        }
        if (HasFatalFailure())
            return;
    }
}

TEST(Diff, CancelFromTheHookEmptiesTheList)
{
    std::vector<int32_t> a(4000), b(4000);
    for (int i = 0; i < 4000; ++i) {
        a[size_t(i)] = i;
        b[size_t(i)] = 10000 + i;
    }
    TDiff d;
    ASSERT_TRUE(d.Execute(seq("AB"), seq("AB")));
    int pumps = 0;
    d.SetPumpHook([&] {
        ++pumps;
        d.Cancel();
    });
    EXPECT_FALSE(d.Execute(a, b));
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(d.ChangeCount(), 0);
    EXPECT_EQ(d.DiffStats(), TDiffStats{});

    // A cancel before the run does not carry over into it.
    d.SetPumpHook({});
    EXPECT_TRUE(d.Execute(a, b));
    EXPECT_EQ(d.DiffStats().Modifies, 4000);
}

TEST(Diff, ExecuteFromInsideTheHookIsRefused)
{
    std::vector<int32_t> a(3000), b(3000);
    for (int i = 0; i < 3000; ++i) {
        a[size_t(i)] = i;
        b[size_t(i)] = -1 - i;
    }
    TDiff d;
    bool inner = true;
    int innerCount = -1;
    d.SetPumpHook([&] {
        if (innerCount < 0) {
            inner = d.Execute(seq("A"), seq("B"));
            innerCount = d.ChangeCount();
        }
    });
    EXPECT_TRUE(d.Execute(a, b));
    EXPECT_FALSE(inner);
    EXPECT_EQ(innerCount, 0); // the outer run had not appended a row yet
    expectValid(d, a, b);
}

TEST(HashUnit, IsTheStandardCrc32)
{
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(HashLine(QString()), 0);
    // The text's UTF-16 little-endian bytes, stored as a signed value.
    EXPECT_EQ(HashLine(QStringLiteral("A")), int32_t(Crc32("A\0", 2)));
    const char16_t wide[] = u"123456789";
    std::string bytes;
    for (char16_t c : std::u16string(wide)) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    EXPECT_EQ(HashLine(QString::fromUtf16(wide)), int32_t(Crc32(bytes.data(), bytes.size())));
    EXPECT_EQ(int32_t(0xCBF43926u), -873187034);
    EXPECT_NE(HashLine(QStringLiteral("\u00e6")), HashLine(QStringLiteral("\u00c6")));
}
