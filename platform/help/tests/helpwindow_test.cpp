// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/help/helpindex.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/help/helptopics.h>
#include <platform/help/helpwindow.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <QScreen>
#include <QStyle>

#include <tests/support/freshprocess.h>

#include <gtest/gtest.h>

using namespace Mq::Platform::Help;

namespace {

// The help pages of the source tree itself, so these tests check the shipped pages and their
// contexts.txt rather than fixtures.
const QString HelpFolder = QStringLiteral(MQ_SOURCE_DIR "/data/help");

class Help : public ::testing::Test
{
protected:
    // Qt allows only one QApplication per process, hence the qApp guard. argc and argv are static
    // because QApplication needs them valid for its whole life.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "helpwindow_test";
        static char *argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv); // lives until the process ends
    }
};

// Only the file name of the browser's source, so the fragment and the folder drop out of
// comparisons.
QString shownFile(const HelpWindow &window)
{
    return QFileInfo(window.currentPage().toLocalFile()).fileName();
}

// The files the links of the page shown point to, in order.
QStringList shownLinks(const HelpWindow &window)
{
    QStringList out;
    // Every fragment of every text block is visited; plain text has an empty anchorHref and is
    // skipped.
    for (QTextBlock b = window.browser()->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            const QString file = QFileInfo(QUrl(href).toLocalFile()).fileName();
            // One link may span several fragments.
            if (!href.isEmpty() && (out.isEmpty() || out.last() != file))
                out.append(file);
        }
    return out;
}

QString readPage(const QString &name)
{
    QFile file(HelpFolder + QLatin1Char('/') + name);
    // An empty string when the page cannot be opened, so a following contains() check simply
    // fails.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList pageFiles()
{
    // Names only, of plain files directly in the folder ending in .html, the same set the index is
    // expected to list.
    return QDir(HelpFolder).entryList({QStringLiteral("*.html")}, QDir::Files);
}

} // namespace

TEST_F(Help, EveryContextOfTheTableOpensAnExistingPage)
{
    const HelpContexts table = HelpContexts::load(HelpFolder);
    // Every topic a window can carry is in the table, and the table holds nothing else.
    QList<int> topics(std::begin(AllTopics), std::end(AllTopics));
    // The table's contexts must come back in ascending order to equal this sorted copy.
    std::sort(topics.begin(), topics.end());
    EXPECT_EQ(table.contexts(), topics);
    HelpWindow window(HelpFolder);
    for (int context : table.contexts()) {
        ASSERT_FALSE(table.page(context).isEmpty()) << context;
        // Command 15 returns true only when the table maps the context to a page.
        EXPECT_TRUE(window.execute(15, context)) << context;
        EXPECT_TRUE(QFileInfo::exists(window.currentPage().toLocalFile())) << context;
        EXPECT_FALSE(window.browser()->toPlainText().isEmpty()) << context;
        // The text after the first '#', empty when the entry has none; the page must then hold an
        // element with that id.
        const QString fragment = table.page(context).section(QLatin1Char('#'), 1);
        if (!fragment.isEmpty())
            EXPECT_TRUE(readPage(window.currentPage().fileName())
                            .contains(QStringLiteral("id=\"%1\"").arg(fragment)))
                << context;
    }
}

TEST_F(Help, OpensTheTopicOfAContextAndFallsBackToTheContents)
{
    HelpWindow window(HelpFolder);
    // Context 100 maps to editor.html. Then 424242 is unknown, returns false and falls back to the
    // contents. Command 2 shows the index, whose heading is "Index". Command 0 with data 400 acts
    // as a context request. Command 18 hides the window.
    EXPECT_TRUE(window.execute(15, 100));
    EXPECT_EQ(shownFile(window), "editor.html");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.execute(15, 424242));
    EXPECT_EQ(shownFile(window), "index.html");
    EXPECT_TRUE(window.execute(2, 0));
    EXPECT_TRUE(window.browser()->toPlainText().startsWith("Index"));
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
    // The handler only records contexts, so the test sees exactly which F1 presses reached it.
    HelpKeyFilter filter([&](int context) { asked.push_back(context); });
    qApp->installEventFilter(&filter);
    QDialog dialog;
    // The context sits on the dialog, not on the edit, so it must be found by the walk up the
    // parents.
    dialog.setProperty("helpContext", 700);
    auto *edit = new QLineEdit(&dialog);
    // No parent, so nothing owns it; it is deleted by hand at the end.
    auto *plain = new QLineEdit; // no context anywhere above it
    dialog.show();
    edit->setFocus();
    // QApplication::focusWidget reports focus only in the active window, so the dialog must be
    // made active for the filter to see the edit.
    QApplication::setActiveWindow(&dialog);

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers at once through the application's event filters, so asked is filled
    // before the next line.
    QApplication::sendEvent(edit, &f1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // A non-F1 key must pass the filter untouched: the edit receives "a" and asked stays at one
    // entry.
    QApplication::sendEvent(edit, &other);
    EXPECT_EQ(asked, std::vector<int>{700});
    EXPECT_EQ(edit->text(), "a");
    EXPECT_EQ(HelpKeyFilter::contextFor(plain), 0);
    EXPECT_EQ(HelpKeyFilter::contextFor(edit), 700);
    // Removed so later tests' key presses no longer reach this filter.
    qApp->removeEventFilter(&filter);
    delete plain;
}

