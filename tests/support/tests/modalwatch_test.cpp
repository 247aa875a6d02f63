// SPDX-License-Identifier: GPL-3.0-or-later
#include <tests/support/modalwatch.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

namespace {

int g_answer = -1;
qint64 g_waitedMs = 0;

void Ask(int answerAfterMs)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Replace file"),
                    QStringLiteral("Replace the file?"), QMessageBox::Yes | QMessageBox::No);
    if (answerAfterMs >= 0)
        QTimer::singleShot(answerAfterMs, &box, [&box] { box.done(QMessageBox::Yes); });
    QElapsedTimer clock;
    clock.start();
    g_answer = box.exec();
    g_waitedMs = clock.elapsed();
}

// A question no script answers fails the test that met it, by its text, soon after the limit
// rather than at ctest's; it is closed as Cancel would be, so the test runs on to its end.
TEST(ModalWatch, AQuestionNobodyAnswersFailsItsTestAndIsClosed)
{
    Mq::Testing::SetModalWaitLimit(300);
    EXPECT_NONFATAL_FAILURE(Ask(-1), "Replace the file? | buttons: &Yes, &No");
    Mq::Testing::SetModalWaitLimit(60000);
    EXPECT_LT(g_waitedMs, 10000);
    EXPECT_NE(g_answer, int(QMessageBox::Yes));
}

// A question the test answers within the limit is none of the watch's business.
TEST(ModalWatch, AnAnsweredQuestionIsLeftAlone)
{
    Mq::Testing::SetModalWaitLimit(3000);
    Ask(200);
    Mq::Testing::SetModalWaitLimit(60000);
    EXPECT_EQ(g_answer, int(QMessageBox::Yes));
}

} // namespace
