// SPDX-License-Identifier: GPL-3.0-or-later
// One keystroke on a full 12-row subtitle: the character goes in, the rows are wrapped and the
// tags cleaned up, and the window region (what a repaint measures) is worked out again. Measured
// with the fixed-width canvas and with Qt's font metrics.
#include <editing/control/subtitlecontrolmodel.h>

#include <core/taggedtext.h>
#include <core/textdraw/fixedtextcanvas.h>
#include <core/textdraw/textcanvas.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Mq::Editing::Control;

// Measures text with QFontMetrics; colour, italics and drawing do nothing, so only width and line
// spacing cost time.
class MetricsCanvas final : public Mq::Core::TextCanvas
{
public:
    explicit MetricsCanvas(const QFont &font) : m_metrics(font) {}
    QColor color() const override { return Qt::white; }
    void setColor(const QColor &) override {}
    bool italic() const override { return false; }
    void setItalic(bool) override {}
    int width(const QString &text) override { return m_metrics.horizontalAdvance(text); }
    int lineSpacing() override { return m_metrics.lineSpacing(); }
    void drawText(int, int, const QRect &, const QString &, bool) override {}

private:
    QFontMetrics m_metrics;
};

void fill(SubtitleControlModel &model)
{
    model.SetTags(
        {QStringLiteral("font color=\"#FFFF00\""), QStringLiteral("font color=\"#FFFFFF\"")});
    QStringList rows;
    for (int i = 0; i < 12; ++i)
        rows << QStringLiteral("Row %1 with ").arg(i) + Mq::Core::TagMarker(i % 2) +
                    QStringLiteral("some words that");
    model.SetLines(rows.join(QLatin1Char('\n')));
    // over is the number of characters past 37 and tooLong is set when it is positive; a
    // 40-character line gives over 3.
    model.SetLineWrapCallBack([](const QString &line, bool &tooLong, bool, int &over) {
        over = std::max(0, int(line.size()) - 37);
        tooLong = over > 0;
    });
    // The caret is placed at x 8, y 11 before each benchmark starts.
    model.SetCaretXY(QPoint(8, 11));
}

void keystroke(benchmark::State &state, SubtitleControlModel &model)
{
    for (auto _ : state) {
        model.ClearHandled();
        // Typing 'x' and then Backspace puts the text back as it was, so every iteration begins
        // from the same state.
        model.KeyPress(QLatin1Char('x'));
        // ExecuteKey takes the key by reference, so it has to be held in a variable.
        int key = Qt::Key_Backspace;
        model.ExecuteKey(key, Qt::NoModifier);
        // Passing the region to DoNotOptimize keeps the compiler from discarding the work of
        // computing it.
        benchmark::DoNotOptimize(model.RegionRects(true));
    }
}

void BM_KeystrokeFixedCanvas(benchmark::State &state)
{
    Mq::Core::FixedTextCanvas canvas;
    SubtitleControlModel model;
    model.SetCanvas(&canvas);
    model.SetSize(400, 480);
    fill(model);
    keystroke(state, model);
}
BENCHMARK(BM_KeystrokeFixedCanvas)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeQtMetrics(benchmark::State &state)
{
    // QGuiApplication keeps references to argc and argv, so both are static and outlive it.
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    // The offscreen platform is selected before the application is created, so no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Font metrics need a QGuiApplication; the static instance is built on the first run and
    // reused by later ones.
    static auto app = std::make_unique<QGuiApplication>(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(40);
    MetricsCanvas canvas(font);
    SubtitleControlModel model;
    model.SetCanvas(&canvas);
    model.SetSize(720, 480);
    fill(model);
    keystroke(state, model);
}
BENCHMARK(BM_KeystrokeQtMetrics)->Unit(benchmark::kMicrosecond);

} // namespace