TEST_F(Help, IndexSearchFindsEachPageByItsWords)
{
    HelpWindow window(HelpFolder);
    // textEdited is emitted by hand because setText does not emit it, and showFound is connected
    // only to textEdited.
    window.execute(2, 0); // Help > Index search
    // The best page for words that are only, or mostly, on that page; several words must all occur.
    const std::pair<const char *, const char *> cases[] = {
        {"keypad", "cues.html"},
        {"reaction time", "livetiming.html"},
        {"drop-frame", "adjusttimecode.html"},
        {"HOTKEYS", "hotkeys.html"},
        {"Rigwarden", "timecodereader.html"},
        {"backup", "recovery.html"},
        {"crash", "recovery.html"},
        {"dictionary", "spelling.html"},
        {"ignore case", "compare.html"},
        {"PhilipsDVD", "export.html"},
        {"Goto", "goto.html"},
        {"plug-ins", "plugins.html"},
        {"reading speed", "preview.html"},
        {"Lock mouse", "displaymode.html"},
    };
    for (const auto &[words, page] : cases) {
        window.searchField()->setText(QString::fromUtf8(words));
        emit window.searchField()->textEdited(window.searchField()->text());
        // The links of the index page in order, so the first is the best-ranked page.
        const QStringList found = shownLinks(window);
        ASSERT_FALSE(found.isEmpty()) << words;
        EXPECT_EQ(found.first(), page) << words;
        // Enter opens the best page.
        emit window.searchField()->returnPressed();
        EXPECT_EQ(shownFile(window), page) << words;
    }
    // Every query word must occur, and no page holds the nonsense word, so nothing is listed and
    // the no-page message shows.
    window.search(QStringLiteral("keypad zzzqqq"));
    EXPECT_TRUE(shownLinks(window).isEmpty());
    EXPECT_TRUE(window.browser()->toPlainText().contains("No page holds"));
}

TEST_F(Help, TheIndexWithoutWordsListsEveryPage)
{
    HelpWindow window(HelpFolder);
    // With an empty search field showFound appends every indexed page, so the list must match
    // every .html file on disk.
    window.showIndex();
    QStringList listed = shownLinks(window);
    QStringList all = pageFiles();
    listed.sort();
    all.sort();
    EXPECT_EQ(listed, all);
}

TEST_F(Help, IndexReadsTheTextNotTheMarkupAndRanksTitlesFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char *name, const char *html) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    };
    // The page's title holds "Timing cues", its body "Cues & keys", with the markup spelling
    // class, href, amp and secret. In the other page, the title is "Keys" and the body holds
    // "cues" three times plus "subtitles", a no-break space and UTF-8 "café".
    write("a.html", "<html><head><title>Timing cues</title></head><body><p class=\"hidden\">"
                    "Cues &amp; <a href=\"secret.html\">keys</a>.</p></body></html>");
    write("b.html", "<html><head><title>Keys</title></head><body><p>Cue cues cues cues "
                    "subtitles&nbsp;caf\xc3\xa9.</p></body></html>");
    write("notes.txt", "cues");
    const HelpIndex index = HelpIndex::build(dir.path());
    // The files found for query, best first, as one string so a failure shows them.
    const auto files = [&](const char *query) {
        QStringList out;
        for (const HelpIndex::Page *p : index.find(QString::fromUtf8(query)))
            out.append(p->file);
        return out.join(QLatin1Char(' ')).toStdString();
    };
    // notes.txt is not an .html page, so only the two pages are indexed.
    EXPECT_EQ(index.pages().size(), 2);
    EXPECT_EQ(files("timing"), "a.html");      // a title word
    // a.html holds "cues" in its title, b.html only in its text, three times; the title weighs
    // more, so a.html comes first.
    EXPECT_EQ(files("cues"), "a.html b.html"); // the title outranks frequency
    // Here the title word is on b.html and a.html has "keys" once in its text, so the order flips.
    EXPECT_EQ(files("keys"), "b.html a.html");
    EXPECT_EQ(files("subtitl"), "b.html"); // the start of a word
    // The upper-case query lower-cases to match "café", which the no-break space kept apart from
    // "subtitles".
    EXPECT_EQ(files("CAFÉ"), "b.html");
    // a.html lacks "subtitles", so only b.html holds all three words.
    EXPECT_EQ(files("cues keys subtitles"), "b.html"); // every word must occur
    // Tag names, attribute names and values, entity names and the link target are markup, not
    // text, so none of them finds a page.
    for (const char *markup : {"hidden", "secret", "href", "amp", "nbsp", "class", "title"})
        EXPECT_EQ(files(markup), "") << markup;
    EXPECT_EQ(files(""), "");
}

