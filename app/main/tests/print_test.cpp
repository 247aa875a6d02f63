// SPDX-License-Identifier: GPL-3.0-or-later
// File > Print and File > Print preview of the running editor: the print window and the print
// dialog answered as a subtitler would, printing to a PDF file whose text (pdftotext) is the
// script and whose pages (pdftoppm) hold it; the preview shows as many pages; the margins are
// kept for the next run.
#include "editorrun.h"

#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/session.h>
#include <app/overview/widgets/overviewlist.h>
#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <formats/print/widgets/printform.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using Mq::Formats::Print::Widgets::TPrintForm;

namespace {

constexpr int Count = 40;

// Runs answer once on the first visible top-level window named name (object or class), from the
// event loop of whatever waits for it; the window may open further windows from there.
void whenShown(const char *name, std::function<void(QWidget &)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name = QString::fromLatin1(name), answer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() ||
                (w->objectName() != name && !w->inherits(name.toLatin1().constData())))
                continue;
            timer->stop();
            timer->deleteLater();
            answer(*w);
            return;
        }
    });
    timer->start();
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

class Printing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto doc = std::make_unique<Mq::Core::TMemManager>();
        doc->Clear();
        for (int i = 0; i < Count; ++i) {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.Lines[11] = QStringLiteral("Subtitle %1 bottom").arg(i);
            t.Alignment[11] = uint8_t(1 + i % 3);
            if (i % 2) {
                t.Lines[10] = QStringLiteral("row above %1").arg(i);
                t.Alignment[10] = 1;
            }
            t.InCue = 2000 * i + 1000;
            t.OutCue = 2000 * i + 2000;
            doc->Add(t);
        }
        editor.app->document().replace(std::move(doc));
        editor.window().Session().FileName = editor.work.filePath(QStringLiteral("film.pac"));
        editor.window().ShowFirstDocument();
    }

    // File > Print with cues and numbers, a left margin of 500, printed to the PDF file pdf.
    // chooseInDialog: what the subtitler does in the print dialog before Print.
    void printToPdf(const QString &pdf, std::function<void(QPrintDialog &)> chooseInDialog = {})
    {
        bool dialogSeen = false;
        whenShown("TPrintForm", [&](QWidget &w) {
            auto &form = static_cast<TPrintForm &>(w);
            form.IncludeTimecodes()->setChecked(true);
            form.IncludeNr()->setChecked(true);
            form.LeftIndentEdit()->setValue(500);
            printerFont = form.PrinterFont();
            // What choosing "Print to file (PDF)" in the print dialog does.
            form.Printer().setOutputFormat(QPrinter::PdfFormat);
            form.Printer().setOutputFileName(pdf);
            whenShown("QPrintDialog", [&](QWidget &dialog) {
                dialogSeen = true;
                if (chooseInDialog)
                    chooseInDialog(static_cast<QPrintDialog &>(dialog));
                static_cast<QPrintDialog &>(dialog).accept();
            });
            form.OkButton()->click();
        });
        editor.trigger("FilePrint");
        EXPECT_TRUE(dialogSeen);
    }

    Mq::App::Testing::EditorRun editor;
    QFont printerFont;
};

