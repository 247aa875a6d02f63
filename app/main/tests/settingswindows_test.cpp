// SPDX-License-Identifier: GPL-3.0-or-later
// The settings windows of the editor as the application builds it. Setup > Preferences: each box
// is stored under its own setting's name every time the dialog is used in a session, and what the
// window does with a setting takes effect as the dialog closes. Setup > Layout: what an earlier
// session stored is what the next one starts with.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/layout/widgets/layoutform.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/mainwindow.h>
#include <app/overview/widgets/overviewlist.h>
#include <app/preferences/preferences.h>
#include <core/settings/registrymanager.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iterator>
#include <map>

using namespace Mq::App;
using Mq::App::Testing::EditorRun;
using Mq::App::Testing::ModalAnswers;

namespace {

// Setup > Preferences: change acts on the open dialog, which Ok then closes.
void preferences(EditorRun &run, const std::function<void(QWidget &)> &change)
{
    ModalAnswers answers({{QStringLiteral("PreferencesForm"), [&change](QWidget &form) {
                               change(form);
                               form.findChild<QPushButton *>(QStringLiteral("bPrefsOk"))->click();
                               return true;
                           }}});
    run.trigger("SetupPreferences");
    ASSERT_EQ(answers.answered.size(), 1);
}

} // namespace

