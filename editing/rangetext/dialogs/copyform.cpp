// SPDX-License-Identifier: GPL-3.0-or-later
#include "copyform.h"

#include <editing/rangetext/rangecopy.h>

#include <core/clipboard/wideclipboard.h>
#include <core/memmanager.h>
#include <platform/prompts/prompts.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace Mq::Editing::RangeText {

namespace Internal {

// The shared layout of both dialogs; the boxes and the check box are returned through the
// arguments.
void BuildRangeDialog(QDialog *dialog, const QString &group, const QString &fromLabel,
                      const QString &toLabel, QCheckBox *&timeCodes, QLineEdit *&from,
                      QLineEdit *&to, QPushButton *&ok, QPushButton *&cancel)
{
    // Every widget is parented to the dialog or its group box, so Qt deletes them with the dialog.
    // Only the out-arguments give callers access to the boxes, check box and buttons.
    auto *box = new QGroupBox(group, dialog);
    auto *grid = new QGridLayout(box);
    // Both dialogs give the check box the same object name. Each caller names the boxes and
    // buttons itself.
    timeCodes = new QCheckBox(QStringLiteral("Include timecodes"), box);
    timeCodes->setObjectName(QStringLiteral("m_bIncludeTimeCode"));
    from = new QLineEdit(box);
    to = new QLineEdit(box);
    grid->addWidget(timeCodes, 0, 0, 1, 2);
    grid->addWidget(new QLabel(fromLabel, box), 1, 0);
    grid->addWidget(from, 1, 1);
    grid->addWidget(new QLabel(toLabel, box), 2, 0);
    grid->addWidget(to, 2, 1);
    // Ok is not connected here because each dialog runs its own action on Ok. Only Cancel is wired
    // in this helper.
    ok = new QPushButton(QStringLiteral("Ok"), dialog);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok->setDefault(true);
    // The button row is created without a parent. Adding it to the main layout below is what gives
    // it an owner.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(dialog);
    main->addWidget(box);
    main->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // With a fixed size constraint the dialog takes the layout's size hint and cannot be resized
    // by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace Internal

TCopyForm::TCopyForm(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("CopyForm"));
    setWindowTitle(QStringLiteral("Copy"));
    // These are only needed to name and connect the buttons. The dialog owns the widgets they
    // point to.
    QPushButton *ok, *cancel;
    Internal::BuildRangeDialog(this, QStringLiteral("Select texts to copy"),
                               QStringLiteral("Copy From:"), QStringLiteral("Copy To"),
                               m_bIncludeTimeCode, sCopyFrom, sCopyTo, ok, cancel);
    sCopyFrom->setObjectName(QStringLiteral("sCopyFrom"));
    sCopyTo->setObjectName(QStringLiteral("sCopyTo"));
    // The test finds this button by the name "Button1" and clicks it.
    ok->setObjectName(QStringLiteral("Button1"));
    cancel->setObjectName(QStringLiteral("Button2"));
    // accept() is called only on success. On bad indexes CopyOk has already shown the error, and
    // the dialog stays open for another try.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (CopyOk())
            accept();
    });
}

bool TCopyForm::CopyOk()
{
    // With no document set, this returns false without showing a prompt, so Ok leaves the dialog
    // open.
    if (!m_document)
        return false;
    // For a document of 3 subtitles, "0" and "2" pass, but "1" and "3" fail because 3 > Count - 1.
    // Surrounding blanks are trimmed before the numbers are read.
    const auto range = CheckCopyRange(sCopyFrom->text(), sCopyTo->text(), m_document->Count());
    if (!range) {
        m_prompts.message(Platform::Prompts::Kind::Error, CopyRangeError,
                          Platform::Prompts::Button::Ok);
        return false;
    }
    const QString text = CopyRange(*m_document, *range, m_bIncludeTimeCode->isChecked());
    // The tag data is serialized together with this exact text. A later paste accepts the tags
    // only when the clipboard text still equals it.
    Core::WideClipboard().SetAsTextWithData(text, RangeTagsFormat,
                                            RangeTags(*m_document, *range, text));
    return true;
}

void TCopyForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after the base showEvent so that typing goes straight into the From box each
    // time the dialog opens.
    sCopyFrom->setFocus(Qt::OtherFocusReason);
}

} // namespace Mq::Editing::RangeText
