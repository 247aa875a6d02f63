// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/help/helpkeyfilter.h>
#include <platform/help/helpwindow.h>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace Mq::Platform::Help;

namespace {

const QString HelpFolder = QStringLiteral(MQ_SOURCE_DIR "/data/help");

class Help : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "helpwindow_test";
        static char *argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv); // lives until the process ends
    }
};

QString shownFile(const HelpWindow &window)
{
    return QFileInfo(window.currentPage().toLocalFile()).fileName();
}

} // namespace

TEST_F(Help, EveryContextOfTheTableOpensAnExistingPage)
{
    const HelpContexts table = HelpContexts::load(HelpFolder);
    ASSERT_GE(table.size(), 8);
    HelpWindow window(HelpFolder);
    for (int context : {1, 100, 200, 300, 400, 500, 600, 700}) {
        ASSERT_FALSE(table.page(context).isEmpty()) << context;
        EXPECT_TRUE(window.execute(15, context)) << context;
        EXPECT_TRUE(QFileInfo::exists(window.currentPage().toLocalFile())) << context;
        EXPECT_FALSE(window.browser()->toPlainText().isEmpty()) << context;
    }
}

TEST_F(Help, OpensTheTopicOfAContextAndFallsBackToTheContents)
{
    HelpWindow window(HelpFolder);
    EXPECT_TRUE(window.execute(15, 100));
    EXPECT_EQ(shownFile(window), "editor.html");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.execute(15, 424242));
    EXPECT_EQ(shownFile(window), "index.html");
    EXPECT_TRUE(window.execute(2, 0));
    EXPECT_EQ(shownFile(window), "keywords.html");
    EXPECT_TRUE(window.execute(0, 400));
    EXPECT_EQ(shownFile(window), "video.html");
    EXPECT_TRUE(window.execute(18, 0));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Help, ContextTableSkipsLinesThatLeaveTheHelpFolder)
{
    const HelpContexts table = HelpContexts::parse("# comment\n"
                                                   "10 editor.html\n"
                                                   "11 ../../etc/passwd\n"
                                                   "12 /etc/passwd.html\n"
                                                   "13 http://x/a.html\n"
                                                   "14 video.html#controls\n"
                                                   "x editor.html\n"
                                                   "99999999999 editor.html\n");
    EXPECT_EQ(table.page(10), "editor.html");
    EXPECT_EQ(table.page(14), "video.html#controls");
    EXPECT_EQ(table.size(), 2);
}

TEST_F(Help, F1InADialogAsksForItsContext)
{
    std::vector<int> asked;
    HelpKeyFilter filter([&](int context) { asked.push_back(context); });
    qApp->installEventFilter(&filter);
    QDialog dialog;
    dialog.setProperty("helpContext", 700);
    auto *edit = new QLineEdit(&dialog);
    auto *plain = new QLineEdit; // no context anywhere above it
    dialog.show();
    edit->setFocus();
    QApplication::setActiveWindow(&dialog);

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(edit, &f1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(edit, &other);
    EXPECT_EQ(asked, std::vector<int>{700});
    EXPECT_EQ(edit->text(), "a");
    EXPECT_EQ(HelpKeyFilter::contextFor(plain), 0);
    EXPECT_EQ(HelpKeyFilter::contextFor(edit), 700);
    qApp->removeEventFilter(&filter);
    delete plain;
}
