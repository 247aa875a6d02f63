// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's central area: the video area with the editor laid over it, the four preview
// boxes, the five cue boxes, the counters, the mode panel, the running bar and the indent track
// bars, placed from a computed layout; the editor and the preview boxes also take the layout
// settings' look (gutter, spacing, offsets, indents). The widgets belong to the stage; their names
// are the system's component names. GUI thread only.
#pragma once

#include "editorcontrol.h"

#include <app/layout/layoutengine.h>

#include <QWidget>

#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSlider;

namespace Mq::Core::Widgets {
class TProgressFrame;
class TTCEdit;
} // namespace Mq::Core::Widgets

namespace Mq::App {

class SubtitleEditor;
struct LayoutSettings;

class Stage final : public QWidget
{
    Q_OBJECT

public:
    // video: the video area widget (AviCap1); the stage takes it over.
    Stage(QWidget *video, QWidget *parent = nullptr);

    QWidget *video() const { return m_video; }
    IEditorControl *editor() const;
    std::array<IEditorControl *, 4> previewBoxes() const;
    std::array<Core::Widgets::TTCEdit *, 5> cueBoxes() const { return m_cueBoxes; }
    QLabel *textIndex() const { return m_labels[TextIndexLabel]; }
    QLabel *characterCounter() const { return m_labels[CharacterCounterLabel]; }
    QLabel *textCounter() const { return m_labels[TextCounterLabel]; }
    QLabel *textType() const { return m_labels[TextTypeLabel]; }
    QSlider *leftIndent() const { return m_leftIndent; }
    QSlider *rightIndent() const { return m_rightIndent; }
    Core::Widgets::TProgressFrame *runningbar() const { return m_runningbar; }
    QLineEdit *durationBox() const { return m_durationBox; }
    QCheckBox *mouseLock() const { return m_mouseLock; }
    QFrame *modePanel() const { return m_modePanel; }
    // The mode panel's caption ("Edit", "Display"), filling the panel.
    QLabel *modeCaption() const { return m_modeCaption; }

    // The fixed sizes and switches the layout needs, from the widgets as they are.
    void fillInput(LayoutInput &input) const;
    // Places every control and gives the editor and the preview boxes the layout's look.
    void apply(const LayoutResult &layout, const LayoutSettings &settings);
    // Tag markers shown in the editor ("Show formatting tags").
    void setTagsShown(bool on);
    // Where left-justified rows start (the left indent in pixels; kept while the track bar is 0).
    int leftIndentPixels() const { return m_leftIndentPixels; }
    void setUpperBoxesVisible(bool on);
    void setLowerBoxesVisible(bool on);

signals:
    // After every resize (the window lays itself out again).
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyLook(const LayoutResult &layout, const LayoutSettings &settings);

    QWidget *m_video;
    SubtitleEditor *m_editor;
    std::array<SubtitleEditor *, 4> m_previewBoxes{};
    std::array<Core::Widgets::TTCEdit *, 5> m_cueBoxes{};
    std::array<QLabel *, CounterCount> m_labels{};
    QLineEdit *m_durationBox;
    QLabel *m_modeCaption;
    QCheckBox *m_mouseLock;
    QFrame *m_modePanel;
    Core::Widgets::TProgressFrame *m_runningbar;
    QSlider *m_leftIndent;
    QSlider *m_rightIndent;
    int m_leftIndentPixels = 0;
};

} // namespace Mq::App
