// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage.h"

#include "subtitleeditor.h"

#include <app/layout/layoutsettings.h>
#include <core/textdraw/taggeddraw.h>
#include <core/widgets/progressframe.h>
#include <core/widgets/tcedit.h>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

namespace Mq::App {

Stage::Stage(QWidget *video, QWidget *parent) : QWidget(parent), m_video(video)
{
    setObjectName(QStringLiteral("Stage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    m_video->setParent(this);
    m_video->setObjectName(QStringLiteral("AviCap1"));
    m_editor = new SubtitleEditor(SubtitleEditor::Kind::Editor, this);
    m_editor->setObjectName(QStringLiteral("RichEdit1"));
    const char *boxNames[4] = {"PreviewBox4", "PreviewBox3", "PreviewBox2", "PreviewBox1"};
    for (int i = 0; i < 4; ++i) {
        m_previewBoxes[i] = new SubtitleEditor(SubtitleEditor::Kind::PreviewBox, this);
        m_previewBoxes[i]->setObjectName(QString::fromLatin1(boxNames[i]));
    }
    for (int i = 0; i < 5; ++i) {
        m_cueBoxes[i] = new Core::Widgets::TTCEdit(this);
        m_cueBoxes[i]->setObjectName(QStringLiteral("TCEdit%1").arg(i + 1));
        m_cueBoxes[i]->Clear();
    }
    m_cueBoxes[4]->setReadOnly(true);
    // Partners step together.
    m_cueBoxes[0]->SetLinkedEdit(m_cueBoxes[1]);
    m_cueBoxes[1]->SetLinkedEdit(m_cueBoxes[0]);
    m_cueBoxes[2]->SetLinkedEdit(m_cueBoxes[3]);
    m_cueBoxes[3]->SetLinkedEdit(m_cueBoxes[2]);
    const char *labelNames[CounterCount] = {"TextIndex",   "",         "CharacterCounter",
                                            "TextCounter", "TextType", ""};
    for (int i = 0; i < CounterCount; ++i) {
        if (i == DurationBoxRect || i == MouseLockBox)
            continue;
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QString::fromLatin1(labelNames[i]));
    }
    m_labels[TextTypeLabel]->hide();
    m_durationBox = new QLineEdit(this);
    m_durationBox->setObjectName(QStringLiteral("DurationBox"));
    m_durationBox->setReadOnly(true);
    m_durationBox->setFocusPolicy(Qt::NoFocus);
    m_durationBox->setText(QStringLiteral("00:00"));
    QFont bold = m_durationBox->font();
    bold.setBold(true);
    m_durationBox->setFont(bold);
    m_mouseLock = new QCheckBox(QStringLiteral("Lock mouse"), this);
    m_mouseLock->setObjectName(QStringLiteral("MouseLock"));
    m_mouseLock->hide(); // shown in display mode only
    m_modePanel = new QFrame(this);
    m_modePanel->setObjectName(QStringLiteral("ModePanel"));
    m_modePanel->setFrameShape(QFrame::Panel);
    // Made with the panel, so it shows whenever the panel does and follows its size.
    m_modeCaption = new QLabel(QStringLiteral("Edit"), m_modePanel);
    m_modeCaption->setObjectName(QStringLiteral("ModeCaption"));
    m_modeCaption->setAlignment(Qt::AlignCenter);
    m_modeCaption->setAttribute(Qt::WA_TransparentForMouseEvents); // a click is the panel's
    auto *captionLayout = new QHBoxLayout(m_modePanel);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    captionLayout->addWidget(m_modeCaption);
    m_runningbar = new Core::Widgets::TProgressFrame(this);
    m_runningbar->setObjectName(QStringLiteral("Runningbar"));
    m_leftIndent = new QSlider(Qt::Horizontal, this);
    m_leftIndent->setObjectName(QStringLiteral("LeftIndentTrackBar"));
    m_leftIndent->setRange(0, 50);
    m_rightIndent = new QSlider(Qt::Horizontal, this);
    m_rightIndent->setObjectName(QStringLiteral("RightIndentTrackBar"));
    m_rightIndent->setRange(0, 50);
    // Shown only while the "Text indent" item is checked.
    m_leftIndent->hide();
    m_rightIndent->hide();
    m_editor->raise();
}

IEditorControl *Stage::editor() const
{
    return m_editor;
}

std::array<IEditorControl *, 4> Stage::previewBoxes() const
{
    return {m_previewBoxes[0], m_previewBoxes[1], m_previewBoxes[2], m_previewBoxes[3]};
}

void Stage::fillInput(LayoutInput &in) const
{
    in.client = size();
    in.cueBoxSize =
        QSize(std::max(m_cueBoxes[0]->sizeHint().width(), 100), m_cueBoxes[0]->sizeHint().height());
    in.durationBoxWidth = in.cueBoxSize.width();
    in.labelHeight = m_labels[TextIndexLabel]->sizeHint().height();
    in.upperBoxesShown = !m_previewBoxes[0]->isHidden();
    in.timeBarShown = !m_runningbar->isHidden();
    in.leftIndentPosition = m_leftIndent->value();
    in.rightIndentPosition = m_rightIndent->value();
    in.indentBarHeight = 12;
}

void Stage::apply(const LayoutResult &r, const LayoutSettings &settings)
{
    m_video->setGeometry(r.video);
    m_editor->setGeometry(r.editor);
    for (int i = 0; i < 4; ++i)
        m_previewBoxes[i]->setGeometry(r.previewBoxes[i]);
    applyLook(r, settings);
    for (int i = 0; i < 5; ++i)
        m_cueBoxes[i]->setGeometry(r.cueBoxes[i]);
    for (int i = 0; i < CounterCount; ++i) {
        QWidget *w = i == DurationBoxRect ? static_cast<QWidget *>(m_durationBox)
                     : i == MouseLockBox  ? static_cast<QWidget *>(m_mouseLock)
                                          : m_labels[i];
        w->setGeometry(r.counters[i]);
        const bool toggled = i == TextTypeLabel || i == MouseLockBox;
        w->setVisible(r.sideColumnShown && (!toggled || !w->isHidden()));
    }
    for (auto *box : m_cueBoxes)
        box->setVisible(r.sideColumnShown);
    m_modePanel->setGeometry(r.modePanel);
    m_modePanel->setVisible(r.sideColumnShown);
    m_runningbar->setGeometry(r.runningbar);
    m_leftIndent->setGeometry(r.leftIndentBar);
    m_rightIndent->setGeometry(r.rightIndentBar);
    // The track bars lie along the top edge of the video area, under the editor: a caption on
    // the top row shows whole, and outside its box the bars stay reachable (the editor's region
    // lets the mouse through).
    m_leftIndent->raise();
    m_rightIndent->raise();
    m_editor->raise();
}

void Stage::applyLook(const LayoutResult &r, const LayoutSettings &settings)
{
    if (r.leftIndentPixels >= 0)
        m_leftIndentPixels = r.leftIndentPixels;
    Core::SetItalicSpacing(settings.ItalicSpacing);
    Core::SetColorTagSpacing(settings.ColorTagSpacing);
    auto common = [&](SubtitleEditor *control) {
        Editing::Control::SubtitleControlModel &m = control->Model();
        m.SetGutterSize(settings.GutterSize);
        m.SetLeftTextIndent(m_leftIndent->value());
        m.SetRightTextIndent(m_rightIndent->value());
        m.SetOffsetX(m_leftIndentPixels);
    };
    for (SubtitleEditor *box : m_previewBoxes) {
        common(box);
        box->SetOption(Editing::Control::eoTags, true);
        box->SetOption(Editing::Control::eoItalicSpacing, settings.ItalicSpacing);
        // Also fits the font and the measuring to the new size while the window is hidden (a
        // hidden control gets its resize event only when shown).
        box->SetLineSpacing(0);
    }
    common(m_editor);
    // Refits and rewraps with the new size, gutter and indents.
    m_editor->SetLineSpacing(settings.LineSpacing);
    m_editor->SetOffsetYPercentage(settings.VerticalOffset);
    double w = 0, h = 0;
    const bool parsed = GetVideoRatio(settings.VideoWindowScaling, w, h);
    // "None" and "Same as video source" read as -1 : -1, a square frame.
    m_editor->SetReferenceFrame(!parsed ? 4.0 / 3.0 : w > 0 && h > 0 ? w / h : 1.0);
}

void Stage::setTagsShown(bool on)
{
    m_editor->SetOption(Editing::Control::eoTags, on);
}

void Stage::setUpperBoxesVisible(bool on)
{
    m_previewBoxes[0]->setVisible(on);
    m_previewBoxes[1]->setVisible(on);
}

void Stage::setLowerBoxesVisible(bool on)
{
    m_previewBoxes[2]->setVisible(on);
    m_previewBoxes[3]->setVisible(on);
}

void Stage::mousePressEvent(QMouseEvent *event)
{
    // The editor takes clicks on its glyphs only; a click anywhere else on the video area or the
    // stage comes here. The keyboard belongs to the editor then, never to the cue box the focus
    // was in, where Page Down would step the cue instead of paging.
    m_editor->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void Stage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

} // namespace Mq::App
