// SPDX-License-Identifier: GPL-3.0-or-later
#include "multiinputform.h"

#include <core/timecode.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Mq::Core::Widgets {

namespace {

// Pixel sizes of the frame around the input rows.
constexpr int Margin = 8, ButtonWidth = 75, ButtonHeight = 25, ButtonGap = 6;
constexpr int FirstRowTop = 25, LabelLeft = 10;
// Each edit keeps its distance to the group box's right edge (it is anchored right).
const char RightMarginProperty[] = "mqRightMargin";

} // namespace

TMultiInputForm::TMultiInputForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MultiInputForm"));
    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("InputGroupBox"));
    m_okButton = new QPushButton(QStringLiteral("Ok"), this);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    // Default so that Enter in an edit accepts the dialog.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Laying out right away gives the group box its width, which AddInput reads to size each new
    // row. At 301 by 218 the group box is 285 wide.
    resize(301, 218);
    // Rows may be added before the dialog is first shown, when no resize event has come yet.
    layoutFrame();
}

void TMultiInputForm::AddInput(const QString &name, const QString &caption, const QString &text,
                               const QString &hint)
{
    // Row widths come from the group box's width at the time of the call. Example at width 285:
    // label 95 wide, edit left 101, edit width 285 / 1.6 = 178, and a right margin of 285 - 101 -
    // 178 = 6 is stored.
    const int groupWidth = m_groupBox->width();
    auto *edit = new QLineEdit(text, m_groupBox);
    edit->setObjectName(QStringLiteral("edit") + name);
    edit->setToolTip(hint);
    const int rowHeight = edit->sizeHint().height();

    auto *label = new QLabel(caption, m_groupBox);
    label->setObjectName(QStringLiteral("lbl") + name);
    label->setToolTip(hint);
    label->setGeometry(LabelLeft, m_rowTop, groupWidth / 3, rowHeight);

    const int left = label->width() + 6;
    const int editWidth = RoundToInt32(groupWidth / 1.6L);
    edit->setGeometry(left, m_rowTop, editWidth, rowHeight);
    // Stored so layoutFrame can keep the edit's distance to the right edge after a resize.
    edit->setProperty(RightMarginProperty, groupWidth - left - editWidth);
    label->show();
    edit->show();

    // Chains the previous edit to the new one (the first edit to itself), then the new edit to OK
    // and OK to Cancel, so Tab goes through the rows in the order they were added.
    setTabOrder(m_edits.isEmpty() ? edit : m_edits.last(), edit);
    setTabOrder(edit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_edits.append(edit);
    // Rows stack downward by one edit height plus a 2-pixel gap.
    m_rowTop += rowHeight + 2;
}

void TMultiInputForm::GetInput(const QString &name, QString &s) const
{
    // Looks the edit up by its "edit" + name object name among the group box's direct children; an
    // unknown name gives an empty string.
    const auto *edit = m_groupBox->findChild<QLineEdit *>(QStringLiteral("edit") + name,
                                                          Qt::FindDirectChildrenOnly);
    s = edit ? edit->text() : QString();
}

void TMultiInputForm::SetSize(int width, int height)
{
    resize(width, height);
    layoutFrame(); // a hidden dialog gets its resize event only when shown
}

void TMultiInputForm::SetCaptions(const QString &formCaption, const QString &groupCaption)
{
    setWindowTitle(formCaption);
    m_groupBox->setTitle(groupCaption);
}

void TMultiInputForm::ClearInputs()
{
    // Deletes every label and edit in the group box, and resets the row top so the next AddInput
    // starts again at the first row.
    qDeleteAll(m_groupBox->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_edits.clear();
    m_rowTop = FirstRowTop;
}

QLineEdit *TMultiInputForm::firstEdit() const
{
    return m_edits.isEmpty() ? nullptr : m_edits.first();
}

void TMultiInputForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first added edit gets focus each time the dialog is shown; with no rows, focus is left
    // alone.
    if (QLineEdit *edit = firstEdit())
        edit->setFocus(Qt::OtherFocusReason);
}

void TMultiInputForm::resizeEvent(QResizeEvent *event)
{
    layoutFrame();
    QDialog::resizeEvent(event);
}

void TMultiInputForm::layoutFrame()
{
    // The buttons sit at the bottom right with Cancel outermost and OK to its left; the group box
    // takes the rest. At 218 high, buttons start at 185 and the group box is 169 high.
    const int buttonTop = height() - Margin - ButtonHeight;
    m_cancelButton->setGeometry(width() - Margin - ButtonWidth, buttonTop, ButtonWidth,
                                ButtonHeight);
    m_okButton->setGeometry(m_cancelButton->x() - ButtonGap - ButtonWidth, buttonTop, ButtonWidth,
                            ButtonHeight);
    m_groupBox->setGeometry(Margin, Margin, width() - 2 * Margin, buttonTop - 2 * Margin);
    for (QLineEdit *edit : m_edits) {
        const int margin = edit->property(RightMarginProperty).toInt();
        // Keeps each edit right-anchored by its stored margin; the width is held at 0 or more when
        // the dialog is made very narrow.
        edit->resize(std::max(0, m_groupBox->width() - edit->x() - margin), edit->height());
    }
}

} // namespace Mq::Core::Widgets
