// SPDX-License-Identifier: GPL-3.0-or-later
// What one read or write of a subtitle file carries besides the document: the warnings it collects
// (each text at most once, shown by the caller afterwards), its progress callback, whether the
// subtitler cancelled it and the service that answers its questions. Readers and writers never
// show anything themselves.
#pragma once

#include <core/result.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace Mq::Formats {

// Answers the questions a format asks (frame rate, overwrite, ...). The program passes one backed
// by the prompts service; tests pass a scripted one. Owned by the caller.
class FormatPrompter
{
public:
    virtual ~FormatPrompter() = default;
    // A yes/no question; returns the answer.
    virtual bool askYesNo(const QString &question, bool defaultAnswer) = 0;
    // A warning the user must see before the operation goes on.
    virtual void inform(const QString &message) = 0;
};

// Passes the questions of a format running on a worker thread to prompter on the main thread,
// waiting for the answer. With answers, a question asked before is answered as it was then,
// without asking again (files converted side by side would otherwise ask it at once); answers is
// used on the main thread only. Neither is owned; no prompter: the default answers stand.
class MainThreadPrompter final : public FormatPrompter
{
public:
    explicit MainThreadPrompter(FormatPrompter *prompter, QHash<QString, bool> *answers = nullptr)
        : m_prompter(prompter), m_answers(answers)
    {}
    bool askYesNo(const QString &question, bool defaultAnswer) override;
    void inform(const QString &message) override;

private:
    FormatPrompter *m_prompter;
    QHash<QString, bool> *m_answers;
};

class FormatOperation final
{
public:
    using ProgressCallback = std::function<void(int percent)>;
    // Asked after each report of progress: true once the subtitler cancelled the read.
    using CancelQuery = std::function<bool()>;

    FormatOperation() = default;
    FormatOperation(ProgressCallback progress, FormatPrompter *prompter, CancelQuery cancel = {})
        : m_progress(std::move(progress)), m_cancel(std::move(cancel)), m_prompter(prompter)
    {}

    // Adds the text unless this operation already has it.
    void warn(const QString &text);
    const QStringList &warnings() const { return m_warnings; }
    // True when the result succeeded; otherwise its error becomes a warning.
    template <typename T> bool succeeded(const Core::Result<T> &result)
    {
        if (!result.ok())
            warn(result.error());
        return result.ok();
    }

    // Percentage after each subtitle or block; once with 0 at the end. False once the read is
    // cancelled: a reader then returns false at once (what it read is thrown away by the caller).
    // A writer stops only when it replaces its file at its very end (so a stop leaves the old
    // file or none); other writes run on.
    bool progress(int percent) const;
    bool progressOf(qsizetype done, qsizetype total) const;
    // Stays true once seen.
    bool cancelled() const;
    // The subtitler stopped the operation in a window of its own (a progress window's Stop):
    // cancelled() is true from now on.
    void setCancelled() { m_cancelled = true; }

    // Without a prompter the default answer stands and information is dropped.
    bool askYesNo(const QString &question, bool defaultAnswer) const;
    void inform(const QString &message) const;

private:
    QStringList m_warnings;
    ProgressCallback m_progress;
    CancelQuery m_cancel;
    mutable bool m_cancelled = false;
    FormatPrompter *m_prompter = nullptr;
};

} // namespace Mq::Formats
