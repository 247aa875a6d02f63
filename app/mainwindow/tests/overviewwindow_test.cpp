// SPDX-License-Identifier: GPL-3.0-or-later
// The Context and Notes docks on the offscreen main window: closed by the subtitler one turns its
// window off; hidden by anything else (exit, full screen) it does not. The Context window's own
// popup commands and the Notes window's arrows.
#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/stage.h>
#include <app/mainwindow/subtitleeditor.h>
#include <app/overview/widgets/overviewlist.h>
#include <core/widgets/tcedit.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Mq;
using namespace Mq::App;

namespace {

// Drives the real main window offscreen and checks both its widgets and what SaveSettings writes
// to the store. ShownWindow loads a twenty-subtitle document, shows the window, waits until it is
// exposed and picks out the Context dock, which every test here then builds on. The tests click
// real buttons, list rows and arrows or trigger registered commands, then read back dock
// visibility, the off items, the document's current index, the editor's lines and the preview
// boxes. DialogWatch closes modal dialogs on a timer, so a command that opens one cannot block a
// test and any dialog is recorded.
struct ShownWindow
{
    explicit ShownWindow(bool floating)
    {
        // The tests rely on exactly twenty subtitles; the Cut test counts from 20 down to 17.
        f.loadDocument(20);
        f.window->show();
        // Docks only report visible once the window is really on screen. EXPECT rather than ASSERT
        // is used because a fatal gtest assertion cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
        dock = f.window->findChild<QDockWidget *>(QStringLiteral("OverViewToolWindow"));
        // Switching between floating and docked happens after the window is shown, and the dock
        // must still be visible afterwards.
        dock->setFloating(floating);
        EXPECT_TRUE(dock->isVisible());
    }
    // The checkable command that is ticked while the Context window is turned off.
    QAction *off() { return &f.window->Commands().action(Cmd::SetupOverViewWindow); }
    bool storedOff()
    {
        // Saving first makes the flag read back follow the current state of the command rather
        // than the last save.
        f.window->SaveSettings();
        return f.store->OverViewWindowOff;
    }

    Testing::WindowFixture f;
    // Points into the window owned by f and is not owned here.
    QDockWidget *dock = nullptr;
};

// For each dock, both docked and floating, a close by the user ticks its off item, and triggering
// the item again shows the dock and clears the stored flag.
TEST(OverviewWindow, ClosingADockTicksItsDisableItemUntilTheItemIsUnchecked)
{
    const struct
    {
        // The dock's object name and the name under which its off item is registered.
        const char *dock, *item;
    } docks[] = {{"OverViewToolWindow", "SetupOverViewWindow"},
                 {"NotesToolWindow", "SetupNotesWindow"}};
    for (const auto &d : docks) {
        for (bool floating : {false, true}) {
            ShownWindow w(floating);
            auto *dock = w.f.window->findChild<QDockWidget *>(QString::fromLatin1(d.dock));
            // ShownWindow only sets the Context dock's floating state, so the Notes dock is set
            // here too.
            dock->setFloating(floating);
            ASSERT_TRUE(dock->isVisible());
            QAction *item = w.f.window->Commands().find(QString::fromLatin1(d.item));
            ASSERT_FALSE(item->isChecked());
            if (floating) {
                // A floating dock is closed by the window manager's close button.
                dock->close();
            } else {
                // qt_dockwidget_closebutton is the object name QDockWidget gives the close button
                // in its title bar, which is only there while docked.
                auto *button =
                    dock->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton"));
                ASSERT_NE(button, nullptr);
                button->click();
            }
            // Attached to each expectation, so a failure names the dock and its state.
            const std::string where = std::string(d.dock) + (floating ? " floating" : " docked");
            EXPECT_FALSE(dock->isVisible()) << where;
            EXPECT_TRUE(item->isChecked()) << where;
            // storedOff reads only the Context window's flag, so it must be true after closing the
            // Context dock and false after closing the Notes dock.
            EXPECT_EQ(w.storedOff(), dock == w.dock) << where;
            // Unticking the item must bring the dock back and leave the stored flag false.
            item->trigger();
            EXPECT_TRUE(dock->isVisible()) << where;
            EXPECT_FALSE(w.storedOff()) << where;
        }
    }
}

TEST(OverviewWindow, HidingItOtherwiseLeavesTheSettingAlone)
{
    for (bool floating : {false, true}) {
        ShownWindow w(floating);
        // Cleared just before the close, so afterwards it holds only the signals the close caused.
        QSignalSpy hidden(w.dock, &QDockWidget::visibilityChanged);
        // The first trigger enters full screen and hides the dock; the second leaves full screen.
        w.f.window->Commands().action(Cmd::EditModesFullScreen).trigger();
        EXPECT_FALSE(w.dock->isVisible()) << floating;
        EXPECT_FALSE(w.off()->isChecked()) << floating;
        w.f.window->Commands().action(Cmd::EditModesFullScreen).trigger();
        EXPECT_TRUE(w.dock->isVisible()) << floating;
        // The window closes at exit and takes a docked dock with it; a floating one goes when
        // the window is freed, after the settings were written.
        hidden.clear();
        // close returns false if closing was refused, and nothing after it would then mean
        // anything.
        ASSERT_TRUE(w.f.window->close());
        if (!floating) {
            EXPECT_FALSE(w.dock->isVisible());
            // Fails if no signal arrived or if the last one reported visible, so the last
            // visibilityChanged must carry false.
            EXPECT_FALSE(hidden.isEmpty() || hidden.last().first().toBool());
        }
        // For both floating states, neither the item nor the saved setting may record the window
        // as turned off.
        EXPECT_FALSE(w.off()->isChecked()) << floating;
        EXPECT_FALSE(w.storedOff()) << floating;
    }
}

// Closes every modal dialog that opens while it lives and remembers its title.
struct DialogWatch
{
    DialogWatch()
    {
        // A timer is used because a modal dialog runs its own event loop, in which timers still
        // fire. Each tick closes at most the one active modal widget.
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                seen << modal->windowTitle();
                modal->close();
            }
        });
        timer.start();
    }
    // Titles in the order the dialogs were closed; the Cut test requires it to stay empty.
    QStringList seen;
    QTimer timer;
};