TEST_F(Printing, FilePrintWritesTheScriptToPdf)
{
    const QString pdf = editor.work.filePath(QStringLiteral("film.pdf"));
    printToPdf(pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(editor.prompts.asked().isEmpty());

    // The editor's font at 16 points.
    EXPECT_EQ(printerFont.family(),
              editor.window().StageArea().editor()->widget()->font().family());
    EXPECT_EQ(printerFont.pointSize(), 16);

    // Every subtitle in order, as printed rows: its number, first row and in cue on one line,
    // its out cue (and second row) on the next.
    QStringList lines =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .replace(QLatin1Char('\f'), QLatin1Char('\n')) // a page break
            .split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    qsizetype previous = -1;
    for (int i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        // (indexOf matches whole lines)
        const QRegularExpression numbered(QStringLiteral("%1\\s.*").arg(i));
        const qsizetype at = lines.indexOf(numbered, previous + 1);
        ASSERT_GT(at, previous) << lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_LT(at + 1, lines.size());
        const QString bottom = QStringLiteral("Subtitle %1 bottom").arg(i);
        EXPECT_TRUE(lines[at].contains(i % 2 ? QStringLiteral("row above %1").arg(i) : bottom))
            << lines[at].toStdString();
        EXPECT_TRUE(lines[at].endsWith(Mq::Core::MilisecToString(2000 * i + 1000)));
        EXPECT_TRUE(lines[at + 1].endsWith(Mq::Core::MilisecToString(2000 * i + 2000)))
            << lines[at + 1].toStdString();
        if (i % 2) {
            EXPECT_TRUE(lines[at + 1].contains(bottom)) << lines[at + 1].toStdString();
        }
        previous = at;
    }

    // Several pages, each holding dark text on white.
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const int pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    EXPECT_GE(pages, 2) << info.toStdString();
    const QString prefix = editor.work.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    QImage page;
    for (const QString &name : {QStringLiteral("-1.png"), QStringLiteral("-01.png")})
        if (page.load(prefix + name))
            break;
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
    EXPECT_LT(dark, page.width() * page.height() / 4);
}

// What the subtitler has typed into the subtitle shown, not yet stored by moving on, is printed.
TEST_F(Printing, FilePrintPrintsWhatWasJustTyped)
{
    editor.type(QStringLiteral("Quokka "));
    const QString pdf = editor.work.filePath(QStringLiteral("typed.pdf"));
    printToPdf(pdf);
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Quokka"))) << text.left(400).toStdString();
}

// The job title is the document's file name: the print dialog builds its default PDF file name
// from it, and a whole path there names a file that cannot be written.
TEST_F(Printing, TheJobTitleIsTheFileNameWithoutItsFolder)
{
    QString title;
    whenShown("TPrintForm", [&](QWidget &w) {
        title = static_cast<TPrintForm &>(w).Printer().docName();
        static_cast<TPrintForm &>(w).reject();
    });
    editor.trigger("FilePrint");
    EXPECT_EQ(title, QStringLiteral("film.pac"));
}

// The preview shows the pages the printout has, with the margins the last print kept.
TEST_F(Printing, PrintPreviewShowsThePrintedPages)
{
    const QString pdf = editor.work.filePath(QStringLiteral("film.pdf"));
    printToPdf(pdf);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const int pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    ASSERT_GE(pages, 2) << info.toStdString();

    int previewPages = -1, leftMargin = -1;
    whenShown("QPrintPreviewDialog", [&](QWidget &dialog) {
        if (auto *preview = dialog.findChild<QPrintPreviewWidget *>())
            previewPages = preview->pageCount();
        if (auto *form = editor.window().findChild<QWidget *>(QStringLiteral("TPrintForm")))
            leftMargin = static_cast<TPrintForm *>(form)->LeftIndentEdit()->value();
        static_cast<QDialog &>(dialog).reject();
    });
    editor.trigger("FilePrintPreview");
    EXPECT_EQ(previewPages, pages);
    EXPECT_EQ(leftMargin, 500);
}

// A row far wider than the page, with a colour and italics, and a word longer than the text
// column are printed whole inside the column: every word between the left margin and the cue
// column, none cut at the paper's edge.
TEST_F(Printing, RowsWiderThanThePageWrapInsideTheTextColumn)
{
    QStringList words;
    for (int k = 0; k < 60; ++k)
        words << QStringLiteral("wide%1").arg(k);
    const QString longWord = QStringLiteral("long") + QString(300, QLatin1Char('o'));
    Mq::Core::MQText t = Mq::Core::InitMQText();
    t.Lines[10] = words.mid(0, 30).join(QLatin1Char(' ')) + QStringLiteral(" ") +
                  Mq::Core::TagMarker(0) + QStringLiteral("<") +
                  words.mid(30).join(QLatin1Char(' ')) + QStringLiteral(">");
    t.Lines[11] = longWord;
    t.Alignment[10] = Mq::Core::subCenter;
    t.Alignment[11] = Mq::Core::subRight;
    t.Tags << QStringLiteral("font color=\"#0000FF\"");
    t.InCue = 5000;
    t.OutCue = 6000;
    editor.document().Put(5, t);

    const QString pdf = editor.work.filePath(QStringLiteral("wide.pdf"));
    int dpi = 0, right = 0;
    whenShown("TPrintForm", [&](QWidget &w) {
        dpi = static_cast<TPrintForm &>(w).Printer().resolution();
        right = static_cast<TPrintForm &>(w).RightIndentEdit()->value();
    });
    printToPdf(pdf);
    ASSERT_GT(dpi, 0);

    // Word boxes in points: <page width=".." ...> and <word xMin=".." xMax="..">text</word>.
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const double pageWidth = QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\""))
                                 .match(boxes)
                                 .captured(1)
                                 .toDouble();
    ASSERT_GT(pageWidth, 0) << boxes.toStdString();
    const double leftLimit = 500.0 * 72 / dpi, rightLimit = pageWidth - right * 72.0 / dpi;
    const double cueLeft = [&] {
        const QRegularExpression cue(
            QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>%1<").arg(Mq::Core::MilisecToString(5000)));
        return cue.match(boxes).captured(1).toDouble();
    }();
    ASSERT_GT(cueLeft, 0) << boxes.toStdString();
    QString printed;
    QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)<"));
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        const QString text = m.captured(3);
        if (!text.startsWith(QStringLiteral("wide")) && !text.startsWith(QStringLiteral("lo")) &&
            !text.startsWith(QStringLiteral("ooo")))
            continue; // the other subtitles, the cues and the numbers
        SCOPED_TRACE(text.toStdString());
        EXPECT_GE(m.captured(1).toDouble(), leftLimit - 0.5);
        EXPECT_LE(m.captured(2).toDouble(), rightLimit + 0.5);
        // A gap of at least a blank of the 16-point font before the cue column: the wrapped
        // pieces and the right-justified word never run into the cue.
        EXPECT_LE(m.captured(2).toDouble(), cueLeft - 3.0);
        printed += text;
    }
    EXPECT_EQ(printed.toStdString(), (words.join(QString()) + longWord).toStdString());
}

