// SPDX-License-Identifier: GPL-3.0-or-later
// The formats' and plug-ins' questions and messages through the prompt service, which must outlive
// the object. Main thread only.
#pragma once

#include <formats/common/formatoperation.h>
#include <platform/prompts/prompts.h>

namespace Mq::App {

class PromptingFormatPrompter final : public Formats::FormatPrompter
{
public:
    explicit PromptingFormatPrompter(Platform::Prompts::Prompts &prompts) : m_prompts(prompts) {}
    bool askYesNo(const QString &question, bool defaultAnswer) override
    {
        using Platform::Prompts::Button;
        return m_prompts.message(Platform::Prompts::Kind::Confirmation, question,
                                 Button::Yes | Button::No,
                                 defaultAnswer ? Button::Yes : Button::No) == Button::Yes;
    }
    void inform(const QString &message) override { m_prompts.showMessage(message); }

private:
    Platform::Prompts::Prompts &m_prompts;
};

} // namespace Mq::App
