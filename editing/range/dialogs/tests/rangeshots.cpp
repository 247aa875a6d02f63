// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the range dialog (colour configuration and four choices) and the recut dialog:
// range_shots OUTDIR
#include <editing/range/dialogs/rangemodifierform.h>
#include <editing/range/dialogs/recutform.h>

#include <core/memmanager.h>
#include <core/widgets/tcedit.h>
#include <platform/prompts/prompts.h>
#include <tests/support/testfonts.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace Mq;

namespace {

bool save(QWidget &w, const QString &path)
{
    // The widget is shown and a local event loop runs for 100 ms so layout and painting settle
    // before the grab.
    w.show();
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    // A failed write is reported on stderr, and false is returned instead of stopping the run.
    const bool ok = w.grab().save(path);
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: range_shots OUTDIR\n");
        return 2;
    }
    // Bundled test fonts at a fixed size keep the rendered images the same from one machine to the
    // next.
    Core::TestFonts::LoadTestFonts();
    app.setFont(Core::TestFonts::SansFont(13));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    Core::TMemManager doc;
    doc.SetCount(120);
    // 120 subtitles starting every three seconds, each two seconds long, with subtitle 17 current.
    for (int i = 0; i < 120; ++i) {
        doc.InsertTime(i, 10000 + 3000 * i, false, 1);
        doc.InsertTime(i, 12000 + 3000 * i, false, 0);
    }
    doc.SetCurrent(17);

    Editing::Range::Dialogs::TRangeModifierForm range;
    QList<QAction *> colours;
    const std::pair<const char *, Qt::GlobalColor> swatches[] = {
        {"White", Qt::white}, {"Blue", Qt::blue}, {"Red", Qt::red}, {"Yellow", Qt::yellow}};
    for (const auto &[name, colour] : swatches) {
        QPixmap p(16, 16);
        p.fill(colour);
        colours.append(new QAction(QIcon(p), QString::fromLatin1(name), &app));
    }
    range.SetupForm(QStringLiteral("Color format a range of subtitles"),
                    QStringLiteral("Select what will be colored"), doc);
    // The third swatch, Red, is the current colour shown on the button.
    range.EnableColorButton(QStringLiteral("Font color"), colours, colours[2]);
    bool ok = save(range, out.filePath(QStringLiteral("range-colour.png")));
    // Each configuration is hidden before the next setup, so each shot starts the dialog afresh.
    range.hide();
    range.SetupForm(QStringLiteral("Delete a range"), QStringLiteral("Select what will be deleted"),
                    doc);
    range.EnableFourChoiceButtons(QStringLiteral("Subtitle"), QStringLiteral("Text"),
                                  QStringLiteral("Notes"), QStringLiteral("Timecodes"));
    // save is called before the && so every image is still written after an earlier failure; ok
    // remembers any failure for the exit code.
    ok = save(range, out.filePath(QStringLiteral("range-delete.png"))) && ok;
    range.hide();

    Platform::Prompts::TestPrompts prompts;
    Editing::Range::Dialogs::TRecutForm recut(prompts);
    recut.SetDocument(&doc);
    recut.SetRange(QStringLiteral("17"), QStringLiteral("119"));
    recut.show();
    recut.NewTime()->SetMilisecs(64000);
    recut.Offset()->SetMilisecs(3000);
    ok = save(recut, out.filePath(QStringLiteral("recut.png"))) && ok;
    return ok ? 0 : 1;
}
