// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/update/updatecheck.h>

#include <gtest/gtest.h>

using namespace Mq::App::Update;

namespace {

// The upper-case MXPRODUCT tag is still found. The version is trimmed and the tab becomes a space.
// The client file name and run parameters are present but never reach UpdateInfo.
TEST(UpdateCheck, TheInformationPageGivesPlainBoundedValuesAndOnlyASecureDownload)
{
    auto parsed = ParseInformationPage(
        "<html><MXPRODUCT>Marrowquill</MXPRODUCT><mxVersion> 1.2.0.7 </mxVersion>"
        "<mxAuthor>The\tmakers</mxAuthor><mxEmail>a@b.org</mxEmail>"
        "<mxDownload>https://example.org/get</mxDownload>"
        "<mxClientSideName>../../.profile</mxClientSideName>"
        "<mxRunParameters>; rm -rf ~</mxRunParameters></html>");
    ASSERT_TRUE(parsed);
    UpdateInfo info = parsed.value();
    EXPECT_EQ(info.product, "Marrowquill");
    EXPECT_EQ(info.version, "1.2.0.7");
    EXPECT_EQ(info.author, "The makers");
    EXPECT_EQ(info.email, "a@b.org");
    EXPECT_EQ(info.download, QUrl("https://example.org/get"));

    // Each download that is not https with a host is dropped, yet the page is still accepted.
    for (const char *download : {"http://example.org/get", "file:///bin/sh", "javascript:alert(1)",
                                 "https:///nohost", ""}) {
        parsed = ParseInformationPage(
            QStringLiteral("<mxProduct>P</mxProduct><mxVersion>2</mxVersion><mxDownload>%1"
                           "</mxDownload>")
                .arg(QString::fromLatin1(download)));
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(parsed->download.isEmpty()) << download;
    }
    // Missing, empty and unterminated version tags all give the same error. Only a present but
    // non-numeric version gets its own message.
    const struct
    {
        const char *page;
        const char *error;
    } broken[] = {
        {"<mxVersion>2</mxVersion>", "The update page names no product or no version."},
        {"<mxProduct>P</mxProduct><mxVersion></mxVersion>",
         "The update page names no product or no version."},
        {"<mxProduct>P</mxProduct><mxVersion>2", "The update page names no product or no version."},
        {"<mxProduct>P</mxProduct><mxVersion>2.x</mxVersion>",
         "The update page's version is not a version number."},
        {"", "The update page names no product or no version."},
    };
    for (const auto &b : broken) {
        parsed = ParseInformationPage(QString::fromLatin1(b.page));
        EXPECT_FALSE(parsed) << b.page;
        const QString error = parsed.error();
        EXPECT_EQ(error, QString::fromLatin1(b.error));
    }
    // A 1000-character product is cut to 200 characters.
    parsed = ParseInformationPage("<mxProduct>" + QString(1000, u'x') +
                                  "</mxProduct><mxVersion>1</mxVersion>");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->product.size(), 200);
}

// Versions are compared part by part as numbers, after padding to four parts. More than four
// parts, letters, an empty text, a sign, an empty part or six digits give no order.
TEST(UpdateCheck, VersionsCompareAsNumbers)
{
    const struct
    {
        const char *a, *b;
        std::optional<int> order;
    } cases[] = {
        {"1.10", "1.9", 1},     {"1.9", "1.10", -1}, {"1.0.0.1", "1.0.0.1", 0},
        {"1", "1.0.0.0", 0},    {"2", "10", -1},     {"1.0.0.2", "1.0.0.10", -1},
        {"1.0.0.0.1", "1", {}}, {"1.a", "1", {}},    {"", "1", {}},
        {"1", "-1", {}},        {"1..2", "1", {}},   {"999999", "1", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " " << c.b;
}

// Only calendar dates count. 03-03 at 23:59:59 is seven days back and not due; 03-02 is eight and
// due. Any later date than today, or an unreadable one, is also due.
TEST(UpdateCheck, TheWeeklyCheckIsDueAfterSevenCalendarDays)
{
    const QDate today(2026, 3, 10);
    const struct
    {
        QString last;
        bool due;
    } cases[] = {
        {"2026-03-03T23:59:59", false},                                // 7 days
        {"2026-03-02T00:00:01", true},                                 // 8 days
        {"2026-03-10T08:00:00", false}, {"2026-03-11T08:00:00", true}, // a clock that was set ahead
        {"not a date", true},           {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WeeklyCheckDue(c.last, today), c.due) << c.last.toStdString();
    EXPECT_EQ(CheckDateText(QDateTime(today, QTime(9, 5, 7))), "2026-03-10T09:05:07");
}

} // namespace
