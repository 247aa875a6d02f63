// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/memmanager.h>
#include <core/widgets/progressform.h>
#include <editing/translate/dialogs/autotranslateform.h>
#include <editing/translate/tests/fakeservice.h>
#include <platform/help/helpcontexts.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq::Editing::Translate;
using namespace Mq::Editing::Translate::Dialogs;
using Mq::Core::MQText;
using Mq::Core::TMemManager;
using Mq::Platform::Http::Testing::LoopbackServer;
using Mq::Platform::Prompts::TestPrompts;

namespace {

// Entry 1, English, is the one SetPreferences is given as selected, so it becomes the target.
// German's "DEU" matches the document's LanguageCode, which makes German the source.
const QList<LanguageItem> Languages = {
    {"Danish", "da", "DAN"}, {"English (United States)", "en", "ENU"}, {"German", "de", "DEU"}};

// A fixture of six two-row subtitles with subtitle 2 current, aimed at a loopback server that
// echoes Google answers in capitals.
struct Form
{
    Form()
    {
        for (int i = 1; i <= 6; ++i) {
            MQText t;
            t.Lines[10] = QStringLiteral("line %1").arg(i);
            t.Lines[11] = QStringLiteral("<more>");
            doc.Add(t);
        }
        doc.GetMetaData().LanguageCode = QStringLiteral("DEU");
        // With subtitle 2 current, showing starts the range at 2, and it ends at the last
        // subtitle, 6.
        doc.SetCurrent(2);
        settings.googleKey = QStringLiteral("KEY");
        settings.googleAddress = server.url("/language/translate/v2").toString();
        Testing::EchoGoogle(server);
        // The settings are set first because the form keeps its own copy of them.
        form.SetPreferences(&doc, Languages, 1, true, settings);
    }
    // Gives the text of every message box the form opened, in the order they were asked.
    QStringList texts() const
    {
        QStringList t;
        for (const auto &p : prompts.asked())
            t << p.text;
        return t;
    }
    // Members are built in this order, so the server exists before the address is taken from it,
    // and prompts exists before the form binds its reference to it.
    LoopbackServer server;
    TMemManager doc;
    ServiceSettings settings;
    TestPrompts prompts;
    TAutotranslateForm form{prompts};
};

// The example is the first subtitle of the programme: in a file, its subtitle 0.
TEST(AutotranslateForm, TheExampleOfAFileIsItsFirstSubtitle)
{
    Form f;
    // Drops the fixture's six subtitles so that only the two added below are in the document.
    f.doc.Clear();
    for (const char *text : {"first of the file", "second"}) {
        MQText t = Mq::Core::InitMQText();
        t.Lines[11] = QString::fromLatin1(text);
        t.InCue = 1000;
        t.OutCue = 2000;
        f.doc.Add(t);
    }
    f.form.FormShow();
    EXPECT_EQ(f.form.FromMemo->toPlainText(), "first of the file\n");
}

TEST(AutotranslateForm, ShowingSetsUpLanguagesRangeAndExample)
{
    Form f;
    f.form.FormShow();
    EXPECT_EQ(f.form.windowTitle(), "Google autotranslate");
    EXPECT_EQ(f.form.TranslateFromCombo->currentText(), "German"); // the document's language
    EXPECT_EQ(f.form.TranslateToCombo->currentText(), "English (United States)");
    EXPECT_EQ(f.form.FromSubtitle->value(), 2);
    EXPECT_EQ(f.form.ToSubtitle->value(), 6);
    EXPECT_EQ(f.form.ToSubtitle->maximum(), 6);
    EXPECT_EQ(f.form.FromMemo->toPlainText(), "line 1\n<more>\n");

    f.form.btnTest->click();
    EXPECT_EQ(f.form.ToMemo->toPlainText(), "LINE 1\n<MORE>\n");
    EXPECT_EQ(Testing::QueryValue(f.server.targets.value(0), "source"), "de");
    EXPECT_EQ(Testing::QueryValue(f.server.targets.value(0), "target"), "en");
    EXPECT_TRUE(f.prompts.asked().isEmpty());
}

TEST(AutotranslateForm, WithoutAKeyNothingIsSentAndTheUserIsTold)
{
    Form f;
    // Clearing the fixture's copy is not enough on its own: the form holds its own ServiceSettings
    // until SetPreferences is called again.
    f.settings.googleKey.clear();
    f.form.SetPreferences(&f.doc, Languages, 1, true, f.settings);
    f.form.FormShow();
    const auto before = f.doc.Texts();
    f.form.btnTranslate->click();
    f.form.btnTest->click();
    EXPECT_TRUE(f.server.targets.isEmpty());
    EXPECT_EQ(f.doc.Texts(), before);
    // Each of the two buttons tells the user once, so the message appears twice and no request
    // reaches the server.
    EXPECT_EQ(f.texts(), QStringList(2, "Google translate needs a service key: none is set "
                                        "(\"TranslateGoogleKey\")."));
}

TEST(AutotranslateForm, StopEndsTheRangeDuringThePauseWithoutAMessage)
{
    Form f;
    f.form.FormShow();
    // Stop is pressed while the pause after the first subtitle runs.
    QTimer::singleShot(300, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = dynamic_cast<Mq::Core::Widgets::TProgressForm *>(w))
                if (progress->isVisible())
                    progress->AbortButton()->click();
    });
    f.form.btnTranslateRange->click();
    // Only subtitle 2 was sent; subtitle 3 keeps its text, no message is shown and the dialog
    // still ends as accepted.
    EXPECT_EQ(f.server.targets.size(), 1);
    EXPECT_EQ(f.doc.At(2).Lines[10], "LINE 2");
    EXPECT_EQ(f.doc.At(3).Lines[10], "line 3");
    EXPECT_TRUE(f.prompts.asked().isEmpty());
    EXPECT_EQ(f.form.result(), QDialog::Accepted);
}

} // namespace

TEST(AutotranslateForm, F1OpensTheAutoTranslatePage)
{
    Form f;
    const auto table =
        Mq::Platform::Help::HelpContexts::load(QStringLiteral(MQ_SOURCE_DIR "/data/help"));
    // The context found for the form's first child widget must map to the translate page in the
    // help table.
    EXPECT_EQ(
        table.page(Mq::Platform::Help::HelpKeyFilter::contextFor(f.form.findChild<QWidget *>())),
        "translate.html");
}
