// SPDX-License-Identifier: GPL-3.0-or-later
// Looking at a file changes nothing: the running editor over the real formats opens a file, the
// subtitler pages through every subtitle and back with the keys and saves it with File > Save,
// and the file is the same to the byte; Undo has nothing to undo, and neither Open, New nor Exit
// asks whether to save. The files are the shipped samples and files the editor wrote itself with
// colours, italics, a top-row and a 12-row subtitle in each format that it saves and reads back.
#include "../application.h"
#include "editorrun.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/editorcontrol.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <core/memmanager.h>
#include <core/metadata.h>
#include <core/taggedtext.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::Core::MQText;
using Mq::Platform::Prompts::TestPrompts;

namespace {

const QString SaveQuestion = QStringLiteral("Do you want to save");

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A USF save carries the moment it was written in <date>; two saves a second apart differ there
// and nowhere else, so the comparison leaves that element's content out.
QByteArray withoutWriteDate(QByteArray bytes)
{
    const qsizetype open = bytes.indexOf("<date>");
    const qsizetype close = bytes.indexOf("</date>", open);
    if (open >= 0 && close > open)
        bytes.remove(open + 6, close - open - 6);
    return bytes;
}

QString red()
{
    return QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"");
}
QString white()
{
    return QStringLiteral("font color=\"#FFFFFF\" back-color=\"#000000\"");
}
QString green()
{
    return QStringLiteral("font color=\"#00FF00\" back-color=\"#000000\"");
}
QString marker(int tag)
{
    return Mq::Core::TagMarker(tag);
}

// The subtitles a subtitler meets: a red row over a plain one, a colour in mid-row that ends in
// white, italics, a top row, all 12 rows in use with a long bottom row, and plain ones around.
std::unique_ptr<Mq::Core::TMemManager> colouredDocument()
{
    auto doc = DocumentHolder::fresh();
    doc->SetCount(0);
    auto add = [&doc](const std::function<void(MQText &)> &fill) {
        MQText t = Mq::Core::InitMQText();
        const int i = doc->Count();
        t.InCue = 2000 * i + 1000;
        t.OutCue = 2000 * i + 2600;
        fill(t);
        doc->Add(t);
    };
    add([](MQText &t) { t.Lines[11] = QStringLiteral("A plain first subtitle"); });
    add([](MQText &t) {
        t.Tags = {red()};
        t.Lines[10] = marker(0) + QStringLiteral("Red words here");
        t.Lines[11] = QStringLiteral("and normal words");
    });
    add([](MQText &t) {
        t.Tags = {red(), white()};
        t.Lines[10] = QStringLiteral("Some ") + marker(0) + QStringLiteral("red ") + marker(1) +
                      QStringLiteral("and white");
        t.Lines[11] = QStringLiteral("then plain");
    });
    add([](MQText &t) {
        t.Lines[10] = QStringLiteral("<Italic words>");
        t.Lines[11] = QStringLiteral("plain <and italic>");
    });
    add([](MQText &t) {
        t.Lines[0] = QStringLiteral("A row at the top");
        t.Alignment[0] = Mq::Core::subCenter;
    });
    add([](MQText &t) {
        t.Tags = {green()};
        for (int r = 0; r < Mq::Core::MaxLines; ++r)
            t.Lines[r] = QStringLiteral("Row %1 of a full subtitle").arg(r);
        t.Lines[3] = marker(0) + QStringLiteral("a green row among them");
        t.Lines[6] = QStringLiteral("<an italic row>");
        t.Lines[11] = QStringLiteral("and a long bottom row that fills it");
    });
    add([](MQText &t) {
        t.Tags = {red()};
        t.Lines[11] = marker(0) + QStringLiteral("A red last subtitle");
    });
    return doc;
}

class EditorRun final : public Testing::EditorRun
{
public:
    EditorRun() { window().show(); }
    // Written by the editor's own Save as, with the type its extension names; the editor shows
    // the plain first subtitle meanwhile, so what it stores back is that subtitle as it was.
    void write(std::unique_ptr<Mq::Core::TMemManager> doc, const QString &file)
    {
        app->document().replace(std::move(doc));
        dialogs().SaveFileAnswer = [file](const QString &) { return file; };
        trigger("FileSaveAs");
        dialogs().SaveFileAnswer = nullptr;
    }
    // Page Down to the last subtitle (one more would add a subtitle), a few Page Ups, and
    // Ctrl+Home, as keys to the editor.
    void pageThrough()
    {
        QWidget *editor = window().StageArea().editor()->widget();
        editor->setFocus();
        for (int i = 1; i < document().Count(); ++i)
            QTest::keyClick(editor, Qt::Key_PageDown);
        EXPECT_EQ(document().GetCurrent(), document().Count() - 1);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(editor, Qt::Key_PageUp);
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(document().GetCurrent(), 0);
    }
    int saveQuestions() const
    {
        int n = 0;
        for (const auto &p : prompts.asked())
            n += p.text.startsWith(SaveQuestion);
        return n;
    }
    QString asked() const
    {
        QStringList texts;
        for (const auto &p : prompts.asked())
            texts << p.text;
        return texts.join(QStringLiteral(" | "));
    }
};

