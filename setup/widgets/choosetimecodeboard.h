// SPDX-License-Identifier: GPL-3.0-or-later
// The chooser: Alpermann/Velte or Adrienne. Next hides it and shows the chosen page modally, then
// shows it again unless that page ended the program; Exit closes it, which ends the program.
// The pages are not owned and must outlive the chooser. Thread: GUI thread.
#pragma once

#include <setup/widgets/hardwaretemplateform.h>

#include <QStringList>

class QRadioButton;

namespace Mq::Setup {

class RigwardenSession;

class TChooseTimeCodeBoard final : public THardwareTemplateForm
{
public:
    // arguments: the whole command line, program path included; it picks the board checked first.
    TChooseTimeCodeBoard(RigwardenSession &session, const QStringList &arguments,
                         QWidget *parent = nullptr);
    void SetPages(QDialog *alpermann, QDialog *adrienne);

    QRadioButton *bAlpermann = nullptr;
    QRadioButton *bAdrienne = nullptr;

protected:
    void NextClick() override;

private:
    RigwardenSession &m_session;
    QDialog *m_alpermann = nullptr;
    QDialog *m_adrienne = nullptr;
};

} // namespace Mq::Setup
