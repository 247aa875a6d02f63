// SPDX-License-Identifier: GPL-3.0-or-later
#include "formatoperation.h"

#include <core/mainthread.h>

#include <algorithm>
#include <mutex>

namespace Mq::Formats {

namespace {

// One question at a time from the workers: the main thread answers a waiting call also while a
// question is open, and a second window with the same question must not open over the first.
std::unique_lock<std::mutex> oneQuestionAtATime()
{
    static std::mutex questions;
    return Core::IsMainThread() ? std::unique_lock<std::mutex>()
                                : std::unique_lock<std::mutex>(questions);
}

} // namespace

bool MainThreadPrompter::askYesNo(const QString &question, bool defaultAnswer)
{
    bool answer = defaultAnswer;
    const auto turn = oneQuestionAtATime();
    if (m_prompter)
        Core::RunOnMainThread([&] {
            if (m_answers && m_answers->contains(question)) {
                answer = m_answers->value(question);
                return;
            }
            answer = m_prompter->askYesNo(question, defaultAnswer);
            if (m_answers)
                m_answers->insert(question, answer);
        });
    return answer;
}

void MainThreadPrompter::inform(const QString &message)
{
    const auto turn = oneQuestionAtATime();
    if (m_prompter)
        Core::RunOnMainThread([&] { m_prompter->inform(message); });
}

void FormatOperation::warn(const QString &text)
{
    if (!m_warnings.contains(text))
        m_warnings.append(text);
}

bool FormatOperation::progress(int percent) const
{
    if (m_progress)
        m_progress(std::clamp(percent, 0, 100));
    return !cancelled();
}

bool FormatOperation::progressOf(qsizetype done, qsizetype total) const
{
    return progress(total > 0 ? int(done * 100 / total) : 0);
}

bool FormatOperation::cancelled() const
{
    if (!m_cancelled && m_cancel)
        m_cancelled = m_cancel();
    return m_cancelled;
}

bool FormatOperation::askYesNo(const QString &question, bool defaultAnswer) const
{
    return m_prompter ? m_prompter->askYesNo(question, defaultAnswer) : defaultAnswer;
}

void FormatOperation::inform(const QString &message) const
{
    if (m_prompter)
        m_prompter->inform(message);
}

} // namespace Mq::Formats
