// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the editor control with italic, coloured and right-justified rows over a "video" to
// subtitlecontrol.png in the folder given as the first argument (default: the current folder).
#include <editing/widgets/subtitlecontrol.h>

#include <core/taggedtext.h>
#include <tests/support/testfonts.h>

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>

using namespace Mq::Editing;

// Exits with 0 when the PNG is written and 1 when saving fails.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The test fonts are loaded before any control sets its font, so the render uses them.
    Mq::Core::TestFonts::LoadTestFonts();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    QWidget video;
    QPalette pal = video.palette();
    // A vertical gradient over the window's 480 px height, visible wherever the editor's boxes do
    // not cover it.
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(30, 60, 30));
    pal.setBrush(QPalette::Window, sky);
    video.setPalette(pal);
    video.setAutoFillBackground(true);
    video.resize(720, 480);

    auto *editor = new Widgets::TSubtitleControl(&video);
    editor->SetTextFont(Mq::Core::TestFonts::SansFont(20));
    // The editor covers the top 420 px. The preview box sits below it, from y = 428 to 468.
    editor->setGeometry(0, 0, 720, 420);
    editor->SetOptions(Control::eoInserting | Control::eoWrapText | Control::eoPaint |
                       Control::eoTags | Control::eoMarkSafeZone | Control::eoUseRegions);
    editor->Model().SetLineWrapCallBack([](const QString &line, bool &, bool, int &over) {
        // Rows over 30 characters, not counting tag markers, get a red end. The last row has 34
        // characters, so its last 4 are red.
        over = std::max(0, int(Mq::Core::StripTagMarkers(line).size()) - 30);
    });
    Control::SubtitleControlModel &m = editor->Model();
    m.SetTags({QStringLiteral("font color=\"#FFFF00\" back-color=\"#000000\""),
               QStringLiteral("font color=\"#FFFFFF\" back-color=\"#000000\"")});
    // Seven empty rows put the text in rows 7 to 10. Row 8 switches colour at each of the two tag
    // markers.
    m.SetLines(QStringLiteral("\n\n\n\n\n\n\nA left row with <italic markers> shown\n") +
               QStringLiteral("Centred: ") + Mq::Core::TagMarker(0) +
               QStringLiteral("yellow words ") + Mq::Core::TagMarker(1) +
               QStringLiteral("then white\nRight-justified row\n") +
               QStringLiteral("Past the line limit the end is red"));
    m.SetLineAlignment(8, 2);
    m.SetLineAlignment(9, 3);
    // Caret in the right-justified row 9, at column 5.
    m.SetCaretXY(QPoint(5, 9));

    auto *preview = new Widgets::TSubtitleControl(&video);
    preview->SetTextFont(Mq::Core::TestFonts::SansFont(20));
    preview->setGeometry(0, 428, 720, 40);
    preview->SetMaxLineCount(1);
    // A single row with no line spacing in the 40 px box.
    preview->SetLineSpacing(0);
    preview->SetOptions(Control::eoInserting | Control::eoReadOnly | Control::eoWrapText |
                        Control::eoPaint | Control::eoItalic);
    preview->Model().SetLines(QStringLiteral("Preview box: <italic> and plain"));
    preview->Model().SetLineAlignment(0, 2);

    video.show();
    editor->setFocus();
    QApplication::processEvents();
    // A second round runs work queued by the first one before the window is grabbed.
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(QStringLiteral("subtitlecontrol.png"));
    return video.grab().save(file) ? 0 : 1;
}