// Rows selected in the overview list: the print dialog offers the selection, and choosing it
// prints those subtitles only.
TEST_F(Printing, SelectionChosenInThePrintDialogPrintsTheSelectedSubtitles)
{
    auto *list = editor.window().findChild<Mq::App::Overview::OverviewList *>();
    ASSERT_NE(list, nullptr);
    list->selectionModel()->select(
        QItemSelection(list->model().index(2, 0), list->model().index(4, 0)),
        QItemSelectionModel::ClearAndSelect);
    const int first = editor.document().FirstSelected(), last = editor.document().LastSelected();
    ASSERT_EQ(last - first, 2);

    const QString pdf = editor.work.filePath(QStringLiteral("selection.pdf"));
    bool offered = false;
    printToPdf(pdf, [&](QPrintDialog &dialog) {
        offered = dialog.testOption(QAbstractPrintDialog::PrintSelection);
        if (auto *selection = dialog.findChild<QRadioButton *>(QStringLiteral("printSelection")))
            selection->setChecked(true);
    });
    EXPECT_TRUE(offered);
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(text.contains(QStringLiteral("Subtitle %1 bottom").arg(i)),
                  i >= first && i <= last)
            << i;
}

// The page range of the print dialog counts the subtitles from the first one: a file's first
// subtitle is subtitle 0 and can start a range; a new document's zero subtitle is never printed.
TEST_F(Printing, APageRangeStartsAtTheFirstSubtitle)
{
    const struct
    {
        const char *document;
        bool zeroSubtitle; // a new document's, before the file's subtitles
        int from, to;
        int first, last; // the subtitles printed, as "Subtitle n bottom"
    } cases[] = {
        {"a file", false, 1, 3, 0, 2},
        {"a file, further on", false, 5, 6, 4, 5},
        {"a new document", true, 1, 2, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        if (c.zeroSubtitle) {
            auto doc = std::make_unique<Mq::Core::TMemManager>();
            for (int i = 0; i < Count; ++i) {
                Mq::Core::MQText t = Mq::Core::InitMQText();
                t.Lines[11] = QStringLiteral("Subtitle %1 bottom").arg(i);
                t.InCue = 2000 * i + 1000;
                t.OutCue = 2000 * i + 2000;
                doc->Add(t);
            }
            editor.app->document().replace(std::move(doc));
            editor.window().ShowFirstDocument();
        }
        const QString pdf = editor.work.filePath(QStringLiteral("range.pdf"));
        QFile::remove(pdf);
        printToPdf(pdf, [&](QPrintDialog &dialog) {
            auto *range = dialog.findChild<QRadioButton *>(QStringLiteral("printRange"));
            auto *from = dialog.findChild<QSpinBox *>(QStringLiteral("from"));
            auto *to = dialog.findChild<QSpinBox *>(QStringLiteral("to"));
            ASSERT_TRUE(range && from && to);
            range->setChecked(true);
            from->setValue(c.from);
            to->setValue(c.to);
            EXPECT_EQ(from->value(), c.from);
        });
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (int i = 0; i < Count; ++i)
            EXPECT_EQ(text.contains(QStringLiteral("Subtitle %1 bottom").arg(i)),
                      i >= c.first && i <= c.last)
                << i << "\n"
                << text.left(300).toStdString();
    }
}

// A document with nothing to print, a new one holding only its zero subtitle, says so and
// prints nothing: no print dialog, no blank page, no preview.
TEST_F(Printing, ANewDocumentPrintsNothingAndSaysSo)
{
    editor.app->document().replace(std::make_unique<Mq::Core::TMemManager>());
    editor.window().ShowFirstDocument();
    const QString pdf = editor.work.filePath(QStringLiteral("empty.pdf"));
    // Whether a print dialog or preview shows while this watch lives (none is answered).
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() &&
                (qobject_cast<QPrintDialog *>(w) || qobject_cast<QPrintPreviewDialog *>(w))) {
                seen << QString::fromLatin1(w->metaObject()->className());
                static_cast<QDialog *>(w)->reject();
            }
        }
    });
    watch.start(5);
    whenShown("TPrintForm", [&](QWidget &w) {
        auto &form = static_cast<TPrintForm &>(w);
        form.Printer().setOutputFormat(QPrinter::PdfFormat);
        form.Printer().setOutputFileName(pdf);
        form.OkButton()->click();
    });
    editor.trigger("FilePrint");
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(editor.prompts.asked().size(), 1);
    EXPECT_EQ(editor.prompts.asked()[0].text, QStringLiteral("There are no subtitles to print."));

    editor.trigger("FilePrintPreview");
    ASSERT_EQ(editor.prompts.asked().size(), 2);
    EXPECT_EQ(editor.prompts.asked()[1].text, QStringLiteral("There are no subtitles to print."));
    EXPECT_EQ(seen, QStringList());
}

// After printing one document to PDF, the print dialog proposes for the next document a PDF of
// that document's name, in the folder chosen before.
TEST_F(Printing, ThePdfNameProposedIsThatOfTheCurrentDocument)
{
    printToPdf(editor.work.filePath(QStringLiteral("film.pdf")));
    ASSERT_TRUE(QFile::exists(editor.work.filePath(QStringLiteral("film.pdf"))));

    editor.window().Session().FileName = editor.work.filePath(QStringLiteral("second.pac"));
    QString proposed;
    whenShown("TPrintForm", [&](QWidget &w) {
        whenShown("QPrintDialog", [&](QWidget &dialog) {
            proposed = static_cast<QPrintDialog &>(dialog).printer()->outputFileName();
            static_cast<QPrintDialog &>(dialog).reject();
        });
        static_cast<TPrintForm &>(w).OkButton()->click();
    });
    editor.trigger("FilePrint");
    EXPECT_EQ(proposed.toStdString(),
              editor.work.filePath(QStringLiteral("second.pdf")).toStdString());
}

} // namespace