// Cut and Copy from the list's popup work at once on the rows selected in the list, without any
// dialog.
TEST(OverviewWindow, PopupCutAndCopyActAtOnceOnTheSelectedRows)
{
    ShownWindow w(false);
    Core::TMemManager &doc = w.f.document.current();
    auto *list = w.f.window->findChild<Overview::OverviewList *>();
    ASSERT_NE(list, nullptr);
    // Menu texts carry '&' mnemonics, so they are stripped before comparing; null means no action
    // has that text.
    auto item = [&](const char *text) -> QAction * {
        for (QAction *a : list->popupMenu()->actions())
            if (a->text().remove(QLatin1Char('&')) == QLatin1String(text))
                return a;
        return nullptr;
    };
    ASSERT_NE(item("Cut"), nullptr);
    ASSERT_NE(item("Copy"), nullptr);
    // Selects rows from through to, both included, replacing any earlier selection.
    auto select = [&](int from, int to) {
        list->selectionModel()->select(
            QItemSelection(list->model().index(from, 0), list->model().index(to, 0)),
            QItemSelectionModel::ClearAndSelect);
    };
    auto &editor = static_cast<SubtitleEditor *>(w.f.window->StageArea().editor())->Model();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Any dialog opened by Cut or Copy would be closed and named in the last check.
    DialogWatch watch;

    // Copy does nothing while the editor has a selection.
    clipboard->setText(QStringLiteral("before"));
    editor.SetSelStart(QPoint(0, 11));
    editor.SetSelEnd(QPoint(4, 11));
    ASSERT_TRUE(editor.SelAvail());
    select(2, 3);
    item("Copy")->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    editor.ClearSelection();
    // With the editor selection cleared, Copy takes rows 2 and 3 only, as text without time codes,
    // and leaves all 20 subtitles in place.
    item("Copy")->trigger();
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("Text 2")))
        << clipboard->text().toStdString();
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("Text 3")));
    EXPECT_FALSE(clipboard->text().contains(QStringLiteral("Text 4")));
    EXPECT_FALSE(clipboard->text().contains(QStringLiteral("00:00"))) << "no time codes";
    EXPECT_EQ(doc.Count(), 20);

    // Reset, so finding "Text 7" afterwards proves that Cut wrote to the clipboard.
    clipboard->setText(QStringLiteral("before"));
    select(5, 7);
    item("Cut")->trigger();
    EXPECT_EQ(doc.Count(), 17);
    EXPECT_EQ(doc.At(5).Lines[11], QStringLiteral("Text 8"));
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("Text 7")));
    EXPECT_TRUE(watch.seen.isEmpty()) << watch.seen.join(", ").toStdString();
}