// The window is made the first time Setup > Preferences opens it. The start-up has loaded the
// stored preferences already, and says at once when it refused the stored frame rate; the first
// opening shows the stored values, and the second what the first one changed.
TEST(PreferencesWindow, TheFirstOpeningShowsTheStoredPreferencesTheStartUpLoaded)
{
    const struct
    {
        const char *box, *setting;
        bool Preferences::*field;
    } toggles[] = {
        {"DashCharacterAtSplit", "Generate dash character", &Preferences::DashCharacterAtSplit},
        {"StopAtNextText", "StopAtNextText", &Preferences::StopAtNextText},
        {"ReloadOldFile", "Reload old file at startup", &Preferences::ReloadOldFile},
    };
    // Every stored value differs from the first run's default.
    const Preferences defaults{QString()};
    EditorRun run([&](Mq::Core::TRegistryManager &store) {
        for (const auto &t : toggles)
            store.Writeboolean(QString::fromLatin1(t.setting), !(defaults.*t.field));
        store.Write(QStringLiteral("Frames pr second string"), QStringLiteral("fast"));
    });
    for (const auto &t : toggles)
        EXPECT_EQ(run.app->preferences().*t.field, !(defaults.*t.field)) << t.box;
    const auto warned = [&run] {
        for (const auto &prompt : run.prompts.asked()) {
            if (prompt.text.startsWith(QStringLiteral("The frame rate \"fast\" is not")))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(warned, 5000));

    std::map<std::string, bool> expected, shown;
    for (const auto &t : toggles)
        expected[t.box] = !(defaults.*t.field);
    const auto read = [&](QWidget &form) {
        for (const auto &t : toggles) {
            auto *box = form.findChild<QCheckBox *>(QString::fromLatin1(t.box));
            ASSERT_NE(box, nullptr) << t.box;
            shown[t.box] = box->isChecked();
        }
    };
    preferences(run, [&](QWidget &form) {
        read(form);
        form.findChild<QCheckBox *>(QStringLiteral("StopAtNextText"))->toggle();
    });
    EXPECT_EQ(shown, expected);
    expected["StopAtNextText"] = !expected["StopAtNextText"];
    preferences(run, read);
    EXPECT_EQ(shown, expected);
}

// One session, the dialog used five times: each time every box gets the bit of its own number
// (1 to 31) that belongs to that use, so any two boxes differ in at least one use. Each use stores
// every box under its own setting's name.
TEST(PreferencesWindow, EachToggleIsStoredUnderItsOwnNameEveryTimeTheDialogIsUsed)
{
    const struct
    {
        const char *box, *setting;
    } toggles[] = {
        {"DashCharacterAtSplit", "Generate dash character"},
        {"DashWithSpace", "Dash character preceeded by space"},
        {"CountItalicCharsInLinebreak", "Count italic characters when calculating linebreaks"},
        {"StopAtNextText", "StopAtNextText"},
        {"CursorAtBottomLine", "CursorAtBottomLine"},
        {"ReloadOldFile", "Reload old file at startup"},
        {"ProgramPrompts", "Program prompts"},
        {"AutomaticNumlockActivation", "AutomaticNumlockActivation"},
        {"VideoONOFF", "Video image on at startup"},
        {"cbSwitchInAndOutcueKeys", "SwitchInAndOutcueKeys"},
        {"UseLastSelectedFolder", "UseLastSelectedFolder"},
        {"PU2020Format", "PU2020 format"},
        {"ForceHyphenCBox", "Force hyphen"},
        {"cbScantitlingSkipText0", "ScantitlingSkipText0"},
        {"InstantOverlap", "InstantOverlap"},
        {"InconsistentCues", "InconsistentCues"},
        {"LineTooLong", "LineTooLong"},
        {"CuesNotSet", "CuesNotSet"},
        {"LinesWithTooManyCharacters", "LinesWithTooManyCharacters"},
        {"DurationTooShort", "DurationTooShort"},
        {"DurationTooLong", "DurationTooLong"},
        {"ExposureTooShort", "ExposureTooShort"},
        {"ExposureTooLong", "ExposureTooLong"},
        {"IntervalTooShort", "IntervalTooShort"},
        {"IntervalUpperLimitViolation", "IntervalUpperLimitViolation"},
        {"EmptyTexts", "EmptyTexts"},
        {"TextsMoreThan2Lines", "TextsMoreThan2Lines"},
        {"TwinSpaces", "TwinSpaces"},
        {"CheckItalics", "CheckItalics"},
        {"UserDefinedMarker", "UserDefinedMarker"},
        {"SplitSuggestCheckBox", "SpellcheckSuggestWordSplit"},
    };
    EditorRun run;
    Mq::Core::TRegistryManager &store = run.app->store();
    constexpr int count = int(std::size(toggles));
    static_assert(count < 32);
    for (int bit = 0; bit < 5; ++bit) {
        SCOPED_TRACE(testing::Message() << "use " << bit + 1);
        std::map<std::string, bool> expected, stored;
        preferences(run, [&](QWidget &form) {
            for (int i = 0; i < count; ++i) {
                auto *box = form.findChild<QCheckBox *>(QString::fromLatin1(toggles[i].box));
                ASSERT_NE(box, nullptr) << toggles[i].box;
                ASSERT_TRUE(box->isEnabled()) << toggles[i].box;
                box->setChecked(((i + 1) >> bit) & 1);
                expected[toggles[i].setting] = box->isChecked();
            }
        });
        for (const auto &t : toggles)
            stored[t.setting] = store.ReadBoolean(QString::fromLatin1(t.setting));
        EXPECT_EQ(stored, expected);
    }
}

// Ok stores the whole dialog in one rewrite of the settings file, and what it stores is what the
// editor then reads: another reader of the file sees every value the editor's own store holds,
// the changed ones among them.
TEST(PreferencesWindow, OkStoresEverySettingInOneRewrite)
{
    using Mq::Platform::Registry::Hive;
    using Mq::Platform::Registry::Root;
    EditorRun run;
    Hive &hive = run.app->store().hive();
    const auto settingsOf = [](const Hive &h) {
        QStringList lines;
        for (const auto &v : h.values(Root::LocalMachine, QStringLiteral("SOFTWARE\\Marrowquill")))
            lines << v.name + QLatin1Char('=') + QString::number(int(v.value.type)) +
                         QLatin1Char(':') + v.value.text + QString::number(v.value.number);
        return lines;
    };
    const bool stopAtNextText = run.app->preferences().StopAtNextText;
    const uint64_t before = hive.fileWrites();
    preferences(run, [](QWidget &form) {
        form.findChild<QCheckBox *>(QStringLiteral("StopAtNextText"))->toggle();
        form.findChild<QSpinBox *>(QStringLiteral("AutoSaveInterval"))->setValue(7);
    });
    EXPECT_EQ(hive.fileWrites() - before, 1u);
    Hive file(run.m_settings.path());
    EXPECT_EQ(settingsOf(file), settingsOf(hive));
    Mq::Core::TRegistryManager read(file, QStringLiteral("\\SOFTWARE\\Marrowquill"), false);
    EXPECT_EQ(read.ReadInt(QStringLiteral("AutoSave every")), 7);
    EXPECT_EQ(read.ReadBoolean(QStringLiteral("StopAtNextText")), !stopAtNextText);
}

// The auto-save timer takes the interval chosen in the dialog as it closes, not at the next start;
// 0 minutes stops it.
TEST(PreferencesWindow, TheAutoSaveIntervalTakesEffectAsTheDialogCloses)
{
    EditorRun run;
    const struct
    {
        int minutes;
        bool running;
        int intervalMs;
    } rows[] = {{5, true, 300000}, {0, false, 0}, {2, true, 120000}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.minutes);
        preferences(run, [&](QWidget &form) {
            form.findChild<QSpinBox *>(QStringLiteral("AutoSaveInterval"))->setValue(r.minutes);
        });
        QTimer *timer = run.files().AutoSaveTimer();
        EXPECT_EQ(timer->isActive(), r.running);
        if (r.running)
            EXPECT_EQ(timer->interval(), r.intervalMs);
    }
}

