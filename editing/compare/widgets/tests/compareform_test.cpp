// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/compare/widgets/compareform.h>

#include "comparefixture.h"

#include <platform/help/helpcontexts.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/prompts/prompts.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Mq::Editing::CompareWidgets;
using namespace Mq::Editing::CompareWidgets::Testing;
using Mq::Editing::Compare::dkModify;

namespace {

const QStringList Texts{QStringLiteral("Zero"), QStringLiteral("One|first"), QStringLiteral("Two"),
                        QStringLiteral("Three"), QStringLiteral("Four")};

// Each test gets a fresh temporary directory for its fixture files, a form whose reader is
// readFixture, and a single "Fixture" import entry with the extension "fix" for the open dialog's
// filter.
class CompareFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixture paths are built inside this directory, so every later step would fail if it
        // could not be created.
        ASSERT_TRUE(m_dir.isValid());
        m_form = std::make_unique<TCompareForm>(
            readFixture,
            [] {
                return QList<Mq::Editing::Compare::ImportFormat>{
                    {QStringLiteral("Fixture"), QStringLiteral("fix")}};
            },
            m_prompts);
        m_form->resize(900, 500);
    }

    // Writes texts as a fixture file in the test's directory and returns its path; a failed write
    // is recorded but the path is still returned.
    QString fixture(const QString &name, const QStringList &texts)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeFixture(path, texts));
        return path;
    }

    // Loads side 2, which starts the comparison, and waits for its end.
    bool compareWith(const QString &path)
    {
        // The spy must exist before LoadFile2, because loading side 2 starts the comparison and
        // finished() may already be emitted before LoadFile2 returns.
        QSignalSpy spy(m_form.get(), &TCompareForm::finished);
        if (!m_form->LoadFile2(path))
            return false;
        // Waits only when no finished() has arrived yet; the ten-second limit turns a comparison
        // that never ends into a failure.
        if (spy.isEmpty() && !spy.wait(10000))
            return false;
        // The last emission's argument is true for a completed comparison and false for a
        // cancelled one.
        return spy.constLast().constFirst().toBool();
    }

    QAction *action(const char *name) const
    {
        // Actions are found by their object names, which the tests treat as stable identifiers of
        // the menu commands.
        return m_form->findChild<QAction *>(QString::fromLatin1(name));
    }
    // Returns an empty string for a cell without an item, which a deletion row has in its side 2
    // columns.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = m_form->ResultGrid()->item(row, column);
        return item ? item->text() : QString();
    }
    // Unlike cell(), this dereferences the item, so it may only be called for cells that hold one.
    QColor background(int row, int column) const
    {
        return m_form->ResultGrid()->item(row, column)->background().color();
    }

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so m_form goes before m_prompts, which the form's
    // reference requires.
    Mq::Platform::Prompts::TestPrompts m_prompts;
    std::unique_ptr<TCompareForm> m_form;
};

} // namespace

TEST_F(CompareFormTest, NeverChangesTheEditorsDocumentOrMetadata)
{
    Mq::Core::TMemManager editor;
    fillDocument(editor, Texts);
    editor.GetMetaData().Title = QStringLiteral("Film");
    editor.GetMetaData().TranslatorName = QStringLiteral("Translator");
    editor.GetMetaData().FileName = QStringLiteral("/subs/film.pac");
    // The editor's metadata and records are copied here and compared again at the end.
    const Mq::Core::MetaData before = editor.GetMetaData();
    const Mq::Core::MQTexts records = editor.Texts();

    m_form->LoadCurrentDocument(editor, QFont(QStringLiteral("DejaVu Sans"), 11));
    EXPECT_EQ(m_form->Document1().GetMetaData(), before);
    EXPECT_EQ(m_form->ResultGrid()->font().family(), QStringLiteral("DejaVu Sans"));
    // "Open 1" reads another file into side 1; the reader empties its document first.
    ASSERT_TRUE(m_form->LoadFile1(fixture(QStringLiteral("other.fix"), {QStringLiteral("X")})));
    // The reader's Title reaching Document1 while the editor keeps "Film" shows that side 1 owns
    // separate metadata.
    EXPECT_EQ(m_form->Document1().GetMetaData().Title,
              QStringLiteral("read by the fixture reader"));
    m_form->LoadCurrentDocument(editor, QFont(QStringLiteral("DejaVu Sans"), 11));
    m_form->ClearComparison(true, true);

    EXPECT_EQ(editor.GetMetaData(), before);
    EXPECT_EQ(editor.Texts(), records);
}

