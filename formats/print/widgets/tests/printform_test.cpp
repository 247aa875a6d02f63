// SPDX-License-Identifier: GPL-3.0-or-later
// The print window: the font size field never goes below 1, the print dialog offers the selection
// only when there is one, the margins come from the settings (written there when missing) and go
// back on Ok, and the dialog's choice becomes document indexes.
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <formats/print/widgets/printform.h>
#include <formats/print/widgets/printrange.h>
#include <platform/help/helpcontexts.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq::Formats::Print::Widgets;
using Mq::Core::TMemManager;
using Mq::Core::TRegistryManager;

namespace {

class PrintForm : public ::testing::Test
{
protected:
    PrintForm()
    {
        doc.SetCount(5);
        form.SetPreferences(&store);
        form.SetDocument(&doc);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(16);
        form.SetPrinterFont(font);
    }
    // Shows the window as the main window does, then hides it again.
    void showOnce()
    {
        form.show();
        form.hide();
    }

    std::unique_ptr<Mq::Platform::Registry::Hive> hive = Mq::Platform::Registry::Hive::inMemory();
    TRegistryManager store{*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false};
    Mq::Platform::Prompts::TestPrompts prompts;
    TMemManager doc;
    TPrintForm form{prompts};
};

TEST_F(PrintForm, FontSizeNeverGoesBelowOne)
{
    showOnce();
    EXPECT_EQ(form.FontSizeEdit()->value(), 16);
    form.FontSizeEdit()->setValue(0);
    EXPECT_EQ(form.FontSizeEdit()->value(), 1);
    EXPECT_EQ(form.PrinterFont().pointSize(), 1);
    form.FontSizeEdit()->setValue(24);
    EXPECT_EQ(form.PrinterFont().pointSize(), 24);
}

// The options the Setup button's print dialog shows.
TEST_F(PrintForm, SelectionIsOfferedOnlyWhenThereIsOne)
{
    struct Case
    {
        int first, last;
        bool offered;
    };
    for (const Case &c : {Case{-1, -1, false}, Case{1, 3, true}, Case{2, 2, true}}) {
        SCOPED_TRACE(c.first);
        form.SetSelection(c.first, c.last);
        form.show();
        bool seen = false, selection = false, pages = false;
        int from = -1, to = -1;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QPrintDialog *>(w); dialog && dialog->isVisible()) {
                    seen = true;
                    selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
                    pages = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
                    from = dialog->minPage();
                    to = dialog->maxPage();
                    dialog->reject();
                }
        });
        form.SetupButton()->click();
        form.hide();
        ASSERT_TRUE(seen);
        EXPECT_EQ(selection, c.offered);
        EXPECT_TRUE(pages);
        // Pages are subtitle numbers, which are indexes: the last of five subtitles is 4. The
        // dialog takes a from-page of 0 as "no range", so it starts at 1.
        EXPECT_EQ(from, 1);
        EXPECT_EQ(to, 4);
    }
}

TEST_F(PrintForm, MarginsComeFromTheSettingsAndGoBackOnOk)
{
    store.WriteInteger(QStringLiteral("PrintTopIndent"), 120);
    showOnce();
    // Missing ones were written with the defaults.
    EXPECT_EQ(store.ReadInt(QStringLiteral("PrintLeftIndent")), 300);
    EXPECT_EQ(store.ReadInt(QStringLiteral("PrintRightIndent")), 300);
    EXPECT_EQ(store.ReadInt(QStringLiteral("PrintBottomIndent")), 50);
    EXPECT_EQ(form.TopIndentEdit()->value(), 120);

    form.show();
    form.LeftIndentEdit()->setValue(410);
    // Ok prints through the print dialog; cancelling it prints nothing, the margins stay written.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QPrintDialog *>(w); dialog && dialog->isVisible())
                dialog->reject();
    });
    form.OkButton()->click();
    EXPECT_EQ(store.ReadInt(QStringLiteral("PrintLeftIndent")), 410);
    EXPECT_FALSE(form.isVisible());
}

TEST(PrintRange, DialogChoiceBecomesDocumentIndexes)
{
    struct Case
    {
        const char *what;
        int firstPrinted; // 1 behind a new document's zero subtitle, 0 in a file
        QPrinter::PrintRange range;
        int from, to;          // pages chosen
        int selFirst, selLast; // selection
        SubtitleRange expected;
    };
    const Case cases[]{
        {"all", 1, QPrinter::AllPages, 0, 0, 2, 4, {1, 9}},
        {"all of a file", 0, QPrinter::AllPages, 0, 0, 2, 4, {0, 9}},
        {"selection", 1, QPrinter::Selection, 0, 0, 2, 4, {2, 4}},
        {"selection from the zero subtitle", 1, QPrinter::Selection, 0, 0, 0, 4, {1, 4}},
        {"selection without one", 1, QPrinter::Selection, 0, 0, -1, -1, {1, 9}},
        // Behind the zero subtitle, pages are the subtitle numbers: pages 5-7 are subtitles 5-7.
        {"pages are subtitle numbers", 1, QPrinter::PageRange, 5, 7, -1, -1, {5, 7}},
        // A file's first subtitle is subtitle 0, page 1.
        {"pages of a file", 0, QPrinter::PageRange, 1, 3, -1, -1, {0, 2}},
        {"pages past the end", 1, QPrinter::PageRange, 9, 40, -1, -1, {9, 9}},
        {"pages of a file past the end", 0, QPrinter::PageRange, 9, 40, -1, -1, {8, 9}},
        {"no pages chosen", 1, QPrinter::PageRange, 0, 0, -1, -1, {1, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QPrinter printer;
        printer.setPrintRange(c.range);
        printer.setFromTo(c.from, c.to);
        EXPECT_EQ(RangeOf(printer, 10, c.firstPrinted, c.selFirst, c.selLast), c.expected);
    }
}

TEST_F(PrintForm, F1OpensThePrintingPage)
{
    const auto table =
        Mq::Platform::Help::HelpContexts::load(QStringLiteral(MQ_SOURCE_DIR "/data/help"));
    EXPECT_EQ(
        table.page(Mq::Platform::Help::HelpKeyFilter::contextFor(form.findChild<QWidget *>())),
        "print.html");
}

} // namespace
