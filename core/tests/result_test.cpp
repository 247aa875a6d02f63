// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/logging.h>
#include <core/mqassert.h>
#include <core/result.h>

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

using namespace Mq::Core;

namespace {

Result<int> parseCount(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        return Error{QStringLiteral("Not a number: ") + text, 3, 7};
    return n;
}

TEST(Result, CarriesTheValueOrTheFailureWithItsPlace)
{
    const Result<int> good = parseCount(QStringLiteral("12"));
    ASSERT_TRUE(good);
    EXPECT_EQ(good.value(), 12);
    EXPECT_TRUE(good.error().isEmpty());

    const Result<int> bad = parseCount(QStringLiteral("twelve"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), QStringLiteral("Not a number: twelve"));
    EXPECT_EQ(bad.failure().line, 3);
    EXPECT_EQ(bad.failure().column, 7);
    EXPECT_EQ(bad.valueOr(-1), -1);

    // A QString value is never taken for an error text, nor an empty text for success.
    const Result<QString> text = QString();
    EXPECT_TRUE(text.ok());
    const Result<QString> failed = Error{QString()};
    EXPECT_FALSE(failed.ok());

    // Values that can only be moved pass through.
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    ASSERT_TRUE(owned);
    EXPECT_EQ(*owned.value(), 5);

    EXPECT_TRUE(Success());
    // The fourth Error field is read back as failure().code.
    const Result<void> refused = Error{QStringLiteral("Permission denied"), 0, 0, 13};
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.failure().code, 13);
}

int firstOf(const QList<int> &list)
{
    // On an empty list the second argument runs, so firstOf({}) returns -1 without reaching
    // first().
    MQ_ASSERT(!list.isEmpty(), return -1);
    return list.first();
}

TEST(Assert, LogsTheConditionWithItsPlaceAndTakesTheWayOut)
{
    LogLine(QStringLiteral("assert test marker"));
    EXPECT_EQ(firstOf({4, 5}), 4);
    EXPECT_EQ(firstOf({}), -1);
    // As the one statement of an if without braces, the else stays with the outer if.
    bool reachedElse = false;
    if (firstOf({1}) == 2)
        MQ_ASSERT(false, return );
    else
        reachedElse = true;
    EXPECT_TRUE(reachedElse);

    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray all = log.readAll();
    // Only text after the last marker is searched, which ignores older runs in the same file; the
    // single "Assertion failed" comes from firstOf({}).
    const QByteArray text = all.mid(all.lastIndexOf("assert test marker"));
    EXPECT_TRUE(text.contains("Assertion failed: !list.isEmpty() at "));
    EXPECT_TRUE(text.contains("result_test.cpp:"));
    EXPECT_EQ(text.count("Assertion failed"), 1);
}

} // namespace
