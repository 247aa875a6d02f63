// SPDX-License-Identifier: GPL-3.0-or-later
#include "prompts.h"

namespace Mq::Platform::Prompts {

Button firstButton(Buttons buttons)
{
    // It walks the bits from Ok (0x1) up to NoToAll (0x100) in ascending order, so
    // Abort|Retry|Ignore gives Abort.
    for (int bit = 1; bit <= static_cast<int>(Button::NoToAll); bit <<= 1)
        if (buttons.testFlag(static_cast<Button>(bit)))
            return static_cast<Button>(bit);
    return Button::Ok;
}

void Prompts::showMessage(const QString &text)
{
    ask({Kind::Information, {}, text, Button::Ok, Button::Ok});
}

Button Prompts::message(Kind kind, const QString &text, Buttons buttons, Button defaultButton)
{
    return ask({kind, {}, text, buttons, defaultButton});
}

bool Prompts::confirm(const QString &text)
{
    // Any answer except Yes, including Cancel, gives false.
    return ask({Kind::Confirmation, {}, text, Button::Yes | Button::No, Button::Yes}) ==
           Button::Yes;
}

Button TestPrompts::ask(const Prompt &prompt)
{
    m_asked.append(prompt);
    // The hook runs after the prompt is recorded, so it can see the prompt in asked().
    if (whileAsked)
        whileAsked(prompt);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    ++m_unanswered;
    // With the queue empty, the answer is the prompt's default button, or the first offered button
    // when there is no default.
    return prompt.defaultButton != Button::None ? prompt.defaultButton
                                                : firstButton(prompt.buttons);
}

void TestPrompts::clear()
{
    m_answers.clear();
    m_asked.clear();
    // This does not reset whileAsked.
    m_unanswered = 0;
}

} // namespace Mq::Platform::Prompts