TEST_F(CompareFormTest, ComparesAndFillsTheGrid)
{
    Mq::Core::TMemManager editor;
    fillDocument(editor, Texts);
    editor.GetMetaData().FileName = QStringLiteral("/subs/film.pac");
    m_form->LoadCurrentDocument(editor, m_form->font());
    EXPECT_EQ(m_form->ResultGrid()->rowCount(), 5);
    // Subtitle 1 starts at 10 s + 3 s = 13 s and ends 2 s later; its two '|'-separated rows appear
    // as separate lines under the cues.
    EXPECT_EQ(cell(1, 1), QStringLiteral("00:00:13:00  -  00:00:15:00\nOne\nfirst"));
    // With side 2 still empty, nothing can be compared.
    EXPECT_FALSE(action("mnuCompare")->isEnabled());

    // Subtitle 2 changed, 3 deleted; the last one is new (its cues follow its position).
    const QString path =
        fixture(QStringLiteral("two.fix"), {QStringLiteral("Zero"), QStringLiteral("One|first"),
                                            QStringLiteral("Two changed"), QStringLiteral("Four")});
    ASSERT_TRUE(compareWith(path));
    EXPECT_EQ(m_form->File1Label(), QStringLiteral(" File1: /subs/film.pac"));
    EXPECT_EQ(m_form->File2Label(), QStringLiteral(" File2: ") + path);

    const QTableWidget *grid = m_form->ResultGrid();
    ASSERT_EQ(grid->rowCount(), m_form->Diff().ChangeCount());
    // Zero and One match; Two and Four count as modifies, Four because its cue moved from 22 s to
    // 19 s; Three is deleted.
    EXPECT_EQ(m_form->StatusPanels(),
              (QStringList{QStringLiteral(" Matches: 2"), QStringLiteral(" Modifies: 2"),
                           QStringLiteral(" Adds: 0"), QStringLiteral(" Deletes: 1")}));
    EXPECT_EQ(cell(0, 0), QStringLiteral("0"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("00:00:10:00  -  00:00:12:00\nZero"));
    EXPECT_EQ(background(0, 1), QColor(Qt::white));
    // Column 0 holds the row number and is drawn with the palette's button colour rather than a
    // comparison colour.
    EXPECT_EQ(background(0, 0), m_form->palette().color(QPalette::Button));
    EXPECT_EQ(m_form->Diff().GetChange(2).Kind, dkModify);
    EXPECT_EQ(cell(2, 3), QStringLiteral("00:00:16:00  -  00:00:18:00\nTwo changed"));
    // The expected value is the background colour of a modified row.
    EXPECT_EQ(background(2, 1), QColor(0xAA, 0xFF, 0xAA));
    // A deletion shows only columns 0 and 1.
    int deleted = -1;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (m_form->Diff().GetChange(row).Kind == Mq::Editing::Compare::dkDelete)
            deleted = row;
    ASSERT_GE(deleted, 0);
    EXPECT_FALSE(cell(deleted, 1).isEmpty());
    EXPECT_TRUE(cell(deleted, 2).isEmpty() && cell(deleted, 3).isEmpty());
    EXPECT_EQ(background(deleted, 1), QColor(0xFF, 0xAA, 0xAA));

    // Without time codes the moved last subtitle is a match.
    action("mnuNoTimecodes")->trigger();
    QSignalSpy spy(m_form.get(), &TCompareForm::finished);
    ASSERT_TRUE(spy.wait(10000));
    // Once time codes are ignored, Four matches, giving 3 matches; cells then show only the text,
    // as in "Zero".
    EXPECT_EQ(m_form->StatusPanels().constFirst(), QStringLiteral(" Matches: 3"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Zero"));
}

TEST_F(CompareFormTest, NavigatesAndMarksRows)
{
    Mq::Core::TMemManager editor;
    fillDocument(editor, Texts);
    m_form->LoadCurrentDocument(editor, m_form->font());
    // Side 2 differs only in rows 2 and 4, so those are the only targets for navigation.
    ASSERT_TRUE(
        compareWith(fixture(QStringLiteral("n.fix"),
                            {QStringLiteral("Zero"), QStringLiteral("One|first"),
                             QStringLiteral("2"), QStringLiteral("Three"), QStringLiteral("4")})));
    QTableWidget *grid = m_form->ResultGrid();
    // From no selection, Next stops at the first differing row, 2, then at 4; Previous goes back
    // to 2.
    action("NextChanges1")->trigger();
    EXPECT_EQ(grid->currentRow(), 2);
    action("NextChanges1")->trigger();
    EXPECT_EQ(grid->currentRow(), 4);
    action("PreviousChanges1")->trigger();
    EXPECT_EQ(grid->currentRow(), 2);

    action("Setcolortogreen1")->trigger();
    // A green mark colours all four columns of the row, the row number included.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(background(2, column), QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(action("Setcolortogreen1")->shortcut(), QKeySequence(Qt::Key_1));

    // A click on the selected row cycles its mark: green to yellow.
    m_form->show();
    const QRect r = grid->visualRect(grid->model()->index(2, 1));
    // The form is shown first because a mouse click needs a visible viewport with real cell
    // geometry.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(m_form->Diff().GetChange(2).MarkColor, 0xFFFF00u);
    action("ClearAllYellowColors")->trigger();
    // Clearing all yellow marks brings back the row's modify colour underneath.
    EXPECT_EQ(m_form->Diff().GetChange(2).MarkColor, 0u);
    EXPECT_EQ(background(2, 1), QColor(0xAA, 0xFF, 0xAA));
}

TEST_F(CompareFormTest, EscCancelsALongCompareAndOnlyCancelIsEnabledMeanwhile)
{
    QStringList one, two;
    // 8000 lines that differ on every row keep the alignment running long enough for Escape to
    // arrive before it ends.
    for (int i = 0; i < 8000; ++i) {
        one << QStringLiteral("left %1").arg(i);
        two << QStringLiteral("right %1").arg(i);
    }
    ASSERT_TRUE(m_form->LoadFile1(fixture(QStringLiteral("l.fix"), one)));
    QSignalSpy spy(m_form.get(), &TCompareForm::finished);
    m_form->show();
    // The window must be active so the Escape key click reaches its shortcut.
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    ASSERT_TRUE(m_form->LoadFile2(fixture(QStringLiteral("r.fix"), two)));
    ASSERT_TRUE(m_form->IsComparing());
    // While the worker runs, every window action except mnuCancel must be disabled.
    for (QAction *a : m_form->actions())
        EXPECT_EQ(a->isEnabled(), a->objectName() == QStringLiteral("mnuCancel"))
            << a->objectName().toStdString();
    EXPECT_FALSE(m_form->ResultGrid()->isEnabled());

    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(spy.constLast().constFirst().toBool());
    // A cancelled comparison leaves neither rows nor changes behind and reports false through
    // finished().
    EXPECT_EQ(m_form->ResultGrid()->rowCount(), 0);
    EXPECT_EQ(m_form->Diff().ChangeCount(), 0);
    EXPECT_TRUE(action("mnuCompare")->isEnabled());
    EXPECT_FALSE(action("mnuCancel")->isEnabled());
}

TEST_F(CompareFormTest, AFileThatCannotBeReadIsReportedAndLeavesItsSideEmpty)
{
    // A file that does not exist fails quietly, with no prompt.
    EXPECT_FALSE(m_form->LoadFile2(m_dir.filePath(QStringLiteral("missing.fix"))));
    EXPECT_TRUE(m_prompts.asked().isEmpty());
    // A file the reader rejects produces exactly one prompt, carrying the reader's reason.
    EXPECT_FALSE(m_form->LoadFile2(fixture(QStringLiteral("bad.fix"), {QStringLiteral("BROKEN")})));
    ASSERT_EQ(m_prompts.asked().size(), 1);
    EXPECT_TRUE(m_prompts.asked().constFirst().text.contains(
        QStringLiteral("The file is not a fixture file.")));
    EXPECT_EQ(m_form->Document2().Count(), 0);
    EXPECT_FALSE(action("mnuCompare")->isEnabled());
}

TEST_F(CompareFormTest, ReportIsWellFormedHtmlAndShowsNamesAndTextsLiterally)
{
    Mq::Core::TMemManager editor;
    fillDocument(editor, {QStringLiteral("Tom & Jerry"), QStringLiteral("a <b>bold</b> \"word\""),
                          QStringLiteral("&lt; stays text")});
    // The file name contains markup and an entity, so the report must escape it, not render it.
    const QString injected =
        m_dir.filePath(QStringLiteral("<img src=x onerror=\"alert(1)\">&amp;.fix"));
    ASSERT_TRUE(writeFixture(injected, {QStringLiteral("Tom & Jerry"),
                                        QStringLiteral("a <i>bold</i> \"word\""),
                                        QStringLiteral("&gt; stays text")}));
    m_form->LoadCurrentDocument(editor, m_form->font());
    ASSERT_TRUE(compareWith(injected));
    EXPECT_EQ(m_form->File2Label(), QStringLiteral(" File2: ") + injected);

    const QString report = m_dir.filePath(QStringLiteral("Report.htm"));
    ASSERT_TRUE(m_form->GenerateReport(report, false));
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The first three bytes are checked and then skipped before the rest is decoded as UTF-8.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString html = QString::fromUtf8(bytes.mid(3));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("&lt;img src=x onerror=&quot;alert(1)&quot;&gt;&amp;amp;.fix")));
    EXPECT_TRUE(html.contains(QStringLiteral("Tom &amp; Jerry")));
    // The differing "lt" is wrapped in an inline-difference span, while the ampersand before it is
    // still escaped.
    EXPECT_TRUE(html.contains(QStringLiteral("&amp;<span class=\"sc2\">lt</span>; stays text")));

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint is missing: run scripts/bootstrap.sh";
    // Both the full report and the differences-only report must pass xmllint's HTML check with no
    // output on either stream.
    for (bool differences : {false, true}) {
        ASSERT_TRUE(m_form->GenerateReport(report, differences));
        QProcess lint;
        lint.start(xmllint, {QStringLiteral("--html"), QStringLiteral("--noout"), report});
        ASSERT_TRUE(lint.waitForFinished(10000));
        EXPECT_EQ(lint.exitCode(), 0);
        EXPECT_EQ(lint.readAllStandardError().toStdString(), std::string());
        EXPECT_EQ(lint.readAllStandardOutput(), QByteArray());
    }

    // No comparison: the template with zero counters.
    TCompareForm fresh(readFixture, {}, m_prompts);
    ASSERT_TRUE(fresh.GenerateReport(report, false));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray empty = f.readAll();
    EXPECT_EQ(empty.count("<td>0</td>"), 5);
    EXPECT_FALSE(empty.contains("<div class=\"l"));
}

TEST_F(CompareFormTest, F1OpensTheCompareFilesPage)
{
    // The help table is read from the source tree's data/help directory.
    const auto table =
        Mq::Platform::Help::HelpContexts::load(QStringLiteral(MQ_SOURCE_DIR "/data/help"));
    // The context found for a child widget of the form must resolve to the compare page.
    EXPECT_EQ(
        table.page(Mq::Platform::Help::HelpKeyFilter::contextFor(m_form->findChild<QWidget *>())),
        "compare.html");
}