TEST_F(Help, EveryPageIsInTheContentsAndEveryLinkResolves)
{
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    static const QRegularExpression anchor(QStringLiteral("(?:id|name)=\"([^\"]*)\""));
    const QStringList pages = pageFiles();
    ASSERT_GT(pages.size(), 20);
    QStringList fromContents;
    for (const QString &page : pages) {
        const QString html = readPage(page);
        bool backToContents = false;
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString fragment = target.section(QLatin1Char('#'), 1);
            // Links must be bare file names of the help folder; a subfolder path or an external
            // URL fails here, stopping the test.
            ASSERT_TRUE(pages.contains(file))
                << page.toStdString() << " -> " << target.toStdString();
            if (!fragment.isEmpty()) {
                bool found = false;
                // The fragment must match an id or name attribute in the target page.
                for (auto a = anchor.globalMatch(readPage(file)); a.hasNext();)
                    found = found || a.next().captured(1) == fragment;
                EXPECT_TRUE(found) << page.toStdString() << " -> " << target.toStdString();
            }
            if (page == QLatin1String("index.html"))
                fromContents.append(file);
            backToContents = backToContents || file == QLatin1String("index.html");
        }
        // Each page, the contents aside, must link back to index.html.
        EXPECT_TRUE(backToContents || page == QLatin1String("index.html")) << page.toStdString();
    }
    for (const QString &page : pages)
        EXPECT_TRUE(page == QLatin1String("index.html") || fromContents.contains(page))
            << page.toStdString() << " is not in the contents";
}

TEST_F(Help, F1InAModalDialogShowsTheHelpAboveItAndUsable)
{
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    // QPointer because the window deletes itself on close and may vanish.
    QPointer<HelpWindow> help = HelpWindow::showShared(HelpFolder, 700);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(shownFile(*help), "preferences.html");
    // Qt blocks every window but the modal dialog's own: the help must be one of them.
    EXPECT_EQ(help->parentWidget(), &dialog);
    dialog.hide();

    // Without a modal dialog the help is a top-level window again.
    QPointer<HelpWindow> again = HelpWindow::showShared(HelpFolder, 100);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->parentWidget(), nullptr);
    EXPECT_EQ(shownFile(*again), "editor.html");
    // Closing deletes the shared window, so the static pointer in showShared clears and the next
    // call builds a new window.
    again->close();
}

