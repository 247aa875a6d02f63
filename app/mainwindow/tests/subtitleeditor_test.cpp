// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/stage.h>
#include <app/mainwindow/subtitleeditor.h>
#include <core/textdraw/taggeddraw.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace Mq::App;
using namespace Mq::Editing::Control;
using Mq::App::Testing::WindowFixture;

namespace {

SubtitleEditor &control(IEditorControl *editor)
{
    return *static_cast<SubtitleEditor *>(editor);
}

void putBottomRows(WindowFixture &f, int index, const QString &row10, const QString &row11,
                   uint8_t alignment)
{
    Mq::Core::MQText t = f.document.current().Get(index);
    t.Lines[10] = row10;
    t.Lines[11] = row11;
    t.Alignment[10] = t.Alignment[11] = alignment;
    f.document.current().Put(index, t);
}

void showWindow(WindowFixture &f)
{
    f.window->show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

// A left row starts at the left indent, a centred one sits in the middle, a right one ends at
// the right margin: the editor and the preview boxes place rows the same way.
TEST(SubtitleEditor, RowsStandWhereTheirJustificationPutsThem)
{
    WindowFixture f;
    f.loadDocument(3);
    showWindow(f);
    Stage &stage = f.window->StageArea();
    stage.leftIndent()->setValue(10);
    stage.rightIndent()->setValue(45);
    for (uint8_t alignment : {1, 2, 3}) {
        SCOPED_TRACE(alignment);
        f.window->GoToSubtitle(0); // leaving 1 stores the editor there
        putBottomRows(f, 1, QString(), QStringLiteral("A row of the subtitle"), alignment);
        putBottomRows(f, 2, QString(), QStringLiteral("The next one"), alignment);
        f.window->GoToSubtitle(1);
        f.window->SetupForm();
        SubtitleEditor *boxes[] = {&control(stage.editor()), &control(stage.previewBoxes()[3])};
        for (SubtitleEditor *box : boxes) {
            const SubtitleControlModel &m = box->Model();
            SCOPED_TRACE(box->objectName().toStdString());
            const int row = m.MaxLineCount() - 1;
            const int left = m.RowTextX(row);
            const int right = left + m.TextWidth(row);
            ASSERT_EQ(m.Line(row), row ? QStringLiteral("A row of the subtitle")
                                       : QStringLiteral("The next one"));
            if (alignment == 1)
                EXPECT_EQ(m.RowBoxX(row), stage.leftIndentPixels());
            else if (alignment == 2)
                EXPECT_NEAR(left + right, box->width(), 2);
            else
                EXPECT_EQ(right + m.GutterSize(), box->width() - m.RightMarginPixels());
        }
    }
    EXPECT_EQ(stage.leftIndentPixels(), stage.video()->width() / 10);
}

// The layout settings reach both kinds of control; the editor is editable with tags shown and
// italic markers as characters, the preview boxes are read-only one-row italics.
TEST(SubtitleEditor, TakesTheLayoutSettings)
{
    const bool italicSpacing = Mq::Core::ItalicSpacing();
    const bool colorTagSpacing = Mq::Core::ColorTagSpacing();
    WindowFixture f;
    f.layout.GutterSize = 7;
    f.layout.LineSpacing = 3;
    f.layout.VerticalOffset = 90;
    f.layout.ItalicSpacing = false;
    f.layout.ColorTagSpacing = true;
    f.window->SetupForm();
    Stage &stage = f.window->StageArea();
    const SubtitleControlModel &editor = control(stage.editor()).Model();
    EXPECT_EQ(editor.MaxLineCount(), 12);
    EXPECT_EQ(editor.GutterSize(), 7);
    EXPECT_EQ(editor.LineSpacing(), 3);
    EXPECT_EQ(editor.OffsetYPercentage(), 90);
    EXPECT_EQ(editor.Options(),
              eoInserting | eoWrapText | eoPaint | eoTags | eoMarkSafeZone | eoUseRegions);
    EXPECT_FALSE(stage.editor()->ReadOnly());
    // Measured at output size: a 16:9 picture 704 pixels wide.
    EXPECT_EQ(editor.FakeCharactersTooLong(QStringLiteral("Short"), 100), 0);
    EXPECT_GT(editor.FakeCharactersTooLong(QString(80, QLatin1Char('W')), 100), 0);
    EXPECT_FALSE(Mq::Core::ItalicSpacing());
    EXPECT_TRUE(Mq::Core::ColorTagSpacing());
    for (IEditorControl *box : stage.previewBoxes()) {
        const SubtitleControlModel &m = control(box).Model();
        EXPECT_EQ(m.MaxLineCount(), 1);
        EXPECT_EQ(m.GutterSize(), 7);
        EXPECT_EQ(m.LineSpacing(), 0);
        EXPECT_EQ(m.Options(), eoInserting | eoReadOnly | eoWrapText | eoPaint | eoItalic | eoTags);
        EXPECT_TRUE(box->ReadOnly());
        EXPECT_EQ(box->widget()->focusPolicy(), Qt::NoFocus);
    }
    // "Show formatting tags" switches the tag markers of the editor alone.
    QAction *tags = &f.window->Commands().action(Cmd::SetupShowFormattingTags);
    ASSERT_TRUE(tags->isChecked());
    tags->trigger();
    EXPECT_FALSE(editor.HasOption(eoTags));
    tags->trigger();
    EXPECT_TRUE(editor.HasOption(eoTags));
    Mq::Core::SetItalicSpacing(italicSpacing);
    Mq::Core::SetColorTagSpacing(colorTagSpacing);
}

// Over the video area only the boxes of the filled rows are drawn; the rest shows the picture.
TEST(SubtitleEditor, CoversTheVideoOnlyWithItsRows)
{
    WindowFixture f;
    f.loadDocument(2);
    putBottomRows(f, 1, QStringLiteral("upper"), QStringLiteral("lower"), 2);
    f.window->GoToSubtitle(1);
    showWindow(f);
    SubtitleEditor &editor = control(f.window->StageArea().editor());
    const SubtitleControlModel &m = editor.Model();
    const QRegion shown = editor.mask();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.contains(QPoint(editor.width() / 2, m.RowY(11) + m.RowHeight() / 2)));
    EXPECT_TRUE(shown.contains(QPoint(editor.width() / 2, m.RowY(10) + m.RowHeight() / 2)));
    EXPECT_FALSE(shown.contains(QPoint(editor.width() / 2, m.RowY(5))));
    EXPECT_FALSE(shown.contains(QPoint(2, m.RowY(11) + m.RowHeight() / 2)));
}

// A caption on the top row shows whole at the window sizes subtitlers use: inside the editor,
// inside its region, and not hidden by anything laid over the video area.
TEST(SubtitleEditor, TopRowCaptionIsShownWhole)
{
    WindowFixture f;
    f.loadDocument(2);
    Mq::Core::MQText t = f.document.current().Get(1);
    t.Lines[0] = QStringLiteral("TOP ROW CAPTION");
    t.Lines[11] = QStringLiteral("bottom row");
    t.Alignment[0] = t.Alignment[11] = 2;
    f.document.current().Put(1, t);
    f.window->GoToSubtitle(1);
    showWindow(f);
    SubtitleEditor &editor = control(f.window->StageArea().editor());
    const SubtitleControlModel &m = editor.Model();
    for (const QSize size : {QSize(1400, 900), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        f.window->resize(size);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_EQ(m.Line(0), QStringLiteral("TOP ROW CAPTION"));
        const QRect box(m.RowBoxX(0), m.RowY(0), m.TextWidth(0) + 2 * m.GutterSize(),
                        m.RowHeight());
        EXPECT_TRUE(editor.rect().contains(box)) << box.y();
        EXPECT_EQ(editor.mask().intersected(box), QRegion(box));
        const int bottom = m.RowY(11) + m.RowHeight();
        EXPECT_LE(bottom, editor.height());
        // Nothing stacked above the editor lies over the caption.
        const QRect onStage = box.translated(editor.pos());
        const QObjectList &siblings = editor.parentWidget()->children();
        for (qsizetype i = siblings.indexOf(&editor) + 1; i < siblings.size(); ++i) {
            auto *w = qobject_cast<QWidget *>(siblings[i]);
            if (w && w->isVisible() && !w->isWindow()) {
                EXPECT_FALSE(w->geometry().intersects(onStage)) << w->objectName().toStdString();
            }
        }
    }
}

// Keys typed right after Page Down wait in the queue while the next subtitle loads; every one of
// them reaches that subtitle.
TEST(SubtitleEditor, KeysQueuedBehindPageDownReachTheNextSubtitle)
{
    WindowFixture f;
    f.loadDocument(3);
    showWindow(f);
    QWidget *editor = f.window->StageArea().editor()->widget();
    editor->setFocus();
    QApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
        QApplication::postEvent(editor,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
        QApplication::postEvent(
            editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier));
        for (const QChar ch : QStringLiteral("xyz")) {
            const int key = Qt::Key_A + (ch.unicode() - 'a');
            QApplication::postEvent(editor,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, ch));
            QApplication::postEvent(editor,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, ch));
        }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(f.document.current().GetCurrent(), round + 1);
        EXPECT_EQ(f.window->StageArea().editor()->Lines().at(11),
                  QStringLiteral("xyzText %1").arg(round + 1));
    }
}

