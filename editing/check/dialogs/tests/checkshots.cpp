// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the "Global check" dialog stopped at an error with its summary list: check_shots out.png
#include <editing/check/dialogs/globalcheckform.h>
#include <editing/check/marrowquillcheck.h>

#include <editing/check/tests/checkfixture.h>
#include <tests/support/testfonts.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace Mq::Editing::Check;

// Writes the shot to the path in argv[1]; it exits with 2 when the path is missing and 1 when
// saving fails.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: check_shots out.png\n");
        return 2;
    }
    // Uses the test fonts as the application font, so the shot does not depend on the system's
    // fonts.
    Mq::Core::TestFonts::LoadTestFonts();
    app.setFont(Mq::Core::TestFonts::SansFont(13));
    Mq::Core::TMemManager doc;
    using Testing::Record;
    // Record 1 starts 2 past record 0's out cue, under the 4-frame minimum interval, and has a
    // double blank and an unclosed '<'. Record 2 has three lines and a '*', and record 3 is empty.
    Testing::Fill(doc, {Record(0, 60, {{10, "- Where were you?"}, {11, "- At home."}}),
                        Record(62, 100, {{11, "<Alone,  I think"}}),
                        Record(150, 190, {{9, "Three"}, {10, "lines"}, {11, "here *"}}),
                        Record(300, 360, {})});
    // Current subtitle 1, so refresh selects its first entry in the list.
    doc.SetCurrent(1);
    CheckSettings settings;
    settings.MinimumDuration = QStringLiteral("00:00:01:00");
    settings.MinimumInterval = QStringLiteral("00:00:00:04");
    TMarrowquillCheck check([&]() -> const Mq::Core::TMemManager & { return doc; },
                            [&] { return settings; });
    Dialogs::TGlobalCheckFormInstance dialog;
    dialog.SetReferences(&check, [&] { return settings; });
    // Receives the dialog's callbacks and ignores them, since nothing answers during the shot.
    struct : IGlobalCheckAnswers
    {
        void Answer(bool) override {}
        void Jump(int, const QString &) override {}
        void Settings() override {}
    } nobody;
    dialog.ShowError(QStringLiteral("Interval is too short!"), 1, nobody);
    // Runs events for 100 ms so the dialog is shown, laid out and painted before grab.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
