// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/check/correctitalic.h>

#include "checkfixture.h"

#include <gtest/gtest.h>

namespace Mq::Editing::Check {
namespace {

TEST(CorrectItalic, RepairsEachRow)
{
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "plain"},
        {"<a b>", "<a b>"},
        // An italic opened inside an open one: closed before the blank, then the two merge.
        {"<a <b", "<a b>"},
        {"<a,<b", "<a, b>"}, // "<a,><b>": the close goes right before the new open
        // A close without an open: opened at the row start or after the previous close.
        {"a> b", "<a> b"},
        {"<a> b> c", "<a b> c"},
        {"<a>b>", "<a b>"}, // "<a><b>", then the adjacent markers become one blank
        {"<open at the end", "<open at the end>"},
        {"<a> <b>", "<a b>"},
        {"x<>y", "x y"},
        {"<a><b>", "<a b>"}, // "><" merges: text on both sides is joined by a blank
        {"<one>-<two>", "<one>-<two>"},
        {"<a>,<b>", "<a>,<b>"},
        {">", " "},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(CorrectItalicRow(QString::fromUtf8(in)), QString::fromUtf8(out));
    }
}

TEST(CorrectItalic, KeepsLongRowsWhole)
{
    Core::MQText t = Core::InitMQText();
    const QString long70 = QStringLiteral("<") + QString(70, QLatin1Char('x'));
    t.Lines[11] = long70;
    t.Lines[10] = QString(80, QLatin1Char('y'));
    CorrectItalic(t);
    EXPECT_EQ(t.Lines[11], long70 + QLatin1Char('>'));
    EXPECT_EQ(t.Lines[10], QString(80, QLatin1Char('y')));
    EXPECT_TRUE(t.Lines[0].isEmpty());
}

} // namespace
} // namespace Mq::Editing::Check
