// SPDX-License-Identifier: GPL-3.0-or-later
// TGotoForm ("Goto"): asks for a subtitle number. Result is the chosen index (-1 when cancelled),
// GoToEnd is set when the dialog was left with the Down arrow. Messages go to the prompts
// service. GUI thread only.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Editing::GotoProps {

class TGotoForm final : public QDialog
{
public:
    explicit TGotoForm(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    // The entry shows current; highest -1 means no limit.
    void SetRange(int current, int highest);
    int Result() const { return m_result; }
    bool GoToEnd() const { return m_goToEnd; }
    QLineEdit *Entry() const { return m_edit; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void gotoClicked();

    Platform::Prompts::Prompts &m_prompts;
    QLabel *m_range;
    QLineEdit *m_edit;
    int m_result = -1;
    int m_highest = -1;
    bool m_goToEnd = false;
};

} // namespace Mq::Editing::GotoProps
