// SPDX-License-Identifier: GPL-3.0-or-later
// The window, help and layout commands of the main window through their menu items: the layout
// dialog's settings reaching the window at once and stored only by "Ok", the panes docked back by
// "Reset windows", About, the change log, the window sizes and the tool-bar icons.
#include "mainwindowfixture.h"

#include <app/layout/widgets/layoutform.h>
#include <app/main/tests/modalanswers.h>
#include <app/mainwindow/commandicons.h>
#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/windowdefinitions.h>
#include <app/mainwindow/logoform.h>
#include <app/mainwindow/stage.h>
#include <app/mainwindow/subtitleeditor.h>
#include <app/overview/widgets/overviewlist.h>
#include <core/textdraw/taggeddraw.h>
#include <core/utils.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFontComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

using namespace Mq::App;
using Mq::App::Testing::ModalAnswers;
using Mq::App::Testing::WindowFixture;
using Mq::App::Widgets::TLayoutForm;

namespace {

// Looks the command up in the window's registry by its object name and fires its action, so every
// test takes the same path as a click on the menu item.
void trigger(WindowFixture &f, const char *name)
{
    f.window->Commands().find(QString::fromLatin1(name))->trigger();
}

// Runs the layout command with answer given the dialog.
void layoutDialog(WindowFixture &f, std::function<void(TLayoutForm &)> answer)
{
    // The answer runs while the dialog is modal and still open, so the callback can read the
    // window's live state between edits; the cast assumes the widget named LayoutForm is a
    // TLayoutForm.
    ModalAnswers answers({{QStringLiteral("LayoutForm"), [answer](QWidget &w) {
                               answer(dynamic_cast<TLayoutForm &>(w));
                               return true;
                           }}});
    trigger(f, "SetupLayoutConfiguration");
    // Exactly one answer proves the command really opened the dialog; without it a test whose
    // callback never ran would check untouched state. ASSERT here only leaves this helper, so the
    // calling test goes on after a failure.
    ASSERT_EQ(answers.answered.size(), 1);
}

SubtitleEditor &editor(WindowFixture &f)
{
    // The cast assumes the stage's editor is a SubtitleEditor; every test reaches the editor's
    // model and geometry through this.
    return *static_cast<SubtitleEditor *>(f.window->StageArea().editor());
}

} // namespace

