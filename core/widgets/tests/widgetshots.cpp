// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the time-code edit control, each shared dialog and a tagged-text sample, and saves what
// the screen shows of each as PNG files in the folder given (default: the current folder). Meant
// to run under Xvfb (xvfb-run core_widgets_shots out/); offscreen it renders the widgets instead.
#include <core/taggedtext.h>
#include <core/textdraw/paintertextcanvas.h>
#include <core/textdraw/taggeddraw.h>
#include <core/timecode.h>
#include <core/widgets/multiinputform.h>
#include <core/widgets/progressform.h>
#include <core/widgets/progressframe.h>
#include <core/widgets/tcedit.h>
#include <tests/support/testfonts.h>

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cstdio>

using namespace Mq::Core;
using namespace Mq::Core::Widgets;

namespace {

// Output folder, set once in main before the first shot.
QString g_folder;

// Shows and raises the widget and waits 300 ms for it to be drawn. It grabs the screen area of its
// window, falling back to the widget's own rendering when there is no screen, the grab is null or
// the platform is offscreen. It prints the path and "saved" or "FAILED".
void shoot(QWidget &widget, const QString &name)
{
    widget.show();
    widget.raise();
    QTest::qWait(300);
    // widget.screen() may be null, which leaves a null pixmap and takes the fallback below.
    QPixmap shot = widget.screen() ? widget.screen()->grabWindow(widget.winId()) : QPixmap();
    if (shot.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        shot = widget.grab();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    std::printf("%s %s\n", qPrintable(path), shot.save(path) ? "saved" : "FAILED");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The first argument names the folder; mkpath creates it with any missing parents and does
    // nothing when it exists.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_folder);
    // Test fonts are loaded and set as the application font before any widget is built, so the
    // shots do not depend on the machine's fonts.
    TestFonts::LoadTestFonts();
    QApplication::setFont(TestFonts::SansFont(12));

    QWidget boxes;
    boxes.setWindowTitle(QStringLiteral("Time-code edit"));
    // addRow reparents each box to boxes, which then owns and deletes them.
    auto *form = new QFormLayout(&boxes);
    auto *inCue = new TTCEdit;
    auto *outCue = new TTCEdit;
    auto *unset = new TTCEdit;
    // At 25 fps, 3723000 + 4 * 40 ms shows 01:02:03:04 and 3725000 shows 01:02:05:00; the third
    // box is left unset.
    inCue->SetMilisecs(3723000 + 4 * 40);
    outCue->SetMilisecs(3725000);
    inCue->SetLinkedEdit(outCue);
    form->addRow(QStringLiteral("In cue (25 fps)"), inCue);
    form->addRow(QStringLiteral("Out cue"), outCue);
    form->addRow(QStringLiteral("Unset"), unset);
    shoot(boxes, QStringLiteral("tcedit"));

    TProgressForm progress;
    progress.SetCaption(QStringLiteral("Exporting subtitles"));
    progress.SetMax(100);
    progress.SetPosition(40);
    progress.SetRunning(true);
    shoot(progress, QStringLiteral("progressform"));

    QWidget gauges;
    gauges.setWindowTitle(QStringLiteral("Reading-time gauge"));
    auto *gaugeLayout = new QFormLayout(&gauges);
    // Three gauges of 283x44 pixels, with values below, within and above 100, each labelled with
    // its value.
    for (double value : {25.0, 60.0, 150.0}) {
        auto *gauge = new TProgressFrame;
        gauge->setFixedSize(283, 44);
        gauge->SetValue(value);
        gaugeLayout->addRow(QString::number(value), gauge);
    }
    shoot(gauges, QStringLiteral("progressframe"));

    TMultiInputForm inputs;
    inputs.SetCaptions(QStringLiteral("Renumber"), QStringLiteral("Range"));
    inputs.AddInput(QStringLiteral("From"), QStringLiteral("From subtitle:"), QStringLiteral("1"),
                    QStringLiteral("First subtitle of the range"));
    inputs.AddInput(QStringLiteral("To"), QStringLiteral("To subtitle:"), QStringLiteral("250"),
                    QStringLiteral("Last subtitle of the range"));
    shoot(inputs, QStringLiteral("multiinputform"));

    // The tagged-text sample is painted straight into an image, not shown on screen, so it is
    // saved here instead of through shoot.
    QImage sample(420, 70, QImage::Format_RGB32);
    sample.fill(QColor(40, 40, 40));
    {
        // The painter lives in its own block so it has finished with sample before the image is
        // saved.
        QPainter painter(&sample);
        painter.setFont(TestFonts::SansFont(22));
        painter.setPen(Qt::white);
        PainterTextCanvas canvas(painter);
        // TagMarker(0), (1) and (2) pick these tags in order; the third colour is not hexadecimal,
        // so the sample also shows how such a tag draws.
        const QStringList tags = {QStringLiteral("font color=\"#FF4040\""), WhiteColorTag,
                                  QStringLiteral("font color=\"#GG0000\"")};
        // The first line is drawn with NoTagMarkers and ItalicMarkers, the second with no flags,
        // so both renderings land in one image.
        DrawTaggedText(10, 8,
                       QStringLiteral("Plain ") + TagMarker(0) + QStringLiteral("red <italic") +
                           TagMarker(1) + QStringLiteral(" white> ") + TagMarker(2) +
                           QStringLiteral("bad"),
                       QRect(), TextFlag::NoTagMarkers | TextFlag::ItalicMarkers, &canvas, tags);
        DrawTaggedText(10, 38, QStringLiteral("Shown") + TagMarker(0) + QStringLiteral("markers"),
                       QRect(), 0, &canvas, tags);
    }
    const QString samplePath = QDir(g_folder).filePath(QStringLiteral("taggedtext.png"));
    std::printf("%s %s\n", qPrintable(samplePath), sample.save(samplePath) ? "saved" : "FAILED");
    // Returns 0 even when a save failed; failures show only in the printed lines.
    return 0;
}
