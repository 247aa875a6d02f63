// SPDX-License-Identifier: GPL-3.0-or-later
// The Alpermann/Velte page: shows the driver's I/O port (or "$240"), and Next stores the typed
// address as the editor's "TimeCardAddress" and ends the program. Thread: GUI thread.
#pragma once

#include <setup/widgets/hardwaretemplateform.h>

class QComboBox;

namespace Mq::Setup {

class RigwardenSession;

class TSetupAlpermannReader final : public THardwareTemplateForm
{
public:
    // Reads the driver key at once; a read error is shown and the default stays.
    explicit TSetupAlpermannReader(RigwardenSession &session, QWidget *parent = nullptr);

    QComboBox *CardAddress = nullptr;

protected:
    void NextClick() override;

private:
    RigwardenSession &m_session;
};

} // namespace Mq::Setup
