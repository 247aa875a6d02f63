// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardformboard.h"

#include <media/boards/timecodecardform.h>

namespace Mq::App {

int CardFormBoard::ReaderKind() const
{
    return m_form.ReaderKind();
}

QString CardFormBoard::TimeCodeText() const
{
    return m_form.TimeCodeText();
}

void CardFormBoard::ReadTimeCode()
{
    m_form.ReadTimeCode();
}

void CardFormBoard::Resync()
{
    m_form.Resync();
}

} // namespace Mq::App
