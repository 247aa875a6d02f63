// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardformboard.h"

#include <media/boards/timecodecardform.h>

namespace Mq::App {

// Each call forwards to the attached form; with no form attached, the kind is 0, the text is empty
// and reads and resyncs do nothing.
int CardFormBoard::ReaderKind() const
{
    return m_form ? m_form->ReaderKind() : 0;
}

QString CardFormBoard::TimeCodeText() const
{
    return m_form ? m_form->TimeCodeText() : QString();
}

void CardFormBoard::ReadTimeCode()
{
    if (m_form)
        m_form->ReadTimeCode();
}

void CardFormBoard::Resync()
{
    if (m_form)
        m_form->Resync();
}

} // namespace Mq::App
