// SPDX-License-Identifier: GPL-3.0-or-later
// What the screen shows after a change must be what a fresh rendering of the same state shows:
// the pixels kept in the window's backing store are compared with the window grabbed anew.
#include <editing/widgets/subtitlecontrol.h>

#include <core/taggedtext.h>
#include <core/textdraw/taggeddraw.h>
#include <tests/support/testfonts.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace Mq::Editing::Widgets {

namespace {

using namespace Control;

const TSubtitleEditOptions EditorOptions =
    eoInserting | eoWrapText | eoPaint | eoTags | eoMarkSafeZone | eoUseRegions;
const TSubtitleEditOptions PreviewOptions =
    eoInserting | eoReadOnly | eoWrapText | eoPaint | eoItalic | eoTags;

const QString Yellow = QStringLiteral("font color=\"#FFFF00\" back-color=\"#000000\"");
const QString Cyan = QStringLiteral("font color=\"#00FFFF\" back-color=\"#000000\"");

// The video area: opaque, so Qt leaves it out of its parent's repaints.
class Video final : public QWidget
{
public:
    explicit Video(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 160)); }
};

// The main window's arrangement in small: a preview box above the video area and the editor
// laid over the video area.
struct Scene
{
    QWidget window;
    Video *video;
    TSubtitleControl *editor;
    TSubtitleControl *preview;

    Scene()
    {
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::green);
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        window.resize(640, 400);
        preview = new TSubtitleControl(&window);
        preview->SetTextFont(Core::TestFonts::SansFont(20));
        preview->SetMaxLineCount(1);
        preview->SetLineSpacing(0);
        preview->SetOptions(PreviewOptions);
        preview->setGeometry(20, 4, 600, 32);
        preview->setFocusPolicy(Qt::NoFocus);
        video = new Video(&window);
        video->setGeometry(20, 40, 600, 340);
        editor = new TSubtitleControl(&window);
        editor->SetTextFont(Core::TestFonts::SansFont(20));
        editor->SetOptions(EditorOptions);
        editor->setGeometry(video->geometry());
        window.show();
        editor->setFocus();
        QCoreApplication::processEvents();
    }

    SubtitleControlModel &model() { return editor->Model(); }

    // A subtitle as the main window loads one: tags, rows, justification, caret.
    void load(TSubtitleControl *control, const QStringList &tags, const QString &rows,
              int alignment, QPoint caret = QPoint(0, 11))
    {
        SubtitleControlModel &m = control->Model();
        m.SetTags(tags);
        m.SetLines(rows);
        for (int i = 0; i < m.LineCount(); ++i)
            m.SetLineAlignment(i, alignment);
        if (caret.y() < m.LineCount())
            m.SetCaretXY(caret);
    }

    // Pixels on screen that differ from a fresh rendering.
    int stalePixels()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage truth = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != truth.size())
            return -1;
        int n = 0;
        for (int y = 0; y < truth.height(); ++y) {
            for (int x = 0; x < truth.width(); ++x)
                n += shown.pixel(x, y) != truth.pixel(x, y) ? 1 : 0;
        }
        return n;
    }
};

QString rows(const QString &row10, const QString &row11)
{
    return QStringLiteral("\n\n\n\n\n\n\n\n\n\n") + row10 + QLatin1Char('\n') + row11;
}

struct RepaintCase
{
    const char *name;
    std::function<void(Scene &)> before;
    std::function<void(Scene &)> change;
};

class RepaintTable : public ::testing::TestWithParam<RepaintCase>
{
};

TEST_P(RepaintTable, ScreenShowsWhatAFreshRenderingShows)
{
    const RepaintCase &c = GetParam();
    Scene s;
    c.before(s);
    ASSERT_EQ(s.stalePixels(), 0) << "before the change";
    c.change(s);
    EXPECT_EQ(s.stalePixels(), 0);
}

