// SPDX-License-Identifier: GPL-3.0-or-later
// The page every Rigwarden window is made from: a fixed 249 x 183 dialog titled "Rigwarden",
// centred on the screen, with one group box and the buttons Back and Next. Pages put their
// controls into GroupBox1 and answer the buttons. Owned by whoever made it (no parent is needed).
// Thread: GUI thread.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace Mq::Setup {

class THardwareTemplateForm : public QDialog
{
public:
    explicit THardwareTemplateForm(const QString &groupCaption, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QPushButton *Back = nullptr;
    QPushButton *Next = nullptr;

protected:
    virtual void NextClick() = 0;
    // Closes the page.
    virtual void BackClick() { reject(); }
    void showEvent(QShowEvent *event) override;
};

} // namespace Mq::Setup
