// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that reach the web, in the running editor against services on this machine:
// Tools > Auto translate over a 50-subtitle document with the dialog's own buttons, Undo through
// the Edit menu, and Help > Update program with the update window the application set up.
#include "../application.h"
#include "editorrun.h"
#include "modalanswers.h"

#include <app/mainwindow/commands/webcommands.h>
#include <app/update/updatecheck.h>
#include <app/update/widgets/updatewindow.h>
#include <core/settings/registrymanager.h>
#include <core/utils.h>
#include <editing/translate/dialogs/autotranslateform.h>
#include <editing/translate/tests/fakeservice.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>

#include <tests/support/freshprocess.h>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::Core::MQText;
using Mq::Editing::Translate::Dialogs::TAutotranslateForm;
using Mq::Platform::Http::Testing::CannedAnswer;
using Mq::Platform::Http::Testing::LoopbackServer;
using Mq::Platform::Prompts::Button;

namespace {

class WebRun final : public Testing::EditorRun
{
public:
    WebRun()
    {
        // The translation key is stored before the window opens; the first test requires every
        // request to carry it as the key parameter, followed by format=text and the query.
        app->store().Write(QStringLiteral("TranslateGoogleKey"), QStringLiteral("SECRET-KEY"));
        // The translation address and the update page both point at the loopback server, so both
        // commands under test ask this process's server, and its targets list counts their
        // requests.
        app->store().Write(QStringLiteral("TranslateGoogleAddress"),
                           server.url("/language/translate/v2").toString());
        app->store().Write(QStringLiteral("UpdateInformationPage"),
                           server.url("/update/marrowquill/webupdate.htm").toString());
        // The weekly update check has just run: its timer, ten seconds after the start, would
        // otherwise ask this server too, among the translations a test counts.
        app->store().Write(Update::LastCheckSetting,
                           Update::CheckDateText(QDateTime::currentDateTime()));
        // EchoGoogle sets the server's answer. The first test's expectations show each subtitle's
        // text coming back upper-cased, with tags and the leading mark kept.
        Mq::Editing::Translate::Testing::EchoGoogle(server);
        // Subtitle i: "<Line i>" in italics over "and i & more", with a colour tag from 40 on.
        auto doc = DocumentHolder::fresh();
        // Subtitle i runs from i seconds to i seconds plus 800 ms. For example, subtitle 3 runs
        // from 3000 to 3800 ms, so no two subtitles overlap.
        for (int i = 1; i <= 50; ++i) {
            MQText t = Mq::Core::InitMQText();
            t.InCue = 1000 * i;
            t.OutCue = 1000 * i + 800;
            t.Lines[10] = QStringLiteral("<Line %1>").arg(i);
            t.Lines[11] = QStringLiteral("and %1 & more").arg(i);
            // From subtitle 40 on, the second row starts with U+0000E000 and the subtitle carries
            // a tag. The first test requires both to survive the translation unchanged.
            if (i >= 40) {
                t.Tags = {QStringLiteral("font color=\"#FF0000\"")};
                t.Lines[11].prepend(QChar(0xE000));
            }
            doc->Add(t);
        }
        // The document is swapped in before the window is shown, so the window opens on it.
        app->document().replace(std::move(doc));
        window().show();
        // Settled: a late first resize would store the editor on its own.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        QTest::qWait(50);
        // Subtitle 1 is shown in the editor. The first test types into it and expects that typing
        // to be stored and undone together with the translation.
        window().GoToSubtitle(1);
    }
    // Auto translate, "Translate all" pressed in its dialog (without the second's pause).
    void translateAll()
    {
        // ModalAnswers handles the AutotranslateForm when it opens. Wait becomes a no-op so the
        // pause between requests costs nothing, then Translate is clicked inside the dialog's own
        // loop.
        Testing::ModalAnswers answers({{QStringLiteral("AutotranslateForm"), [](QWidget &w) {
                                            auto &form = static_cast<TAutotranslateForm &>(w);
                                            form.Wait = [](int) {};
                                            form.btnTranslate->click();
                                            return true;
                                        }}});
        trigger("ToolsAutoTranslate");
        // Exactly one form was answered, so the command opened its dialog once and no other modal
        // window appeared.
        EXPECT_EQ(answers.answered, QStringList{"AutotranslateForm"});
    }
    // The update page names this very version.
    void offerOwnVersion()
    {
        // GetProgramVersionText fills the string passed by reference with the running version.
        QString own;
        Mq::Core::GetProgramVersionText(own);
        // The answer names the running version in mxVersion, so the update command finds nothing
        // newer. The lambda captures the text by value because it outlives this method.
        server.answer = [own](const QByteArray &) {
            return CannedAnswer{200,
                                ("<mxProduct>Marrowquill</mxProduct><mxVersion>" + own +
                                 "</mxVersion><mxDownload>https://example.org/</mxDownload>")
                                    .toUtf8(),
                                "text/html"};
        };
    }
    // Returns the texts of every prompt asked so far, in order. An empty list means no message box
    // was shown.
    QStringList texts()
    {
        QStringList t;
        for (const auto &p : prompts.asked())
            t << p.text;
        return t;
    }
    // Keeps an answer function, the list of request targets it received, url() for addresses and
    // close(). Each WebRun has its own.
    LoopbackServer server;
};

TEST(WebCommands, AutoTranslateTranslatesTheDocumentKeepingTagsAndBreaksInOneUndoStep)
{
    WebRun run;
    // The typed text stays in the editor, not yet stored; the check at 121 proves the command
    // stores it before sending any text.
    run.type(QStringLiteral("typed "));
    // Snapshot of every subtitle before the command, compared element by element after Undo.
    QList<MQText> before;
    for (int i = 0; i < run.document().Count(); ++i)
        before << run.document().At(i);

    run.translateAll();
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('|').toStdString();
    // One request per subtitle: 50 subtitles give 50 requests.
    EXPECT_EQ(run.server.targets.size(), 50);
    for (const QByteArray &target : run.server.targets)
        EXPECT_TRUE(target.contains("key=SECRET-KEY&format=text&q=")) << target.constData();
    // What the subtitler typed last was stored before the texts went out.
    EXPECT_TRUE(run.document().GetAllIntoLargeString(1, false).contains("TYPED"));
    // Starts at 2 because subtitle 1 holds the typed text, which is checked through
    // GetAllIntoLargeString instead.
    for (int i = 2; i <= 50; ++i) {
        const MQText &t = run.document().At(i);
        EXPECT_EQ(t.Lines[10], QStringLiteral("<LINE %1>").arg(i));
        // For example, subtitle 45 must read U+0000E000 followed by "AND 45 & MORE", while
        // subtitle 12 reads just "AND 12 & MORE".
        EXPECT_EQ(t.Lines[11], (i >= 40 ? QString(QChar(0xE000)) : QString()) +
                                   QStringLiteral("AND %1 & MORE").arg(i));
        EXPECT_EQ(t.Tags, before[i].Tags);
    }
    EXPECT_TRUE(run.window().Session().Modified);

    // A single Edit > Undo restores all translated subtitles and removes the typed text as well,
    // so storing the editor and translating form one undo step.
    run.trigger("EditUndo");
    for (int i = 2; i <= 50; ++i)
        EXPECT_EQ(run.document().At(i), before[i]) << i;
    EXPECT_FALSE(run.document().GetAllIntoLargeString(1, false).contains("TYPED"));
}

TEST(WebCommands, AMalformedAnswerIsToldAndChangesNothing)
{
    // Each case pairs a canned answer with the one message the user must see for it.
    const struct
    {
        CannedAnswer answer;
        QString message;
    } cases[] = {
        {{200, "<html>not json</html>"},
         "Error using google translate, the service's answer could not be read."},
        {{403, R"({"error":{"code":403,"message":"The request is missing a valid API key."}})"},
         "Error using google translate: The request is missing a valid API key. (HTTP 403)"},
        {{429, R"({"error":{"code":429,"message":"Quota exceeded."}})"},
         "Error using google translate: Quota exceeded. (HTTP 429)"},
        {{200, R"({"data":{"translations":[]}})"}, Mq::Editing::Translate::NoTranslationError},
        {{503, "busy"},
         "Error using google translate: The server answered with an error (HTTP 503)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A fresh run for each case, so no prompt, undo step or Modified flag carries over from
        // the previous case.
        WebRun run;
        // Captures c by reference; it lives in the cases array for the whole loop.
        run.server.answer = [&](const QByteArray &) { return c.answer; };
        QList<MQText> before;
        for (int i = 0; i < run.document().Count(); ++i)
            before << run.document().At(i);
        run.translateAll();
        // One message for the whole run, not one for each of the 50 subtitles.
        EXPECT_EQ(run.texts(), QStringList{c.message});
        for (int i = 0; i < run.document().Count(); ++i)
            EXPECT_EQ(run.document().At(i), before[i]);
        // Nothing was changed: the session stays unmodified and Undo is disabled, so no empty undo
        // step was recorded.
        EXPECT_FALSE(run.window().Session().Modified);
        EXPECT_FALSE(run.enabled("EditUndo"));
    }
}

TEST(WebCommands, TheTranslationDialogKeepsItsTargetLanguageAndHandsTheWindowBack)
{
    WebRun run;
    int german = -1;
    {
        Testing::ModalAnswers answers({{QStringLiteral("AutotranslateForm"), [&](QWidget &w) {
                                            auto &form = static_cast<TAutotranslateForm &>(w);
                                            german = form.TranslateToCombo->findData("de");
                                            form.TranslateToCombo->setCurrentIndex(german);
                                            form.btnCancel->click();
                                            return true;
                                        }}});
        run.trigger("ToolsAutoTranslate");
        // Each ModalAnswers sits in its own block, so the first is gone before the second dialog
        // opening is answered.
        ASSERT_EQ(answers.answered.size(), 1);
    }
    ASSERT_GE(german, 0);
    QString shownTo;
    {
        Testing::ModalAnswers answers({{QStringLiteral("AutotranslateForm"), [&](QWidget &w) {
                                            auto &form = static_cast<TAutotranslateForm &>(w);
                                            shownTo =
                                                form.TranslateToCombo->currentData().toString();
                                            form.Wait = [](int) {};
                                            // Subtitles 3 to 4 inclusive give exactly the two
                                            // requests asserted at 202.
                                            form.FromSubtitle->setValue(3);
                                            form.ToSubtitle->setValue(4);
                                            form.btnTranslateRange->click();
                                            return true;
                                        }}});
        run.trigger("ToolsAutoTranslate");
        ASSERT_EQ(answers.answered.size(), 1);
    }
    EXPECT_EQ(shownTo, "de");
    ASSERT_EQ(run.server.targets.size(), 2);
    // The target language is the last parameter of the request, here the German picked and
    // cancelled in the first dialog.
    EXPECT_TRUE(run.server.targets[0].endsWith("&target=de")) << run.server.targets[0].data();
    // Typing goes on in the main window once the translation is done.
    for (int i = 0; i < 100 && QApplication::activeWindow() != &run.window(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Polls events for up to 100 rounds of 10 ms before checking that the main window has taken
    // activation back from the closed dialog.
    EXPECT_EQ(QApplication::activeWindow(), &run.window());
}

TEST(WebCommands, AnEmptyRangeAndALostMarkerAreToldAndNothingIsLost)
{
    WebRun run;
    // The service drops the italic marker of subtitle 7 only.
    run.server.answer = [](const QByteArray &target) {
        QString q = Mq::Editing::Translate::Testing::QueryValue(target, "q");
        if (q.contains("Line 7"))
            q.remove(QChar(Mq::Editing::Translate::ItalicOpenMark));
        return Mq::Editing::Translate::Testing::GoogleAnswer(q.toUpper());
    };
    const MQText seven = run.document().At(7);
    Testing::ModalAnswers answers({{QStringLiteral("AutotranslateForm"), [&](QWidget &w) {
                                        auto &form = static_cast<TAutotranslateForm &>(w);
                                        form.Wait = [](int) {};
                                        form.FromSubtitle->setValue(9);
                                        form.ToSubtitle->setValue(5);
                                        form.btnTranslateRange->click();
                                        EXPECT_TRUE(form.isVisible());
                                        form.FromSubtitle->setValue(6);
                                        form.ToSubtitle->setValue(8);
                                        form.btnTranslateRange->click();
                                        return true;
                                    }}});
    run.trigger("ToolsAutoTranslate");
    // Both messages, in this order: the empty range first, then the report listing subtitle 7 as
    // kept.
    EXPECT_EQ(run.texts(),
              (QStringList{"Nothing to translate: From (9) is after To (5).",
                           "The translation service dropped or changed the italics, tags or line "
                           "breaks of 1 subtitle(s); they keep their original text: 7."}));
    // Only the subtitle whose marker was lost keeps its original text; its neighbours 6 and 8 are
    // translated.
    EXPECT_EQ(run.document().At(7), seven);
    EXPECT_EQ(run.document().At(8).Lines[10], "<LINE 8>");
    EXPECT_EQ(run.document().At(6).Lines[10], "<LINE 6>");
}

TEST(WebCommands, UpdateProgramSaysLatestOnlyWhenNoNewerVersionIsOffered)
{
    WebRun run;
    run.offerOwnVersion();
    run.trigger("HelpUpdateProgram");
    EXPECT_EQ(run.texts(), QStringList{"You are using the latest version of Marrowquill."});

    // Cleared so texts() holds only the second command's message.
    run.prompts.clear();
    // With the server closed, the next request cannot connect, and the command tells the user the
    // server could not be reached.
    run.server.close();
    run.trigger("HelpUpdateProgram");
    EXPECT_EQ(run.texts(),
              QStringList{"Cannot download data from the web!\nThe server could not be reached."});
}

// In a process of its own: the network module stays loaded once a request has loaded it.
TEST(WebCommands, UpdateProgramTellsWhyWithoutItsNetworkModuleAndTriesAgainNextTime)
{
    // The lambda returns a description of what went wrong, and an empty string when every check
    // passed.
    Mq::Testing::ExpectNothingWrongInAFreshProcess([]() -> QString {
        // Set before the run starts. The checks below expect the network library to fail loading,
        // with a message naming something containing "mq-unloadable-".
        qputenv("MQ_HTTP_UNLOADABLE", "1");
        WebRun run;
        run.offerOwnVersion();
        QString problem;
        run.trigger("HelpUpdateProgram");
        const QString told = run.texts().join(QLatin1Char('|'));
        if (!told.startsWith(QStringLiteral("Cannot download data from the web!\nThe network "
                                            "library could not be loaded: ")) ||
            !told.contains(QStringLiteral("mq-unloadable-")))
            problem += QStringLiteral("told: ") + told + QStringLiteral("; ");
        // While the library could not be loaded, no request may reach the server.
        if (!run.server.targets.isEmpty())
            problem += QStringLiteral("a request went out; ");
        // Once the variable is unset, the next Update program must load the module and report the
        // latest version, so the earlier failure is not remembered.
        qunsetenv("MQ_HTTP_UNLOADABLE");
        run.prompts.clear();
        run.trigger("HelpUpdateProgram");
        if (run.texts() != QStringList{"You are using the latest version of Marrowquill."})
            problem += QStringLiteral("then: ") + run.texts().join(QLatin1Char('|'));
        return problem;
    });
}

TEST(WebCommands, TheApplicationStartsTheWeeklyCheckWithItsStore)
{
    WebRun run;
    // The update window is found among the main window's children by its object name, so the test
    // uses the one the application created.
    auto *window = dynamic_cast<Update::TFormUpdateWindow *>(
        run.window().findChild<QDialog *>(QStringLiteral("FormUpdateWindow")));
    ASSERT_NE(window, nullptr);
    Update::TFormUpdateWindow &updates = *window;
    ASSERT_EQ(updates.Store(), &run.app->store());
    // Now returns a fixed instant, so the date written back under LastCheckSetting is known in ISO
    // form.
    updates.Now = [] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); };
    // One timer tick sends exactly one request to the update page and stores the check time.
    updates.Timer1Timer();
    EXPECT_EQ(run.server.targets.size(), 1);
    EXPECT_EQ(run.app->store().Read(Update::LastCheckSetting), "2026-03-10T12:00:00");
}

} // namespace
