// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitles that leave the editor as text and come back, in the running editor on a timed and
// coloured USF file: word edit mode with blocks deleted, added, moved, joined and edited, and range
// copy, cut and paste; each time the file is saved and read back.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/mainwindow.h>
#include <app/overview/widgets/overviewlist.h>
#include <app/startup/documentholder.h>
#include <core/memmanager.h>
#include <core/metadata.h>
#include <core/taggedtext.h>
#include <formats/usf/usfreader.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;
using Mq::Core::MQText;
using Mq::Core::TMemManager;

namespace {

const QString Rule = QString(58, QLatin1Char('_'));

QString colourTag(const char *rgb)
{
    return QStringLiteral("font color=\"#%1\" back-color=\"#000000\"").arg(QLatin1String(rgb));
}
QString marker(int tag)
{
    return Mq::Core::TagMarker(tag);
}

// count timed subtitles, no two alike: every third has a red row, every fifth a cyan word in
// mid-row, every fifteenth both; every fourth has a centred row above, every ninth a note.
std::unique_ptr<TMemManager> colouredFilm(int count)
{
    auto doc = DocumentHolder::fresh();
    doc->SetCount(0);
    for (int i = 0; i < count; ++i) {
        MQText t = Mq::Core::InitMQText();
        t.InCue = 2000 * i + 480;
        t.OutCue = t.InCue + 1200 + 40 * (i % 7);
        const QString text = QStringLiteral("Line %1 of the film").arg(i);
        if (i % 15 == 0) {
            t.Tags = {colourTag("00FFFF"), colourTag("FF0000")};
            t.Lines[11] = marker(0) + QStringLiteral("Both ") + marker(1) + text;
        } else if (i % 3 == 0) {
            t.Tags = {colourTag("FF0000")};
            t.Lines[11] = marker(0) + text;
        } else if (i % 5 == 0) {
            t.Tags = {colourTag("00FFFF"), colourTag("FFFFFF")};
            t.Lines[11] =
                QStringLiteral("Said ") + marker(0) + QStringLiteral("in cyan ") + marker(1) + text;
        } else {
            t.Lines[11] = text;
        }
        if (i % 4 == 0) {
            t.Lines[10] = QStringLiteral("upper row %1").arg(i);
            t.Alignment[10] = Mq::Core::subCenter;
        }
        if (i % 9 == 0)
            t.Notes = QStringLiteral("note %1").arg(i);
        doc->Add(t);
    }
    return doc;
}

// A subtitle as one readable line, markers as "{n}", for comparisons that show what differs.
std::string shown(const MQText &t, bool rowsAndTags = false)
{
    QString rows;
    for (int r = 0; r < Mq::Core::MaxLines; ++r) {
        if (t.Lines[r].isEmpty())
            continue;
        QString row;
        for (const QChar c : t.Lines[r])
            row += Mq::Core::IsStoredTagMarker(c)
                       ? QStringLiteral("{%1}").arg(Mq::Core::TagIndexOfMarker(c))
                       : QString(c);
        rows += rowsAndTags ? QStringLiteral("%1:%2 ").arg(r).arg(row)
                            : QStringLiteral("%1:%2:%3 ").arg(r).arg(t.Alignment[r]).arg(row);
    }
    if (rowsAndTags)
        return QStringLiteral("%1 tags(%2)").arg(rows, t.Tags.join(QLatin1Char(';'))).toStdString();
    return QStringLiteral("%1 [%2-%3] tags(%4) note(%5) type %6")
        .arg(rows)
        .arg(t.InCue)
        .arg(t.OutCue)
        .arg(t.Tags.join(QLatin1Char(';')), t.Notes)
        .arg(int(t.TextType))
        .toStdString();
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Mq::Core::MQTexts readBack(const QString &file)
{
    TMemManager doc;
    doc.SetCount(0);
    Mq::Core::MetaData meta;
    Mq::Formats::FormatOperation op;
    EXPECT_TRUE(Mq::Formats::Usf::ReadUSFFile(file, doc, meta, op)) << file.toStdString();
    return doc.Texts();
}

class TransferRun final : public Testing::EditorRun
{
public:
    TransferRun()
    {
        // Every save carries the same moment, so that two saves of the same work are the same.
        clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 30)); };
        window().show();
    }
    ~TransferRun() override { clock = realClock; }

    // A coloured film written by the editor's own Save as, then opened from the file.
    QString openFilm(const QString &name, int count)
    {
        const QString file = work.filePath(name);
        app->document().replace(colouredFilm(count));
        saveAs(file);
        open(file);
        return file;
    }
    void saveAs(const QString &file)
    {
        dialogs().SaveFileAnswer = [file](const QString &) { return file; };
        trigger("FileSaveAs");
        dialogs().SaveFileAnswer = nullptr;
    }
    // The word processor shown now (the one of an earlier time may wait to be deleted).
    QPlainTextEdit *wordProcessor()
    {
        for (auto *editor :
             window().findChildren<QPlainTextEdit *>(QStringLiteral("OleContainer1")))
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // The word processor's text as blocks, one per subtitle.
    QStringList wordBlocks()
    {
        return wordProcessor()->toPlainText().split(QLatin1Char('\n') + Rule + QLatin1Char('\n'));
    }
    void setWordBlocks(const QStringList &blocks)
    {
        wordProcessor()->setPlainText(blocks.join(QLatin1Char('\n') + Rule + QLatin1Char('\n')));
    }
    QStringList asked()
    {
        QStringList texts;
        for (const auto &p : prompts.asked())
            texts << p.text;
        prompts.clear();
        return texts;
    }

    std::function<QDateTime()> &clock = Mq::Core::MetaData::Clock();
    const std::function<QDateTime()> realClock = clock;
};

} // namespace

