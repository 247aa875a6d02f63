// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/gotoprops/dialogs/gotoform.h>
#include <editing/gotoprops/dialogs/propertiesform.h>

#include <core/timecode.h>
#include <platform/help/helpcontexts.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/prompts/prompts.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Mq;
using namespace Mq::Editing::GotoProps;

namespace {

struct GotoRun
{
    int result;
    bool goToEnd;
    bool open;
    QStringList messages;
};

GotoRun runGoto(const QString &typed, int key)
{
    Platform::Prompts::TestPrompts prompts;
    TGotoForm form(prompts);
    // With 41 as the highest index, an entry of 45 is clamped to 41 and the message names 42, one
    // past it.
    form.SetRange(5, 41);
    form.show();
    // A null text leaves the entry as the dialog filled it, so only the key press acts.
    if (!typed.isNull()) {
        form.Entry()->setText(typed);
    }
    QTest::keyClick(form.Entry(), Qt::Key(key));
    QStringList messages;
    for (const auto &p : prompts.asked())
        messages.append(p.text);
    // isVisible tells whether the key closed the dialog; the messages are every prompt text the
    // test prompts recorded during this one run.
    return {form.Result(), form.GoToEnd(), form.isVisible(), messages};
}

} // namespace

TEST(GotoForm, KeysAndValidation)
{
    // 45 is above 41: the result is clamped to 41, the dialog closes anyway, and exactly one
    // message is raised.
    GotoRun r = runGoto("45", Qt::Key_Return);
    EXPECT_EQ(r.result, 41);
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.messages, QStringList{"Error value must be less than 42"});
    // A text that is not a number gives -1 and keeps the dialog open so the entry can be
    // corrected.
    r = runGoto("abc", Qt::Key_Return);
    EXPECT_EQ(r.result, -1);
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.messages, QStringList{"Error must be a valid number"});
    // Escape closes without a choice, whatever was typed.
    r = runGoto("12", Qt::Key_Escape);
    EXPECT_EQ(r.result, -1);
    EXPECT_FALSE(r.open);
    // Down picks the end and closes; Up, checked next, gives 0 and not the end.
    r = runGoto("12", Qt::Key_Down);
    EXPECT_TRUE(r.goToEnd);
    EXPECT_FALSE(r.open);
    r = runGoto("12", Qt::Key_Up);
    EXPECT_EQ(r.result, 0);
    EXPECT_FALSE(r.goToEnd);
    r = runGoto("17", Qt::Key_Return);
    EXPECT_EQ(r.result, 17);
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST(PropertiesForm, NonLatinTextsSurviveShowAndOk)
{
    Core::MetaData meta;
    meta.OriginalTitle = QStringLiteral("Летний дождь");
    meta.Title = QStringLiteral("夏の雨");
    meta.Episode = QStringLiteral("Ζεστή βροχή");
    meta.TranslatorName = QStringLiteral("Đặng Thị Hồng");
    meta.PublisherName = QStringLiteral("שלום הפקות");
    meta.Language = QStringLiteral("Russian");
    meta.LanguageCode = QStringLiteral("RUS");
    // -1 is the unset time code; after the round trip through the fields it must still be -1 for
    // the whole metadata to compare equal.
    meta.StartTimeCode = -1;
    meta.Comment = QStringLiteral("строка 1\nline 2");
    // A snapshot taken before any showing, so an Ok with no edits can be shown to leave every
    // field as it was.
    const Core::MetaData before = meta;
    int shows = 0;
    TPropertiesForm form;
    form.SetPreferences(
        &meta,
        [&shows] {
            ++shows;
            QList<LanguageItem> list{{"English (United States)", "English", "ENU"}};
            // The second call returns a longer list, so the combo box's count shows whether the
            // list was asked for again on that show.
            if (shows > 1) // the preferences rebuilt their list
                list.append({"русский (Россия)", "Russian", "RUS"});
            return list;
        },
        [] { return 0; });
    form.show();
    EXPECT_EQ(form.findChild<QComboBox *>("LanguageSetComboBox")->count(), 1);
    form.reject();
    form.show();
    auto *language = form.findChild<QComboBox *>("LanguageSetComboBox");
    EXPECT_EQ(language->count(), 2);
    // Index 1 is chosen because the metadata's code "RUS" matches that entry's abbreviation, which
    // the first list did not have.
    EXPECT_EQ(language->currentIndex(), 1);
    EXPECT_EQ(form.findChild<QLineEdit *>("TranslatedProgramTitleEdit")->text(), "夏の雨");
    // Ok with no edits writes every field back; the comment's line break goes out as CR LF in the
    // fields and comes back as LF, so the metadata stays equal.
    form.accept();
    EXPECT_EQ(meta, before);

    // A third show refills the fields from the metadata; only the one edited field should change
    // on Ok.
    form.show();
    form.findChild<QLineEdit *>("OriginalEpisodeTitleEdit")->setText(QStringLiteral("第一話"));
    form.accept();
    EXPECT_EQ(meta.OriginalEpisode, QStringLiteral("第一話"));
}

TEST(GotoPropsDialogs, F1OpensThePageAboutEachWindow)
{
    // Loads the help table from the source tree, takes the window's first child widget, and maps
    // that child's help context to a page, so F1 pressed inside the window resolves to the
    // window's page.
    const auto pageOf = [](const QWidget &window) {
        const auto table =
            Platform::Help::HelpContexts::load(QStringLiteral(MQ_SOURCE_DIR "/data/help"));
        const auto *child = window.findChild<QWidget *>();
        return table.page(Platform::Help::HelpKeyFilter::contextFor(child));
    };
    Platform::Prompts::TestPrompts prompts;
    TGotoForm gotoForm(prompts);
    TPropertiesForm properties;
    EXPECT_EQ(pageOf(gotoForm), "goto.html");
    EXPECT_EQ(pageOf(properties), "properties.html");
}
