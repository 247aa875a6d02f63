// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the compare window after a comparison of two small documents, with one row marked and
// one selected: compare_shots /tmp/compare.png
#include <editing/compare/widgets/compareform.h>

#include "comparefixture.h"

#include <platform/prompts/prompts.h>
#include <tests/support/testfonts.h>

#include <QApplication>
#include <QEventLoop>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Mq::Editing::CompareWidgets;
using namespace Mq::Editing::CompareWidgets::Testing;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The QApplication exists before the argument check; with no output path the tool prints usage
    // and returns 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: compare_shots out.png\n");
        return 2;
    }
    // Bundled test fonts make the rendering independent of the fonts installed on the machine.
    Mq::Core::TestFonts::LoadTestFonts();
    QTemporaryDir dir;
    Mq::Core::TMemManager editor;
    fillDocument(editor,
                 {QStringLiteral("Where were you last night?"), QStringLiteral("-At home.|-Alone?"),
                  QStringLiteral("Yes, alone."), QStringLiteral("I don't believe you."),
                  QStringLiteral("Then don't."), QStringLiteral("We should go.")});
    editor.GetMetaData().FileName = QStringLiteral("/home/subtitler/film-v1.pac");
    const QString second = dir.filePath(QStringLiteral("film-v2.usf"));
    writeFixture(second, {QStringLiteral("Where were you last night?"),
                          QStringLiteral("-At home.|-All alone?"), QStringLiteral("Yes, alone."),
                          QStringLiteral("Then don't."), QStringLiteral("Fine."),
                          QStringLiteral("We should go.")});
    Mq::Platform::Prompts::TestPrompts prompts;
    TCompareForm form(readFixture, {}, prompts);
    form.resize(900, 420);
    QFont font = Mq::Core::TestFonts::SansFont(10);
    form.LoadCurrentDocument(editor, font);
    form.show();
    QEventLoop loop;
    QObject::connect(&form, &TCompareForm::finished, &loop, &QEventLoop::quit);
    form.LoadFile2(second);
    // The loop runs only while the comparison is still going; had finished() already come during
    // LoadFile2, exec() would never return.
    if (form.IsComparing())
        loop.exec();
    form.ResultGrid()->selectRow(1);
    // Row 1 is marked and row 3 is then selected, so both a mark and a selection appear in the
    // image.
    form.SetMark(0xFFFF00);
    form.ResultGrid()->selectRow(3);
    // A 100 ms pass of the event loop lets layout and painting settle before the grab.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    // Returns 1 when the PNG cannot be written.
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
