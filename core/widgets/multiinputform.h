// SPDX-License-Identifier: GPL-3.0-or-later
// TMultiInputForm: the generic input dialog whose label-and-edit rows are added at run time. Each
// row is a label "lbl" + Name and an edit "edit" + Name; the edits take the tab order of their rows
// and the first one has the focus when the dialog shows. "Ok" accepts, "Cancel" rejects.
// GUI thread only; the rows belong to the dialog until ClearInputs.
#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace Mq::Core::Widgets {

class TMultiInputForm final : public QDialog
{
public:
    explicit TMultiInputForm(QWidget *parent = nullptr);

    void AddInput(const QString &name, const QString &caption, const QString &text,
                  const QString &hint);
    // The text of the edit "edit" + name; empty when there is no such row.
    void GetInput(const QString &name, QString &s) const;
    // The client size.
    void SetSize(int width, int height);
    void SetCaptions(const QString &formCaption, const QString &groupCaption);
    // Removes every row; the next row starts at the top again.
    void ClearInputs();

    QGroupBox *InputGroupBox() const { return m_groupBox; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *firstEdit() const;
    void layoutFrame();

    QGroupBox *m_groupBox = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QList<QLineEdit *> m_edits;
    int m_rowTop = 25;
};

} // namespace Mq::Core::Widgets