// Loading the subtitle being edited again (the window lays itself out anew after a resize) keeps
// the caret where the next keys go.
TEST(SubtitleEditor, ReloadOfTheSameSubtitleKeepsTheCaret)
{
    WindowFixture f;
    f.loadDocument(3);
    showWindow(f);
    IEditorControl &editor = *f.window->StageArea().editor();
    editor.SetCaretXY(QPoint(4, 11));
    f.window->ForceRedraw();
    EXPECT_EQ(editor.CaretXY(), QPoint(4, 11));
    QTest::keyClicks(editor.widget(), QStringLiteral("_"));
    EXPECT_EQ(editor.Lines().at(11), QStringLiteral("Text\u2013 0"));
}

// A resize lays the window out again and reloads the subtitle: what was typed stays.
TEST(SubtitleEditor, TypingSurvivesAResize)
{
    WindowFixture f;
    f.loadDocument(2);
    showWindow(f);
    QWidget *editor = f.window->StageArea().editor()->widget();
    f.window->Bridge().SetEditPos(11, 0);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("xyz"));
    f.window->resize(f.window->width() - 40, f.window->height() - 30);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(f.window->StageArea().editor()->Lines()[11], QStringLiteral("xyzText 0"));
    EXPECT_EQ(f.document.current().At(0).Lines[11], QStringLiteral("xyzText 0"));
}

// The indent track bars stay out of the picture until the subtitler asks for them.
TEST(SubtitleEditor, TheIndentBarsAreHiddenAtStart)
{
    WindowFixture f;
    showWindow(f);
    EXPECT_FALSE(f.window->StageArea().leftIndent()->isVisible());
    EXPECT_FALSE(f.window->StageArea().rightIndent()->isVisible());
}
