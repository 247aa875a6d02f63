// SPDX-License-Identifier: GPL-3.0-or-later
// TSubtitleControl: the window of the subtitle editor control. The rows, caret, keys and rules live
// in its SubtitleControlModel; this widget sizes the font to its height, paints the rows through
// the tagged-text drawing, draws and blinks the caret, cuts its shown area to the row boxes, and
// turns Qt's key, mouse and drag events into model calls. The same class serves the 12-row editor,
// the one-row read-only preview boxes and the layout sample.
//
// GUI thread only. The model is owned; callers read and change it through Model() and the control
// follows every change (region, caret, repaint). changed() is emitted queued, once per turn of the
// event loop, never from inside painting.
#pragma once

#include <editing/control/subtitlecontrolmodel.h>
#include <editing/widgets/metricscanvas.h>

#include <QColor>
#include <QElapsedTimer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>

class QMimeData;

namespace Mq::Editing::Widgets {

// Selection colours.
struct TColors
{
    QColor Background;
    QColor Foreground;
};

class TSubtitleControl : public QWidget
{
    Q_OBJECT

public:
    // The MIME type of text dragged between the program's own editor controls; other sources are
    // refused.
    static const QString DragMimeType;

    explicit TSubtitleControl(QWidget *parent = nullptr);
    ~TSubtitleControl() override;

    Control::SubtitleControlModel &Model() { return m_model; }
    const Control::SubtitleControlModel &Model() const { return m_model; }

    void SetOptions(Control::TSubtitleEditOptions options);
    void SetMaxLineCount(int count);
    void SetLineSpacing(int value);
    // The vertical placement of the rows; the font follows the rows' new share of the height.
    void SetOffsetYPercentage(int value);
    // The font's family and weight; its pixel size always follows the control's height.
    void SetTextFont(const QFont &font);
    QFont TextFont() const { return m_measure.font(); }
    // The font's family and style, for a caller that sizes it itself: reading it chooses no size.
    QFont TextFace() const { return m_measure.fontAsSet(); }
    QColor FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor &color);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    TColors Colors() const { return m_colors; }
    void SetColors(const TColors &colors);
    // Runs the wrap again (line-break preferences changed).
    void Rewrap();

    // The owner's key hooks, run before the control's own handling; setting key to 0 swallows it.
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyUp;

    // Drops the selected text of source (this control or another) at a pixel position, as a drop
    // event does; modifiers choose copy or move. False when refused.
    bool DropText(TSubtitleControl &source, const QPoint &pixel, Qt::KeyboardModifiers modifiers);
    // Whether the caret is drawn right now (blink phase aside: it exists and is on).
    bool CaretShown() const;

signals:
    void changed();
    // A typed character went in.
    void characterTyped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool focusNextPrevChild(bool next) override;

    // Each change of the model's rows (queues changed()); an owner that must act at once
    // extends it.
    virtual void modelChanged();

private:
    // Sizes the font to the control. While a new wrap would change nothing, the font is only
    // chosen when it is first read, measured with or painted: a window being built sizes its
    // controls several times before it paints them, and each size costs a font.
    void fitFont();
    void chooseFont();
    void caretChanged();
    void updateRegion();
    // Repaints what lies beneath the part of this control that no longer covers it.
    void exposeBeneath(const QRegion &uncovered);
    void restartCaret();
    void typeCharacter(QChar ch);
    void startDrag();
    static TSubtitleControl *ownSource(const QMimeData *mime, QObject *source);

    Control::SubtitleControlModel m_model;
    MetricsCanvas m_measure;
    QColor m_fontColor = Qt::white;
    QColor m_color = Qt::black;
    TColors m_colors;
    QTimer m_blink;
    bool m_caretOn = false;
    bool m_changePending = false;
    bool m_regionReady = false;
    bool m_fontPending = false; // the size changed since the font was chosen
    int m_pendingCell = 1;      // the row cell the font is to fill
    QRegion m_shown;            // what the control covered after the last region update
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_dragOrigin;
    QPoint m_pressPos;
    bool m_dragPending = false;
    bool m_selecting = false;
};

} // namespace Mq::Editing::Widgets
