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

#include <QPushButton>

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
        app->store().Write(QStringLiteral("TranslateGoogleKey"), QStringLiteral("SECRET-KEY"));
        app->store().Write(QStringLiteral("TranslateGoogleAddress"),
                           server.url("/language/translate/v2").toString());
        app->store().Write(QStringLiteral("UpdateInformationPage"),
                           server.url("/update/marrowquill/webupdate.htm").toString());
        Mq::Editing::Translate::Testing::EchoGoogle(server);
        // Subtitle i: "<Line i>" in italics over "and i & more", with a colour tag from 40 on.
        auto doc = DocumentHolder::fresh();
        for (int i = 1; i <= 50; ++i) {
            MQText t = Mq::Core::InitMQText();
            t.InCue = 1000 * i;
            t.OutCue = 1000 * i + 800;
            t.Lines[10] = QStringLiteral("<Line %1>").arg(i);
            t.Lines[11] = QStringLiteral("and %1 & more").arg(i);
            if (i >= 40) {
                t.Tags = {QStringLiteral("font color=\"#FF0000\"")};
                t.Lines[11].prepend(QChar(0xE000));
            }
            doc->Add(t);
        }
        app->document().replace(std::move(doc));
        window().show();
        // Settled: a late first resize would store the editor on its own.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        QTest::qWait(50);
        window().GoToSubtitle(1);
    }
    // Auto translate, "Translate all" pressed in its dialog (without the second's pause).
    void translateAll()
    {
        Testing::ModalAnswers answers({{QStringLiteral("AutotranslateForm"), [](QWidget &w) {
                                            auto &form = static_cast<TAutotranslateForm &>(w);
                                            form.Wait = [](int) {};
                                            form.btnTranslate->click();
                                            return true;
                                        }}});
        trigger("ToolsAutoTranslate");
        EXPECT_EQ(answers.answered, QStringList{"AutotranslateForm"});
    }
    QStringList texts()
    {
        QStringList t;
        for (const auto &p : prompts.asked())
            t << p.text;
        return t;
    }
    LoopbackServer server;
};

TEST(WebCommands, AutoTranslateTranslatesTheDocumentKeepingTagsAndBreaksInOneUndoStep)
{
    WebRun run;
    run.type(QStringLiteral("typed "));
    QList<MQText> before;
    for (int i = 0; i < run.document().Count(); ++i)
        before << run.document().At(i);

    run.translateAll();
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('|').toStdString();
    EXPECT_EQ(run.server.targets.size(), 50);
    for (const QByteArray &target : run.server.targets)
        EXPECT_TRUE(target.contains("key=SECRET-KEY&format=text&q=")) << target.constData();
    // What the subtitler typed last was stored before the texts went out.
    EXPECT_TRUE(run.document().GetAllIntoLargeString(1, false).contains("TYPED"));
    for (int i = 2; i <= 50; ++i) {
        const MQText &t = run.document().At(i);
        EXPECT_EQ(t.Lines[10], QStringLiteral("<LINE %1>").arg(i));
        EXPECT_EQ(t.Lines[11], (i >= 40 ? QString(QChar(0xE000)) : QString()) +
                                   QStringLiteral("AND %1 & MORE").arg(i));
        EXPECT_EQ(t.Tags, before[i].Tags);
    }
    EXPECT_TRUE(run.window().Session().Modified);

    run.trigger("EditUndo");
    for (int i = 2; i <= 50; ++i)
        EXPECT_EQ(run.document().At(i), before[i]) << i;
    EXPECT_FALSE(run.document().GetAllIntoLargeString(1, false).contains("TYPED"));
}

TEST(WebCommands, AMalformedAnswerIsToldAndChangesNothing)
{
    const struct
    {
        CannedAnswer answer;
        QString message;
    } cases[] = {
        {{200, "<html>not json</html>"},
         "Error using google translate, the service's answer could not be read."},
        {{403, R"({"error":{"message":"billing"}})"},
         Mq::Editing::Translate::GooglePaidAccountError},
        {{503, "busy"},
         "Error using google translate: The server answered with an error (HTTP 503)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        WebRun run;
        run.server.answer = [&](const QByteArray &) { return c.answer; };
        QList<MQText> before;
        for (int i = 0; i < run.document().Count(); ++i)
            before << run.document().At(i);
        run.translateAll();
        EXPECT_EQ(run.texts(), QStringList{c.message});
        for (int i = 0; i < run.document().Count(); ++i)
            EXPECT_EQ(run.document().At(i), before[i]);
        EXPECT_FALSE(run.window().Session().Modified);
        EXPECT_FALSE(run.enabled("EditUndo"));
    }
}

TEST(WebCommands, UpdateProgramSaysLatestOnlyWhenNoNewerVersionIsOffered)
{
    WebRun run;
    QString own;
    Mq::Core::GetProgramVersionText(own);
    run.server.answer = [&](const QByteArray &) {
        return CannedAnswer{200,
                            ("<mxProduct>Marrowquill</mxProduct><mxVersion>" + own +
                             "</mxVersion><mxDownload>https://example.org/</mxDownload>")
                                .toUtf8(),
                            "text/html"};
    };
    run.trigger("HelpUpdateProgram");
    EXPECT_EQ(run.texts(), QStringList{"You are using the latest version of Marrowquill."});

    run.prompts.clear();
    run.server.close();
    run.trigger("HelpUpdateProgram");
    EXPECT_EQ(run.texts(),
              QStringList{"Cannot download data from the web!\nThe server could not be reached."});
}

TEST(WebCommands, TheApplicationStartsTheWeeklyCheckWithItsStore)
{
    WebRun run;
    Update::TFormUpdateWindow &updates = run.window().Web().UpdateWindow();
    ASSERT_EQ(updates.Store(), &run.app->store());
    updates.Now = [] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); };
    updates.Timer1Timer();
    EXPECT_EQ(run.server.targets.size(), 1);
    EXPECT_EQ(run.app->store().Read(Update::LastCheckSetting), "2026-03-10T12:00:00");
}

} // namespace