// One file looked at from end to end: open, page, save, and the three commands that would ask.
void lookAt(EditorRun &run, const QString &file, QByteArray expected)
{
    run.prompts.clear();
    run.open(file);
    ASSERT_EQ(run.window().Session().FileName, file) << run.asked().toStdString();
    EXPECT_FALSE(run.enabled("EditUndo"));
    EXPECT_FALSE(run.enabled("EditUndoButton"));
    const int count = run.document().Count();
    ASSERT_GT(count, 0);
    std::vector<MQText> before;
    for (int i = 0; i < count; ++i)
        before.push_back(run.document().At(i));

    run.pageThrough();
    ASSERT_EQ(run.document().Count(), count);
    for (int i = 0; i < count; ++i) {
        const MQText &now = run.document().At(i);
        EXPECT_TRUE(Mq::Core::SameRecord(now, before[size_t(i)])) << "subtitle " << i;
        EXPECT_EQ(now.TextType, before[size_t(i)].TextType) << "subtitle " << i;
    }
    EXPECT_FALSE(run.window().Session().Modified);
    EXPECT_EQ(run.document().UndoCount(), 0);
    EXPECT_FALSE(run.enabled("EditUndo"));

    run.trigger("FileSave");
    const QByteArray saved = withoutWriteDate(contents(file));
    expected = withoutWriteDate(expected);
    if (saved != expected) {
        // Where the bytes part, with some text around it: enough to see which rule changed it.
        qsizetype at = 0;
        while (at < saved.size() && at < expected.size() && saved[at] == expected[at])
            ++at;
        ADD_FAILURE() << "the save differs from byte " << at << ": saved \""
                      << saved.mid(qMax(0, at - 40), 120).toStdString() << "\", expected \""
                      << expected.mid(qMax(0, at - 40), 120).toStdString() << "\"";
    }

    run.pageThrough();
    run.open(file);
    run.pageThrough();
    run.trigger("FileNew");
    EXPECT_EQ(run.window().Session().FileName, QStringLiteral("Untitled"));
    run.open(file);
    run.pageThrough();
    run.trigger("FileExit");
    EXPECT_FALSE(run.window().isVisible());
    EXPECT_EQ(run.saveQuestions(), 0) << run.asked().toStdString();
}

} // namespace

TEST(PageThrough, TheShippedSamplesStayAsTheyAre)
{
    for (const char *name : {"welcome.pac", "dummy.pac"}) {
        SCOPED_TRACE(name);
        EditorRun run;
        ASSERT_TRUE(run.app->preferences().ProgramPrompts);
        const QString file = run.work.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(MQ_SOURCE_DIR "/data/") + QLatin1String(name), file));
        // Saved at once, without paging, the sample comes back as shipped.
        run.open(file);
        run.trigger("FileSave");
        const QByteArray saved = contents(file);
        ASSERT_EQ(saved, contents(QStringLiteral(MQ_SOURCE_DIR "/data/") + QLatin1String(name)));
        lookAt(run, file, saved);
    }
}

TEST(PageThrough, ColoursItalicsTopRowsAndFullSubtitlesStayAsTheyAreInEveryFormat)
{
    // Every save a second later than the one before, as when saves straddle a second: a USF
    // save's <date> says when it was written and is no change to the subtitles.
    auto &clock = Mq::Core::MetaData::Clock();
    const auto realClock = clock;
    const auto restore = qScopeGuard([&clock, realClock] { clock = realClock; });
    clock = [start = QDateTime(QDate(2026, 1, 2), QTime(10, 0)), n = 0]() mutable {
        return start.addSecs(n++);
    };
    for (const char *extension : {"pac", "rac", "890", "stl", "usf"}) {
        SCOPED_TRACE(extension);
        EditorRun run;
        const QString file = run.work.filePath(QStringLiteral("coloured.") + extension);
        run.write(colouredDocument(), file);
        const QByteArray written = contents(file);
        ASSERT_FALSE(written.isEmpty()) << run.asked().toStdString();
        lookAt(run, file, written);
    }
}

// Page Down on the last subtitle adds an empty one that Save writes: it is a change like any
// other, so Exit asks about it, and Undo takes it away again and leaves nothing to ask about.
TEST(PageThrough, PageDownAtTheEndAddsASubtitleThatIsAChange)
{
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undone" : "kept");
        EditorRun run;
        const QString file = run.work.filePath(QStringLiteral("coloured.pac"));
        run.write(colouredDocument(), file);
        run.open(file);
        const int count = run.document().Count();
        QWidget *editor = run.window().StageArea().editor()->widget();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_PageDown);
        ASSERT_EQ(run.document().Count(), count + 1);
        EXPECT_EQ(run.document().GetCurrent(), count);
        EXPECT_TRUE(run.window().Session().Modified);
        EXPECT_TRUE(run.enabled("EditUndo"));
        if (undo) {
            run.trigger("EditUndo");
            EXPECT_EQ(run.document().Count(), count);
        }
        run.prompts.clear();
        run.prompts.queue(Mq::Platform::Prompts::Button::No);
        run.trigger("FileExit");
        if (!undo)
            EXPECT_EQ(run.saveQuestions(), 1) << run.asked().toStdString();
    }
}