const RepaintCase RepaintCases[] = {
    {"FewerRows",
     [](Scene &s) { s.load(s.editor, {}, rows("A long upper row of text", "and a lower"), 2); },
     [](Scene &s) { s.load(s.editor, {}, rows(QString(), "short"), 2); }},
    {"UndoLikeReplacement",
     [](Scene &s) { s.load(s.editor, {}, rows("The text as it was typed", "over two rows"), 1); },
     [](Scene &s) { s.load(s.editor, {}, rows("Text", "as it was before"), 2, QPoint(4, 10)); }},
    {"ColouredRowsReplaced",
     [](Scene &s) {
         s.load(s.editor, {Yellow, Cyan},
                rows(Core::TagMarker(0) + "Yellow words " + Core::TagMarker(1) + "then cyan",
                     Core::TagMarker(0) + "all yellow below"),
                2);
     },
     [](Scene &s) { s.load(s.editor, {}, rows(QString(), "one bottom row"), 2); }},
    {"CaretLeavesTheRowEnd",
     [](Scene &s) { s.load(s.editor, {}, rows(QString(), "text here"), 1, QPoint(9, 11)); },
     [](Scene &s) {
         for (int i = 0; i < 4; ++i)
             QTest::keyClick(s.editor, Qt::Key_Backspace);
     }},
    {"CaretMovesToAnEmptyRowAndBack",
     [](Scene &s) { s.load(s.editor, {}, rows(QString(), "centred text"), 2, QPoint(12, 11)); },
     [](Scene &s) {
         QTest::keyClick(s.editor, Qt::Key_Up);
         QTest::keyClick(s.editor, Qt::Key_Down);
         QTest::keyClick(s.editor, Qt::Key_Home);
     }},
    {"FocusLeavesAnEmptyCaretRow",
     [](Scene &s) { s.load(s.editor, {}, rows(QString(), "text"), 2, QPoint(0, 10)); },
     [](Scene &s) { s.editor->clearFocus(); }},
    {"ColouredPreviewReplaced",
     [](Scene &s) {
         s.load(s.preview, {Yellow, Cyan},
                Core::TagMarker(0) + "Yellow " + Core::TagMarker(1) + "<cyan> words", 2);
     },
     [](Scene &s) { s.load(s.preview, {}, QStringLiteral("short"), 2); }},
    // The editor's top row lies just under the preview strip.
    {"PreviewAboveATopRowCaption",
     [](Scene &s) {
         s.load(s.editor, {}, QStringLiteral("TOP ROW CAPTION") + rows(QString(), "bottom"), 2);
         s.load(s.preview, {}, QStringLiteral("the previous subtitle"), 2);
     },
     [](Scene &s) { s.load(s.preview, {Yellow}, Core::TagMarker(0) + "Yellow words", 2); }},
};

INSTANTIATE_TEST_SUITE_P(Repaint, RepaintTable, ::testing::ValuesIn(RepaintCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Columns of a control's rendering that hold text (anything brighter than the row band).
QList<int> litColumns(const QImage &image)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) > 100) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

// With colour-tag spacing a marker shown as "»" takes its own room, and a hidden one draws nothing:
// the text after a marker never runs into it.
TEST(Repaint, TextAfterATagMarkerStaysClearOfIt)
{
    const bool spacing = Core::ColorTagSpacing();
    Core::SetColorTagSpacing(true);
    Scene s;
    s.editor->SetOptions(EditorOptions & ~TSubtitleEditOptions(eoTags));
    for (TSubtitleControl *control : {s.preview, s.editor}) {
        SCOPED_TRACE(control == s.preview ? "preview box" : "editor, tags hidden");
        auto render = [&](const QString &body) {
            const QString row = QStringLiteral("a") + Core::TagMarker(0) + body;
            s.load(control, {Yellow}, control == s.preview ? row : rows(QString(), row), 1);
            s.editor->clearFocus();
            return control->grab().toImage();
        };
        // What stands before the body: "a" and the marker, if it is drawn.
        const QImage leadOnly = render(QStringLiteral(" "));
        const QList<int> lead = litColumns(leadOnly);
        const QImage withBody = render(QStringLiteral("Wide"));
        ASSERT_FALSE(lead.isEmpty());
        int bodyLeft = -1;
        for (int x = 0; x < withBody.width() && bodyLeft < 0; ++x) {
            for (int y = 0; y < withBody.height(); ++y) {
                if (qGray(withBody.pixel(x, y)) > 100 && qGray(leadOnly.pixel(x, y)) <= 100) {
                    bodyLeft = x;
                    break;
                }
            }
        }
        EXPECT_GT(bodyLeft, lead.last());
    }
    Core::SetColorTagSpacing(spacing);
}

} // namespace

} // namespace Mq::Editing::Widgets