// Word edit mode twice in one window on a timed, coloured film. A round trip without edits
// leaves the file as it was. Then a deleted, an added and a moved block: every subtitle that
// comes back keeps its own cues, colours and notes, the deleted one is gone, nothing is doubled.
// Then a joined and an edited block: the joined subtitle keeps the first one's cues and both
// rows' colours, and the subtitler is told whose cues went.
TEST(WordEditMode, BlocksComeBackToTheSubtitlesTheyWereWrittenFrom)
{
    TransferRun run;
    const QString file = run.openFilm(QStringLiteral("film.usf"), 200);
    const QByteArray original = contents(file);
    const Mq::Core::MQTexts opened = run.document().Texts();
    ASSERT_EQ(opened.size(), 200);

    // Looking only.
    run.trigger("EditModesWordEdit");
    ASSERT_NE(run.wordProcessor(), nullptr);
    run.trigger("EditModesEditmode");
    EXPECT_TRUE(run.document().Texts() == opened);
    const QString same = run.work.filePath(QStringLiteral("same.usf"));
    run.saveAs(same); // File > Save goes on writing here
    EXPECT_EQ(contents(same), original);

    // Delete 57 (red), move 10 (cyan) after 150, add a block after 120.
    run.trigger("EditModesWordEdit");
    QStringList blocks = run.wordBlocks();
    ASSERT_EQ(blocks.size(), 200);
    const QString added = QStringLiteral("A line written in the word processor");
    QList<int> order; // subtitles of the opened file by place; -1 the added one
    for (int i = 0; i < 200; ++i)
        order << i;
    const auto place = [&order](int i) { return int(order.indexOf(i)); };
    blocks.removeAt(place(57));
    order.removeAt(place(57));
    const QString moved = blocks.takeAt(place(10));
    order.removeAt(place(10));
    blocks.insert(place(150) + 1, moved);
    order.insert(place(150) + 1, 10);
    blocks.insert(place(120) + 1, added);
    order.insert(place(120) + 1, -1);
    run.setWordBlocks(blocks);
    run.trigger("EditModesEditmode");
    EXPECT_EQ(run.asked(), QStringList());
    run.trigger("FileSave");
    Mq::Core::MQTexts back = readBack(same);
    ASSERT_EQ(back.size(), order.size());
    for (int k = 0; k < order.size(); ++k) {
        if (order[k] < 0) {
            EXPECT_EQ(back[k].Lines[11], added) << k;
            EXPECT_TRUE(back[k].Tags.isEmpty()) << k;
        } else {
            EXPECT_EQ(shown(back[k]), shown(opened[order[k]]))
                << "place " << k << ", subtitle " << order[k];
        }
    }

    // Join 33 (red) with 34, and edit the text of 99 (red, with a note).
    run.trigger("EditModesWordEdit");
    blocks = run.wordBlocks();
    ASSERT_EQ(blocks.size(), order.size());
    blocks[place(99)].replace(QStringLiteral("of the film"), QStringLiteral("of the movie"));
    blocks[place(33)] += QLatin1Char('\n') + blocks.takeAt(place(34));
    const int joined = place(33);
    order.removeAt(place(34));
    run.setWordBlocks(blocks);
    run.trigger("EditModesEditmode");
    const QStringList said = run.asked();
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said[0].contains(
        QStringLiteral("Subtitles %1 and %2 were joined").arg(joined).arg(joined + 1)))
        << said[0].toStdString();
    run.trigger("FileSave");
    back = readBack(same);
    ASSERT_EQ(back.size(), order.size());
    for (int k = 0; k < order.size(); ++k) {
        const int i = order[k];
        if (i < 0 || i == 33 || i == 99)
            continue;
        EXPECT_EQ(shown(back[k]), shown(opened[i])) << "place " << k << ", subtitle " << i;
    }
    const MQText &both = back[joined];
    EXPECT_EQ(both.InCue, opened[33].InCue);
    EXPECT_EQ(both.OutCue, opened[33].OutCue);
    EXPECT_EQ(both.Lines[10], opened[33].Lines[11]);
    EXPECT_EQ(both.Lines[11], opened[34].Lines[11]);
    EXPECT_EQ(both.Tags, opened[33].Tags);
    const MQText &edited = back[place(99)];
    EXPECT_EQ(edited.Lines[11], marker(0) + QStringLiteral("Line 99 of the movie"));
    EXPECT_EQ(edited.Tags, opened[99].Tags);
    EXPECT_EQ(edited.Notes, opened[99].Notes);
    EXPECT_EQ(edited.InCue, opened[99].InCue);
    EXPECT_EQ(edited.OutCue, opened[99].OutCue);
}