// On a screen lower than the help window's usual size, F1 opens the help inside the screen's free
// area, its title bar too; so again after it was moved partly below the bottom. Run afresh on a
// 640 x 400 screen.
TEST_F(Help, TheHelpWindowFitsTheScreen)
{
    QTemporaryDir dir;
    const QString config = QDir(dir.path()).filePath(QStringLiteral("screen.json"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The offscreen platform plugin reads this file as its screen layout: one 640 x 400 screen
        // at the origin.
        file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 640,
                       "height": 400, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The platform is chosen when a QApplication starts, and this process already has one, so the
    // setting takes effect in the fresh process only.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    Mq::Testing::ExpectNothingWrongInAFreshProcess([]() -> QString {
        // An empty string when the frame, with title-bar room added as fitToScreen adds it, lies
        // inside the available area; else a description of where it runs off.
        const auto outside = [](const HelpWindow &help) -> QString {
            const QRect area = help.screen()->availableGeometry();
            // Room for a title bar, where the platform does not say how high it is.
            const int title = help.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &help);
            QRect frame = help.frameGeometry();
            frame.setTop(std::min(frame.top(), help.geometry().top() - title));
            // Guards against the fresh process not having picked up the screen file.
            if (area.height() != 400)
                return QStringLiteral("not on the small screen");
            if (!area.contains(frame))
                return QStringLiteral("(%1, %2) %3 x %4 runs off the screen")
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height());
            return {};
        };
        // The window starts at 720 x 560, larger than the screen, so the first showing must shrink
        // and centre it.
        QPointer<HelpWindow> help = HelpWindow::showShared(HelpFolder, 100);
        if (const QString problem = outside(*help); !problem.isEmpty())
            return QStringLiteral("first showing: ") + problem;
        // With a 400-pixel screen, a window at y 300 runs well below the bottom. The next
        // showShared must pull it back up, keeping its moved position as far as the screen allows.
        help->move(40, 300);
        help = HelpWindow::showShared(HelpFolder, 100);
        if (const QString problem = outside(*help); !problem.isEmpty())
            return QStringLiteral("after a move: ") + problem;
        return {};
    });
    // Restores the variable for the rest of this process.
    qputenv("QT_QPA_PLATFORM", platform);
}

// Every page can be found by the index: each holds a word no other page holds (nor begins), and
// that word typed in the viewer's search field finds that page alone, and Enter opens it. A page
// the index leaves out, or two pages that say the same, fail here by name.
TEST_F(Help, EveryPageIsFoundByAWordOfItsOwnThroughTheSearchField)
{
    // Only the body text counts, so words in the head and the title alone never count as a page's
    // own.
    static const QRegularExpression body(QStringLiteral("<body>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QHash<QString, QSet<QString>> wordsOf;
    for (const QString &page : pageFiles()) {
        QTextDocument text;
        // QTextDocument turns the markup into plain text, which HelpIndex::words then splits.
        text.setHtml(body.match(readPage(page)).captured(1));
        const QStringList words = HelpIndex::words(text.toPlainText());
        wordsOf.insert(page, QSet<QString>(words.begin(), words.end()));
    }
    ASSERT_GT(wordsOf.size(), 20);
    HelpWindow window(HelpFolder);
    window.execute(2, 0); // Help > Index search
    for (auto page = wordsOf.cbegin(); page != wordsOf.cend(); ++page) {
        QString own;
        for (const QString &word : page.value()) {
            bool elsewhere = false;
            // A word is not a page's own if any word of another page begins with it, because the
            // search matches prefixes: "cue" on one page is taken by "cues" on another.
            for (auto other = wordsOf.cbegin(); other != wordsOf.cend() && !elsewhere; ++other)
                if (other.key() != page.key())
                    for (const QString &w : other.value())
                        if (w.startsWith(word)) {
                            elsewhere = true;
                            break;
                        }
            // The longest such word, the first in order among equals, so a failure repeats.
            if (!elsewhere &&
                (word.size() > own.size() || (word.size() == own.size() && word < own)))
                own = word;
        }
        ASSERT_FALSE(own.isEmpty()) << page.key().toStdString() << " has no word of its own";
        window.searchField()->setText(own);
        emit window.searchField()->textEdited(own);
        // The word must list this page alone, not merely first.
        EXPECT_EQ(shownLinks(window), QStringList{page.key()})
            << own.toStdString() << " should find " << page.key().toStdString();
        emit window.searchField()->returnPressed();
        EXPECT_EQ(shownFile(window), page.key()) << own.toStdString();
    }
}

// The house style: a page names itself the same in its title and its heading, and ends with its
// "See also" links (the contents itself excepted).
TEST_F(Help, EveryPageHasItsTitleAsHeadingAndSeeAlsoLinks)
{
    // Non-greedy, so the first title and the first h1 are taken; the heading must equal the title
    // exactly, markup included.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"));
    static const QRegularExpression heading(QStringLiteral("<h1>(.*?)</h1>"));
    for (const QString &page : pageFiles()) {
        const QString html = readPage(page);
        const QString named = title.match(html).captured(1);
        EXPECT_FALSE(named.isEmpty()) << page.toStdString();
        EXPECT_EQ(heading.match(html).captured(1), named) << page.toStdString();
        // The contents page is the one page exempt from the "See also" line.
        if (page != QLatin1String("index.html"))
            EXPECT_TRUE(html.contains(QStringLiteral("<p>See also: <a href=")))
                << page.toStdString();
    }
}
