// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/wordproc/widgets/builtinwordprocessor.h>

#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

using Mq::Platform::WordProc::BuiltInWordProcessor;

// The text comes back with a CR after every line, the last one included, whether or not the user
// ended it with a line break; the editor lies over the host and goes at the end.
TEST(BuiltInWordProcessor, GivesTheTextBackWithAParagraphEndAfterEveryLine)
{
    QWidget host;
    host.resize(320, 200);
    BuiltInWordProcessor session(&host);
    ASSERT_TRUE(session.start(QStringLiteral("one\r\n\ttwo\r\n"), QStringLiteral("dan")));
    ASSERT_TRUE(session.active());
    EXPECT_EQ(session.editor()->toPlainText(), QStringLiteral("one\n\ttwo"));
    EXPECT_EQ(session.editor()->geometry(), host.rect());
    EXPECT_EQ(session.language(), QStringLiteral("dan"));
    session.editor()->appendPlainText(QStringLiteral("three"));
    EXPECT_EQ(session.finish(), QStringLiteral("one\r\ttwo\rthree\r"));
    EXPECT_FALSE(session.active());
    EXPECT_EQ(session.finish(), QString());

    ASSERT_TRUE(session.start(QStringLiteral("a\r\n"), QString()));
    session.editor()->setPlainText(QStringLiteral("a\nb\n"));
    EXPECT_EQ(session.finish(), QStringLiteral("a\rb\r\r"));
}

TEST(BuiltInWordProcessor, FollowsTheHostsSize)
{
    QWidget host;
    host.resize(100, 100);
    host.show();
    BuiltInWordProcessor session(&host);
    ASSERT_TRUE(session.start(QStringLiteral("x\r\n"), QString()));
    host.resize(400, 300);
    EXPECT_EQ(session.editor()->size(), QSize(400, 300));
}
