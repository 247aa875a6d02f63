// SPDX-License-Identifier: GPL-3.0-or-later
// The "Copy" and "Cut" dialogs: two subtitle indexes and "Include timecodes". Ok checks the
// indexes ("Error in copyrange" keeps the dialog open), puts the range text on the Unicode
// clipboard and closes; the cut also removes the subtitles. CopyOk and CutOk run the same action
// without showing the dialog (other commands use them).
//
// The caller sets the document before each use; it is not owned and must stay valid while the
// dialog runs. The prompts service must outlive the dialog. GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Editing::RangeText {

class TCopyForm final : public QDialog
{
public:
    TCopyForm(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    void SetDocument(Core::TMemManager *document) { m_document = document; }
    // Button1: true when the text went to the clipboard (the dialog then closes).
    bool CopyOk();

    QCheckBox *m_bIncludeTimeCode;
    QLineEdit *sCopyFrom;
    QLineEdit *sCopyTo;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Platform::Prompts::Prompts &m_prompts;
    Core::TMemManager *m_document = nullptr;
};

class TCutForm final : public QDialog
{
public:
    TCutForm(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    void SetDocument(Core::TMemManager *document) { m_document = document; }
    // Ok: true when the subtitles were cut (the dialog then closes).
    bool CutOk();

    QCheckBox *m_bIncludeTimeCode;
    QLineEdit *CutFrom;
    QLineEdit *CutTo;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Platform::Prompts::Prompts &m_prompts;
    Core::TMemManager *m_document = nullptr;
};

} // namespace Mq::Editing::RangeText
