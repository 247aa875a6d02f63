// SPDX-License-Identifier: GPL-3.0-or-later
#include "setupadriennereader.h"

#include "rigwardensession.h"
#include "setuppagecontrols.h"

#include <platform/prompts/prompts.h>

#include <QComboBox>

namespace Mq::Setup {

// The address box starts on "$CC000" with nine choices, and two note lines follow. The driver keys
// are read next. An address found replaces the default. Any read errors are shown afterwards, one
// box each; an empty list shows nothing.
TSetupAdrienneReader::TSetupAdrienneReader(RigwardenSession &session, QWidget *parent)
    : THardwareTemplateForm(QStringLiteral("Setup memory address for Adrienne card"), parent),
      m_session(session)
{
    CardAddress = Internal::AddAddressBox(
        GroupBox1, QStringLiteral("$CC000"),
        {QStringLiteral("$CC000"), QStringLiteral("$CD000"), QStringLiteral("$CE000"),
         QStringLiteral("$CF000"), QStringLiteral("$DC000"), QStringLiteral("$DD000"),
         QStringLiteral("$DE000"), QStringLiteral("$DF000"), QStringLiteral("$C8000")});
    Internal::AddNoteLabels(GroupBox1,
                            {QStringLiteral("Please note that the default address for this"),
                             QStringLiteral("card is CC00 (hexadecimal values).")});
    QStringList errors;
    if (const std::optional<QString> address = session.keys().AdrienneAddress(errors))
        Internal::ShowAddress(CardAddress, *address);
    session.ShowErrors(errors);
}

void TSetupAdrienneReader::NextClick()
{
    // An editable box's current text is whatever was typed, listed or not. FinishNext keeps the
    // page open on failure and ends the program on success.
    Internal::FinishNext(m_session,
                         m_session.keys().StoreAdrienneAddress(CardAddress->currentText()));
}

} // namespace Mq::Setup