// Range copy and cut through Edit > Copy and Edit > Cut and their windows, then Edit > Paste, twice
// each in one window: the pasted subtitles keep their colours, also in the saved file. Range text
// from elsewhere (plain text only) comes in without colours, as before.
TEST(RangeCopyAndPaste, PastedSubtitlesKeepTheirColours)
{
    TransferRun run;
    const QString file = run.openFilm(QStringLiteral("short.usf"), 47);
    const Mq::Core::MQTexts opened = run.document().Texts();
    auto *list = run.window().findChild<Mq::App::Overview::OverviewList *>();
    ASSERT_NE(list, nullptr);
    const auto select = [&](int from, int to) {
        list->selectionModel()->select(
            QItemSelection(list->model().index(from, 0), list->model().index(to, 0)),
            QItemSelectionModel::ClearAndSelect);
    };
    // The range typed into the Copy window, then its Ok.
    const auto copyRange = [&](int from, int to) {
        run.window().GoToSubtitle(from);
        ModalAnswers answers(
            {{QStringLiteral("CopyForm"), [&](QWidget &w) {
                  w.findChild<QLineEdit *>(QStringLiteral("sCopyFrom"))
                      ->setText(QString::number(from));
                  w.findChild<QLineEdit *>(QStringLiteral("sCopyTo"))->setText(QString::number(to));
                  w.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
                  return true;
              }}});
        run.trigger("EditCopy");
        EXPECT_EQ(answers.answered, QStringList{QStringLiteral("CopyForm")});
    };
    // The rows chosen in the list, then the Cut window's Ok.
    const auto cutRange = [&](int from, int to) {
        run.window().GoToSubtitle(from);
        select(from, to);
        ModalAnswers answers({{QStringLiteral("CutForm"), [](QWidget &w) {
                                   w.findChild<QPushButton *>(QStringLiteral("ButtonOk"))->click();
                                   return true;
                               }}});
        run.trigger("EditCut");
        EXPECT_EQ(answers.answered, QStringList{QStringLiteral("CutForm")});
    };
    const auto pasteAt = [&](int index) {
        run.window().GoToSubtitle(index);
        run.trigger("EditPaste");
    };
    Mq::Core::MQTexts expected = opened;
    const auto pasted = [](const MQText &t) {
        MQText p = t;
        p.InCue = p.OutCue = -1;
        p.Notes.clear();
        return p;
    };

    copyRange(14, 17); // both colours, red, plain, plain
    pasteAt(40);
    for (int k = 0; k < 4; ++k)
        expected.insert(40 + k, pasted(opened[14 + k]));
    copyRange(3, 5); // red, plain, cyan
    pasteAt(2);
    for (int k = 0; k < 3; ++k)
        expected.insert(2 + k, pasted(opened[3 + k]));
    cutRange(24, 25); // opened 21 (red), 22
    const MQText cut21 = expected.takeAt(24), cut22 = expected.takeAt(24);
    pasteAt(30);
    expected.insert(30, pasted(cut21));
    expected.insert(31, pasted(cut22));
    cutRange(11, 13); // opened 8, 9 (red), 10 (cyan)
    const Mq::Core::MQTexts cut = expected.mid(11, 3);
    expected.remove(11, 3);
    pasteAt(0);
    for (int k = 0; k < 3; ++k)
        expected.insert(k, pasted(cut[k]));

    const auto compare = [&](const Mq::Core::MQTexts &have, const char *where) {
        ASSERT_EQ(have.size(), expected.size()) << where;
        for (int k = 0; k < expected.size(); ++k)
            EXPECT_EQ(shown(have[k], true), shown(expected[k], true)) << where << " " << k;
    };
    compare(run.document().Texts(), "document");
    run.trigger("FileSave");
    compare(readBack(file), "file");

    // Text from elsewhere: markers that came without their tags are dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral("\t") + marker(0) +
                                          QStringLiteral("Outside one\r\n") + Rule +
                                          QStringLiteral("\r\nOutside two\r\n"));
    pasteAt(5);
    ASSERT_EQ(run.document().Count(), expected.size() + 2);
    EXPECT_EQ(run.document().At(5).Lines[11], QStringLiteral("Outside one"));
    EXPECT_TRUE(run.document().At(5).Tags.isEmpty());
    EXPECT_EQ(run.document().At(6).Lines[11], QStringLiteral("Outside two"));
}
