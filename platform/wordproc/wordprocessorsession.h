// SPDX-License-Identifier: GPL-3.0-or-later
// The word processor the word edit modes hand the document to. A session starts with the
// document's range text and a language tag and ends with the text read back, every paragraph
// ended by a CR and a final paragraph end after the last line: the contract the transfer relies
// on. The built-in session (widgets/) is a plain-text editor over the video area; tests use a fake.
// Thread: the GUI thread.
#pragma once

#include <platform/result/result.h>

#include <QString>

namespace Mq::Platform::WordProc {

// The message the main window shows when the word processor fails.
extern const QString WordProcessorError;

class IWordProcessorSession
{
public:
    virtual ~IWordProcessorSession() = default;
    // Opens a document holding text (lines ended by CR LF) in the given language. Fails with the
    // reason when the word processor cannot be started; the session is then not active.
    virtual Result<void> start(const QString &text, const QString &language) = 0;
    // The text as it is now, in the word processor's paragraph convention; ends the session.
    // Empty when the session is not active.
    virtual QString finish() = 0;
    virtual bool active() const = 0;
    // The language tag the session was started with.
    virtual QString language() const = 0;
};

// Plain text as an editor holds it (lines separated by LF, CR LF or CR) in the word processor's
// convention: a CR after every paragraph, the last (even an empty one) included.
QString ToParagraphText(const QString &plainText);

// A session that keeps the text in memory; tests edit it between start and finish.
class MemorySession final : public IWordProcessorSession
{
public:
    Result<void> start(const QString &text, const QString &language) override;
    QString finish() override;
    bool active() const override { return m_active; }
    QString language() const override { return m_language; }

    // The text as a user would see it (lines ended by LF); tests change it.
    QString text;
    // Set: start fails with this error.
    QString failWith;

private:
    bool m_active = false;
    QString m_language;
};

} // namespace Mq::Platform::WordProc
