// SPDX-License-Identifier: GPL-3.0-or-later
#include "copyform.h"

#include <editing/rangetext/rangecopy.h>

#include <core/clipboard/wideclipboard.h>
#include <core/memmanager.h>
#include <platform/prompts/prompts.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace Mq::Editing::RangeText {

namespace Internal {
// This is defined in copyform.cpp. It is declared here so the cut dialog shares the copy dialog's
// layout.
void BuildRangeDialog(QDialog *dialog, const QString &group, const QString &fromLabel,
                      const QString &toLabel, QCheckBox *&timeCodes, QLineEdit *&from,
                      QLineEdit *&to, QPushButton *&ok, QPushButton *&cancel);
}

TCutForm::TCutForm(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("CutForm"));
    setWindowTitle(QStringLiteral("Cut"));
    QPushButton *ok, *cancel;
    // The labels and group title differ from the copy dialog, but the widgets and their layout are
    // the same.
    Internal::BuildRangeDialog(this, QStringLiteral("Select texts to cut"),
                               QStringLiteral("Cut from:"), QStringLiteral("Cut to"),
                               m_bIncludeTimeCode, CutFrom, CutTo, ok, cancel);
    CutFrom->setObjectName(QStringLiteral("CutFrom"));
    CutTo->setObjectName(QStringLiteral("CutTo"));
    ok->setObjectName(QStringLiteral("ButtonOk"));
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // The dialog closes only when CutOk succeeds. A bad range leaves it open with the error shown.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (CutOk())
            accept();
    });
}

bool TCutForm::CutOk()
{
    // With no document, nothing is checked, removed or prompted, and the dialog stays open.
    if (!m_document)
        return false;
    const auto range = CheckCopyRange(CutFrom->text(), CutTo->text(), m_document->Count());
    if (!range) {
        m_prompts.message(Platform::Prompts::Kind::Error, CopyRangeError,
                          Platform::Prompts::Button::Ok);
        return false;
    }
    // The tags are taken while the subtitles are still there.
    const QString text = CopyRange(*m_document, *range, m_bIncludeTimeCode->isChecked());
    // RangeTags reads the subtitles by index. After DeleteSubtitles those indexes point at other
    // subtitles or past the end.
    const QByteArray tags = RangeTags(*m_document, *range, text);
    // This removes the range as one undo action. When the whole document is cut, one empty
    // subtitle is left in its place.
    DeleteSubtitles(*m_document, range->from, range->to);
    // The clipboard is written only after a valid range has been removed. A refused range leaves
    // the clipboard as it was.
    Core::WideClipboard().SetAsTextWithData(text, RangeTagsFormat, tags);
    return true;
}

void TCutForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This puts the caret in the From box each time the dialog is shown.
    CutFrom->setFocus(Qt::OtherFocusReason);
}

} // namespace Mq::Editing::RangeText
