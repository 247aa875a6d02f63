// SPDX-License-Identifier: GPL-3.0-or-later
// The Adrienne page: shows the driver's memory address (or "$CC000"), and Next writes the typed
// address into each Adrienne driver key that exists and ends the program. Thread: GUI thread.
#pragma once

#include <setup/widgets/hardwaretemplateform.h>

class QComboBox;

namespace Mq::Setup {

class RigwardenSession;

class TSetupAdrienneReader final : public THardwareTemplateForm
{
public:
    // Reads the driver keys at once; a read error is shown and the default stays.
    explicit TSetupAdrienneReader(RigwardenSession &session, QWidget *parent = nullptr);

    QComboBox *CardAddress = nullptr;

protected:
    void NextClick() override;

private:
    RigwardenSession &m_session;
};

} // namespace Mq::Setup
