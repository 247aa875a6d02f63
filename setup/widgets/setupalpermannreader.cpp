// SPDX-License-Identifier: GPL-3.0-or-later
#include "setupalpermannreader.h"

#include "rigwardensession.h"
#include "setuppagecontrols.h"

#include <platform/prompts/prompts.h>

#include <QComboBox>

namespace Mq::Setup {

// The address box starts on "$240" with twenty choices. Four note lines sit at y 50, 65, 80 and
// 95; the last ends at 109, inside the group box's height of 121.
TSetupAlpermannReader::TSetupAlpermannReader(RigwardenSession &session, QWidget *parent)
    : THardwareTemplateForm(QStringLiteral("Setup I/O Port for Alpermann/Velte card"), parent),
      m_session(session)
{
    CardAddress = Internal::AddAddressBox(
        GroupBox1, QStringLiteral("$240"),
        {QStringLiteral("$200"),  QStringLiteral("$220"),  QStringLiteral("$240"),
         QStringLiteral("$260"),  QStringLiteral("$280"),  QStringLiteral("$2A0"),
         QStringLiteral("$2C0"),  QStringLiteral("$2E0"),  QStringLiteral("$300"),
         QStringLiteral("$320"),  QStringLiteral("$340"),  QStringLiteral("$360"),
         QStringLiteral("$380"),  QStringLiteral("$3A0"),  QStringLiteral("$3C0"),
         QStringLiteral("$3E0"),  QStringLiteral("$1001"), QStringLiteral("$1002"),
         QStringLiteral("$1003"), QStringLiteral("$1004")});
    Internal::AddNoteLabels(GroupBox1,
                            {QStringLiteral("Please note that the default I/O Port for this"),
                             QStringLiteral("card is 240 (hexadecimal values)."),
                             QStringLiteral("If you are using a PCI card then please select"),
                             QStringLiteral("the value $1001 ($1002 for second card)")});
    // The driver key is read after the controls exist. An address found replaces "$240", and
    // errors collected by the read are shown afterwards; none means no box.
    QStringList errors;
    if (const std::optional<QString> address = session.keys().AlpermannAddress(errors))
        Internal::ShowAddress(CardAddress, *address);
    session.ShowErrors(errors);
}

void TSetupAlpermannReader::NextClick()
{
    // The text is stored exactly as typed. The store's result decides whether the page stays or
    // the program ends.
    Internal::FinishNext(m_session,
                         m_session.keys().StoreAlpermannAddress(CardAddress->currentText()));
}

} // namespace Mq::Setup