TEST(ViewCommands, LayoutDialogShowsChangesAtOnceAndOkStoresThem)
{
    WindowFixture f;
    // The window is shown so its layout gives real geometry, which the comparison with
    // editorBefore needs.
    f.window->show();
    f.loadDocument(3);
    // Taken before the dialog opens, so that a change proves the new variant and ratio were
    // applied to the window.
    const QRect editorBefore = editor(f).geometry();
    int liveGutter = 0;
    layoutDialog(f, [&](TLayoutForm &form) {
        form.FontComboBox->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
        form.GutterSizeSpinEdit->setValue(9);
        // Read inside the callback, before Ok, so it shows the spin box reaching the editor at
        // once rather than on Ok.
        liveGutter = editor(f).Model().GutterSize(); // while the dialog is open
        form.LineSpacingSpinEdit->setValue(5);
        form.Panel[0]->click();
        form.VideoWindowScaleCombo->setEditText(QStringLiteral("4:3"));
        form.DisableUpper->setChecked(true);
        form.OverViewFontSizeSpin->setValue(17);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    EXPECT_EQ(liveGutter, 9);
    EXPECT_EQ(f.layout.ViewPortLayout, 0);
    EXPECT_EQ(f.store->ReadInt("ViewPortLayout"), 0);
    EXPECT_EQ(f.store->ReadInt("GutterSizeSpinEdit"), 9);
    EXPECT_EQ(f.store->ReadInt("LineSpacingSpinEdit"), 5);
    EXPECT_EQ(f.store->Read("VideoWindowScalingVariable"), QStringLiteral("4:3"));
    EXPECT_EQ(f.store->FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(editor(f).widget()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(f.window->OverviewList()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(editor(f).Model().GutterSize(), 9);
    EXPECT_NE(editor(f).geometry(), editorBefore); // laid out as variant 0 with 4:3
    // A checked Setup…Window item means that pane is off, so it has to agree with DisableUpper
    // having been ticked.
    EXPECT_TRUE(f.window->Commands().action(Cmd::SetupUpperWindow).isChecked());
    EXPECT_TRUE(f.store->UpperPreviewWindowOff);
    EXPECT_TRUE(f.window->StageArea().previewBoxes()[0]->widget()->isHidden());
    // Every value entered is valid, so Ok must store them all without asking anything.
    EXPECT_TRUE(f.prompts.asked().isEmpty());
}

TEST(ViewCommands, LayoutDialogRefusesABadRatioAndCancelPutsEverythingBack)
{
    WindowFixture f;
    f.window->show();
    const QString storedRatio = f.store->Read("VideoWindowScalingVariable");
    struct Case
    {
        const char *ratio;
    } bad[] = {{"wide"}, {"4:0"}, {"2,35:1"}};
    for (const Case &c : bad) {
        // Cleared for each case, so the size check below counts only the prompt raised by this
        // ratio.
        f.prompts.clear();
        layoutDialog(f, [&](TLayoutForm &form) {
            form.VideoWindowScaleCombo->setEditText(QString::fromLatin1(c.ratio));
            form.GutterSizeSpinEdit->setValue(12);
            form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        // A refused ratio raises exactly one prompt; the checks after it show that this Ok stored
        // nothing, not even the gutter changed alongside the ratio.
        ASSERT_EQ(f.prompts.asked().size(), 1) << c.ratio;
        EXPECT_EQ(f.prompts.asked()[0].text, Widgets::RatioErrorMessage);
        // 4:3 is the scaling the fixture starts with, so the window must still use it after a
        // refused ratio.
        EXPECT_EQ(f.layout.VideoWindowScaling, QStringLiteral("4:3")) << c.ratio;
        EXPECT_EQ(f.store->Read("VideoWindowScalingVariable"), storedRatio) << c.ratio;
        EXPECT_NE(f.store->ReadInt("GutterSizeSpinEdit"), 12) << c.ratio;
    }

    // Snapshot after the refused attempts, so Cancel is measured against the state the window had
    // when the dialog opened.
    const LayoutSettings before = f.layout;
    bool liveItalic = true;
    layoutDialog(f, [&](TLayoutForm &form) {
        form.GutterSizeSpinEdit->setValue(15);
        form.cbItalicSpacing->setChecked(false);
        // Read before Cancel to show that unticking the box changes the core's italic spacing at
        // once; the checks below show Cancel restoring it to true.
        liveItalic = Mq::Core::ItalicSpacing();
        form.ClassicScreenCB->click();
        form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_FALSE(liveItalic);
    EXPECT_EQ(f.layout.GutterSize, before.GutterSize);
    EXPECT_EQ(f.layout.ViewPortLayout, before.ViewPortLayout);
    EXPECT_TRUE(f.layout.ItalicSpacing);
    EXPECT_TRUE(Mq::Core::ItalicSpacing());
    EXPECT_EQ(editor(f).Model().GutterSize(), before.GutterSize);
}

TEST(ViewCommands, LayoutDialogShowsTheVariant)
{
    WindowFixture f;
    // Variant 3 is the classic screen: the dialog must show it with the classic box ticked and no
    // panel button down.
    f.layout.ViewPortLayout = 3;
    layoutDialog(f, [&](TLayoutForm &form) {
        EXPECT_TRUE(form.ClassicScreenCB->isChecked());
        for (QToolButton *panel : form.Panel)
            EXPECT_FALSE(panel->isChecked());
        int clicks = 0;
        // Counts only clicked signals; a programmatic uncheck does not emit clicked, so clicks
        // staying at 0 shows that choosing a panel unticks the classic box without running its
        // click handler.
        QObject::connect(form.ClassicScreenCB, &QCheckBox::clicked, [&clicks] { ++clicks; });
        form.Panel[1]->click();
        EXPECT_FALSE(form.ClassicScreenCB->isChecked());
        EXPECT_TRUE(form.Panel[1]->isChecked());
        EXPECT_EQ(clicks, 0);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    // Panel[1] stores variant 1, replacing the classic 3.
    EXPECT_EQ(f.layout.ViewPortLayout, 1);
    // The stored font is kept although the box shows the family standing in for it.
    EXPECT_EQ(f.layout.Font, QStringLiteral("Arial"));
    EXPECT_EQ(f.store->FontName, QStringLiteral("Arial"));
}

// Every control of the layout dialog: Ok stores the value it shows under its own setting's name,
// and no other setting moves with it.
TEST(ViewCommands, LayoutDialogOkStoresEachControlUnderItsOwnName)
{
    // Builds a row setter from a pointer to one of the form's spin boxes: it sets the value and
    // returns it as the value Ok should store.
    const auto spin = [](QSpinBox *TLayoutForm::*box, int value) {
        return [box, value](TLayoutForm &f) {
            (f.*box)->setValue(value);
            return value;
        };
    };
    // Builds a row setter that inverts a check box and returns its new state as 0 or 1, so the row
    // changes its setting whatever the fixture started with.
    const auto flip = [](QCheckBox *TLayoutForm::*box) {
        return [box](TLayoutForm &f) {
            (f.*box)->setChecked(!(f.*box)->isChecked());
            return int32_t((f.*box)->isChecked());
        };
    };
    struct Row
    {
        const char *setting;
        std::function<int32_t(TLayoutForm &)> set; // returns the value to be stored
    };
    // Each row pairs a store key with the control that should write it; some keys differ from the
    // control's member name, for example VerticalOffset for VerticalOffsetSpinEdit.
    const Row rows[] = {
        {"GutterSizeSpinEdit", spin(&TLayoutForm::GutterSizeSpinEdit, 13)},
        {"LineSpacingSpinEdit", spin(&TLayoutForm::LineSpacingSpinEdit, 7)},
        {"VerticalOffset", spin(&TLayoutForm::VerticalOffsetSpinEdit, 37)},
        {"OverViewFontSize", spin(&TLayoutForm::OverViewFontSizeSpin, 19)},
        {"bSpacingCheckBox", flip(&TLayoutForm::cbItalicSpacing)},
        {"ColorTagSpacing", flip(&TLayoutForm::cbColorTagSpacing)},
        {"OverviewCenterFocusedSubtitle", flip(&TLayoutForm::OverviewCenterFocusedSubtitle)},
        {"OverviewShowSubtitleAlignment", flip(&TLayoutForm::OverviewShowSubtitleAlignment)},
        {"ViewPortLayout",
         [](TLayoutForm &f) {
             f.Panel[2]->click();
             return 2;
         }},
    };
    // Reads every row's key from the store, so comparing two of these maps catches any setting
    // that moved other than the one expected.
    auto storedAll = [&rows](WindowFixture &f) {
        std::map<std::string, int32_t> values;
        for (const Row &r : rows)
            values[r.setting] = f.store->ReadInt(QString::fromLatin1(r.setting));
        return values;
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.setting);
        // A fresh fixture per row keeps one row's change from carrying into the next.
        WindowFixture f;
        // A first Ok with nothing changed writes every control's current value, so the baseline
        // holds what an untouched Ok stores rather than the store's prior contents.
        layoutDialog(f, [](TLayoutForm &form) {
            form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        std::map<std::string, int32_t> expected = storedAll(f);
        const int32_t before = expected[r.setting];
        layoutDialog(f, [&](TLayoutForm &form) {
            expected[r.setting] = r.set(form);
            form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        // Guards against a row whose new value equals the old one, which would let the comparison
        // below pass without testing anything.
        ASSERT_NE(expected[r.setting], before) << "the row must change its setting";
        // Whole-map equality: the row's key holds the new value and every other key keeps its
        // baseline.
        EXPECT_EQ(storedAll(f), expected);
    }
}

// A second use of the dialog in one session: Cancel goes back to what the first one's Ok left,
// in the settings, in the store and in the window.
TEST(ViewCommands, LayoutDialogCancelGoesBackToWhatTheLastOkLeft)
{
    WindowFixture f;
    f.window->show();
    layoutDialog(f, [](TLayoutForm &form) {
        form.GutterSizeSpinEdit->setValue(9);
        form.VerticalOffsetSpinEdit->setValue(40);
        form.Panel[1]->click();
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    ASSERT_EQ(f.layout.GutterSize, 9);
    // Geometry after the first Ok, with variant 1 and offset 40; the cancelled second dialog must
    // leave exactly this.
    const QRect editorAfterOk = editor(f).geometry();
    layoutDialog(f, [](TLayoutForm &form) {
        form.GutterSizeSpinEdit->setValue(15);
        form.VerticalOffsetSpinEdit->setValue(80);
        form.Panel[0]->click();
        form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_EQ(f.layout.GutterSize, 9);
    EXPECT_EQ(f.layout.VerticalOffset, 40);
    EXPECT_EQ(f.layout.ViewPortLayout, 1);
    EXPECT_EQ(f.store->ReadInt("GutterSizeSpinEdit"), 9);
    EXPECT_EQ(editor(f).Model().GutterSize(), 9);
    // Variant 0 and offset 80 were applied live during the second dialog, so an equal geometry
    // shows Cancel laid the window out again as the first Ok left it.
    EXPECT_EQ(editor(f).geometry(), editorAfterOk);
}

// A colour chosen in the dialog is stored as the settings keep colours (0x00BBGGRR) and is the one
// the window shows: display mode's background and the context window's rows.
TEST(ViewCommands, LayoutDialogColoursAreStoredAndShownAsChosen)
{
    const QColor chosen(0x12, 0x34, 0x56);
    // Red 0x12 goes in the low byte, green 0x34 in the middle and blue 0x56 in the high byte,
    // which gives 0x563412.
    const int32_t stored = 0x563412;
    WindowFixture f;
    f.loadDocument(2);
    f.window->show();
    layoutDialog(f, [&](TLayoutForm &form) {
        // Replacing the form's colour chooser makes every colour request return chosen, with no
        // colour dialog shown.
        form.ChooseColor = [&](const QColor &) { return chosen; };
        // BitBtn1 sets the display-mode colour, which is checked under DisplayModeColor below.
        form.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        QToolButton *background = form.OverviewColor[3];
        // The push button inside the background swatch's menu asks ChooseColor for a colour
        // outside the menu's own choices.
        QPushButton *other = background->menu()->findChild<QPushButton *>();
        ASSERT_NE(other, nullptr);
        other->click();
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    EXPECT_EQ(f.store->ReadInt("DisplayModeColor"), stored);
    EXPECT_EQ(f.store->ReadInt("OverViewBackgroundColor"), stored);
    EXPECT_EQ(f.window->OverviewList()->colors().plain, chosen);
    // The display-mode background shows only while that mode is on, so the check sits between two
    // triggers and the second one switches the mode off again.
    trigger(f, "EditModesDisplayMode");
    EXPECT_EQ(f.window->StageArea().palette().color(QPalette::Window), chosen);
    trigger(f, "EditModesDisplayMode");
}

TEST(ViewCommands, PanesComeBackDockedOnTheRight)
{
    WindowFixture f;
    f.window->show();
    auto *overview = f.window->findChild<QDockWidget *>(QStringLiteral("OverViewToolWindow"));
    auto *notes = f.window->findChild<QDockWidget *>(QStringLiteral("NotesToolWindow"));
    for (const char *item : {"SetupOverViewWindow", "SetupNotesWindow"}) {
        // Picks the dock that belongs to the item, so one loop body covers both panes.
        QDockWidget *dock = QByteArray(item) == "SetupOverViewWindow" ? overview : notes;
        dock->setFloating(true);
        // The first trigger turns the pane off, which hides even a floating dock.
        trigger(f, item); // disabled
        EXPECT_TRUE(dock->isHidden()) << item;
        trigger(f, item); // enabled again: docked back
        EXPECT_FALSE(dock->isHidden()) << item;
        EXPECT_FALSE(dock->isFloating()) << item;
        EXPECT_EQ(f.window->dockWidgetArea(dock), Qt::RightDockWidgetArea) << item;
    }
    notes->hide();
    overview->setFloating(true);
    // Reset windows shows a hidden pane and docks a floating one.
    trigger(f, "SetupResetWindows");
    EXPECT_TRUE(notes->isVisible());
    EXPECT_FALSE(overview->isFloating());
    // Both docks are on the right, so a smaller y puts the list above the notes.
    EXPECT_LT(overview->y(), notes->y()); // the notes below the list
}

// The switchable panes have one state: a menu item, a closed dock and the layout dialog all set it,
// and each shows what the others set.
TEST(ViewCommands, PaneStateIsOneForMenuDocksAndLayoutDialog)
{
    WindowFixture f;
    f.window->show();
    auto *notes = f.window->findChild<QDockWidget *>(QStringLiteral("NotesToolWindow"));
    auto *overview = f.window->findChild<QDockWidget *>(QStringLiteral("OverViewToolWindow"));
    auto item = [&f](const char *name) {
        return f.window->Commands().action(CommandId{name}).isChecked();
    };
    trigger(f, "SetupLowerWindow");
    // Closing the dock from its own close button has to tick the notes item, just as the menu
    // does.
    notes->close();
    EXPECT_TRUE(item("SetupNotesWindow"));
    layoutDialog(f, [](TLayoutForm &form) {
        // The dialog's boxes show the state set by the menu and by the dock: lower and notes off,
        // upper and overview on.
        EXPECT_FALSE(form.DisableUpper->isChecked());
        EXPECT_TRUE(form.DisableLower->isChecked());
        EXPECT_FALSE(form.DisableOverview->isChecked());
        EXPECT_TRUE(form.DisableNotesWindow->isChecked());
        form.DisableLower->setChecked(false);
        form.DisableOverview->setChecked(true);
        form.DisableNotesWindow->setChecked(false);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    EXPECT_FALSE(item("SetupLowerWindow"));
    EXPECT_TRUE(item("SetupOverViewWindow"));
    EXPECT_FALSE(item("SetupNotesWindow"));
    // Index 2 is the lower preview box, shown again after DisableLower was unticked.
    EXPECT_FALSE(f.window->StageArea().previewBoxes()[2]->widget()->isHidden());
    EXPECT_TRUE(overview->isHidden());
    EXPECT_FALSE(notes->isHidden());
    // The overview item is ticked after the dialog, so this trigger turns the pane back on.
    trigger(f, "SetupOverViewWindow"); // back on from the menu
    // The dialog has to show the menu's change, and a Cancel with nothing edited leaves the pane
    // as the menu set it.
    layoutDialog(f, [](TLayoutForm &form) {
        EXPECT_FALSE(form.DisableOverview->isChecked());
        form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_FALSE(overview->isHidden());
}

TEST(ViewCommands, AboutChangelogAndWindowSizes)
{
    WindowFixture f;
    f.window->show();
    QString about;
    // Reads the About form's text while it is open, so the test needs neither a real About window
    // nor a click to close it.
    ModalAnswers answers({{QStringLiteral("AboutForm"), [&about](QWidget &w) {
                               about = dynamic_cast<TAboutForm &>(w).text();
                               return true;
                           }}});
    trigger(f, "HelpAbout");
    QString version;
    // Fills version through its out-parameter; the About text must contain exactly this.
    Mq::Core::GetProgramVersionText(version);
    EXPECT_TRUE(about.contains(QStringLiteral("Marrowquill"))) << about.toStdString();
    EXPECT_TRUE(about.contains(version)) << about.toStdString();

    QList<QUrl> opened;
    bool opens = true;
    // Records each URL and reports success or failure from opens, so both outcomes can be tried
    // without opening anything on the desktop.
    f.openUrl = [&](const QUrl &url) {
        opened << url;
        return opens;
    };
    trigger(f, "HelpViewChangelog");
    ASSERT_EQ(opened.size(), 1);
    // The change log is opened as a local file from the data folder, not from the network.
    EXPECT_EQ(opened[0],
              QUrl::fromLocalFile(Mq::Core::GetDataFolder() + QStringLiteral("/changelog.txt")));
    EXPECT_TRUE(f.prompts.asked().isEmpty());
    // When the open fails, the command must tell the user with a single prompt.
    opens = false;
    trigger(f, "HelpViewChangelog");
    ASSERT_EQ(f.prompts.asked().size(), 1);
    EXPECT_TRUE(f.prompts.asked()[0].text.startsWith(QStringLiteral("The change log could not")));

    for (const auto &[item, size] : {std::pair{"HelpChangeSize800x600", QSize(800, 600)},
                                     std::pair{"HelpChangeSize1024x768", QSize(1024, 768)}}) {
        trigger(f, item);
        // frameGeometry includes the window frame, so the item sets the outer size of the window
        // and moves it to the screen's top-left corner.
        EXPECT_EQ(f.window->frameGeometry().size(), size) << item;
        EXPECT_EQ(f.window->frameGeometry().topLeft(), QPoint(0, 0)) << item;
    }
}

TEST(ViewCommands, EveryToolBarCommandHasAnIcon)
{
    WindowFixture f;
    int buttons = 0;
    for (QToolBar *bar : f.window->findChildren<QToolBar *>()) {
        for (QAction *a : bar->actions()) {
            // Separators and unnamed actions are not commands and have no icon to check.
            if (a->isSeparator() || a->objectName().isEmpty())
                continue;
            ++buttons;
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
            // Ours stands in wherever the desktop's theme has none.
            EXPECT_FALSE(FallbackCommandIcon(a->objectName()).pixmap(24).isNull())
                << a->objectName().toStdString();
        }
    }
    // More than ten buttons proves the tool bars were really found, so an empty window cannot pass
    // the loop vacuously.
    EXPECT_GT(buttons, 10);
}