// The layout an earlier session's Ok stored is what the next session starts with: the window uses
// it and the dialog shows it. Every value differs from the first run's default.
TEST(LayoutWindow, TheStoredLayoutIsWhatTheNextSessionStartsWith)
{
    EditorRun run([](Mq::Core::TRegistryManager &store) {
        store.WriteInteger(QStringLiteral("GutterSizeSpinEdit"), 11);
        store.WriteInteger(QStringLiteral("LineSpacingSpinEdit"), 6);
        store.WriteInteger(QStringLiteral("VerticalOffset"), 33);
        store.WriteInteger(QStringLiteral("OverViewFontSize"), 15);
        store.Writeboolean(QStringLiteral("bSpacingCheckBox"), false);
        store.Writeboolean(QStringLiteral("ColorTagSpacing"), false);
        store.Writeboolean(QStringLiteral("OverviewCenterFocusedSubtitle"), false);
        store.Writeboolean(QStringLiteral("OverviewShowSubtitleAlignment"), false);
        store.WriteInteger(QStringLiteral("ViewPortLayout"), 2);
        store.WriteInteger(QStringLiteral("OverViewBackgroundColor"), 0x563412);
    });
    const Overview::OverviewColors &colors = run.window().OverviewList()->colors();
    EXPECT_FALSE(colors.showAlignment);
    EXPECT_EQ(colors.plain, QColor(0x12, 0x34, 0x56));
    struct Shown
    {
        int gutter = 0, spacing = 0, offset = 0, overviewFont = 0;
        bool italic = true, colorTags = true, centre = true, alignment = true, variant2 = false;
    } shown;
    ModalAnswers answers({{QStringLiteral("LayoutForm"), [&shown](QWidget &w) {
                               auto &form = dynamic_cast<Widgets::TLayoutForm &>(w);
                               shown = {form.GutterSizeSpinEdit->value(),
                                        form.LineSpacingSpinEdit->value(),
                                        form.VerticalOffsetSpinEdit->value(),
                                        form.OverViewFontSizeSpin->value(),
                                        form.cbItalicSpacing->isChecked(),
                                        form.cbColorTagSpacing->isChecked(),
                                        form.OverviewCenterFocusedSubtitle->isChecked(),
                                        form.OverviewShowSubtitleAlignment->isChecked(),
                                        form.Panel[2]->isChecked()};
                               return true;
                           }}});
    run.trigger("SetupLayoutConfiguration");
    ASSERT_EQ(answers.answered.size(), 1);
    EXPECT_EQ(shown.gutter, 11);
    EXPECT_EQ(shown.spacing, 6);
    EXPECT_EQ(shown.offset, 33);
    EXPECT_EQ(shown.overviewFont, 15);
    EXPECT_FALSE(shown.italic);
    EXPECT_FALSE(shown.colorTags);
    EXPECT_FALSE(shown.centre);
    EXPECT_FALSE(shown.alignment);
    EXPECT_TRUE(shown.variant2);
}