// A row clicked in the Context window becomes the subtitle in the editor, with its neighbours in
// the preview boxes and their cues in the outer cue boxes; at either end the missing neighbour's
// boxes are empty.
TEST(OverviewWindow, AClickedRowLoadsTheEditorAndThePreviewBoxes)
{
    ShownWindow w(false);
    Core::TMemManager &doc = w.f.document.current();
    // Two rows each, so both preview boxes of a side have a row to show.
    for (int i = 0; i < doc.Count(); ++i) {
        Core::MQText t = doc.At(i);
        t.Lines[10] = QStringLiteral("Upper %1").arg(i);
        doc.Put(i, t);
    }
    // Called after the edits made directly on the document, before any row is clicked.
    w.f.window->ShowFirstDocument();
    auto *list = w.f.window->findChild<Overview::OverviewList *>();
    ASSERT_NE(list, nullptr);
    auto shown = [&](const char *name) {
        auto *box = w.f.window->findChild<SubtitleEditor *>(QString::fromLatin1(name));
        // "no box" keeps a missing widget apart from one showing nothing.
        return box ? box->Lines().join(QLatin1Char('|')).toStdString() : std::string("no box");
    };
    auto cue = [&](const char *name) {
        return w.f.window->findChild<Core::Widgets::TTCEdit *>(QString::fromLatin1(name))
            ->GetMilisecs();
    };
    const int last = doc.Count() - 1;
    // A middle row, then both ends, then another middle row, so boxes emptied at an end must fill
    // again.
    for (const int row : {7, last, 0, 12}) {
        SCOPED_TRACE(row);
        // Scrolled into view, and the centre is checked to lie in the viewport, so the click lands
        // on that row.
        list->scrollTo(list->model().index(row, 0));
        const QRect rect = list->visualRect(list->model().index(row, 0));
        ASSERT_TRUE(list->viewport()->rect().contains(rect.center()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(doc.GetCurrent(), row);
        EXPECT_EQ(w.f.window->StageArea().editor()->Lines()[11],
                  QStringLiteral("Text %1").arg(row));
        // For row 7: PreviewBox4 "Upper 6", PreviewBox3 "Text 6", PreviewBox2 "Upper 8",
        // PreviewBox1 "Text 8". At row 0 or the last row the missing side shows "" and its cue
        // reads -1.
        const bool before = row > 0, after = row < last;
        EXPECT_EQ(shown("PreviewBox4"), before ? "Upper " + std::to_string(row - 1) : "");
        EXPECT_EQ(shown("PreviewBox3"), before ? "Text " + std::to_string(row - 1) : "");
        EXPECT_EQ(shown("PreviewBox2"), after ? "Upper " + std::to_string(row + 1) : "");
        EXPECT_EQ(shown("PreviewBox1"), after ? "Text " + std::to_string(row + 1) : "");
        EXPECT_EQ(cue("TCEdit1"), before ? doc.At(row - 1).OutCue : -1);
        EXPECT_EQ(cue("TCEdit4"), after ? doc.At(row + 1).InCue : -1);
    }
}

TEST(NotesWindow, ItsArrowsGoToThePreviousAndNextNote)
{
    ShownWindow w(false);
    Core::TMemManager &doc = w.f.document.current();
    // Only subtitles 3 and 8 carry a note.
    for (int i : {3, 8}) {
        Core::MQText t = doc.At(i);
        t.Notes = QStringLiteral("check");
        doc.Put(i, t);
    }
    auto *dock = w.f.window->findChild<QDockWidget *>(QStringLiteral("NotesToolWindow"));
    auto *up = dock->findChild<QAbstractButton *>(QStringLiteral("UpDown1Up"));
    auto *down = dock->findChild<QAbstractButton *>(QStringLiteral("UpDown1Down"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(up->isVisible() && down->isVisible());
    const struct
    {
        QAbstractButton *arrow;
        int current;
    } steps[] = {{down, 3}, {down, 8}, {down, 8}, {up, 3}};
    for (const auto &s : steps) {
        QTest::mouseClick(s.arrow, Qt::LeftButton);
        EXPECT_EQ(doc.GetCurrent(), s.current);
    }
    // The memo shows the note of the subtitle the arrows stopped on.
    EXPECT_EQ(w.f.window->findChild<QWidget *>(QStringLiteral("NotesMemo"))
                  ->property("plainText")
                  .toString(),
              QStringLiteral("check"));
}

} // namespace

// Full screen hides the Context and Notes windows; leaving it gives them back the split the
// subtitler had, and a maximised window comes back maximised.
TEST(OverviewWindow, LeavingFullScreenRestoresTheSplitAndTheWindowState)
{
    for (bool maximised : {false, true}) {
        ShownWindow w(false);
        QMainWindow &window = *w.f.window;
        if (maximised)
            window.showMaximized();
        else
            window.showNormal();
        // Gives the window manager time to apply the state before it is checked.
        QTest::qWait(50);
        ASSERT_EQ(bool(window.windowState() & Qt::WindowMaximized), maximised);
        auto *notes = window.findChild<QDockWidget *>(QStringLiteral("NotesToolWindow"));
        ASSERT_TRUE(notes->isVisible());
        // Gives the docks a 120 to 400 vertical split; events are processed so the layout takes it
        // before the heights are read.
        window.resizeDocks({w.dock, notes}, {120, 400}, Qt::Vertical);
        QApplication::processEvents();
        const int context = w.dock->height(), below = notes->height();
        // Makes sure the split really differs, so matching heights afterwards cannot come from a
        // default layout.
        ASSERT_LT(context + 100, below) << "the split was not set";
        for (int k = 0; k < 2; ++k) {
            // The first trigger enters full screen, the second leaves it.
            w.f.window->Commands().action(Cmd::EditModesFullScreen).trigger();
            QTest::qWait(50);
        }
        // Heights may differ by up to two pixels after the layout is rebuilt.
        EXPECT_NEAR(w.dock->height(), context, 2) << maximised;
        EXPECT_NEAR(notes->height(), below, 2) << maximised;
        EXPECT_EQ(bool(window.windowState() & Qt::WindowMaximized), maximised);
    }
}
