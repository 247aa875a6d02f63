// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in word processor: a plain-text editor laid over a host widget (the video area) for
// the length of a session. start() makes the editor, fills it and gives it the focus; finish()
// reads it back in the paragraph convention and removes it.
//
// The host is not owned and must outlive the session; the editor is the host's child and follows
// its size. GUI thread only.
#pragma once

#include <platform/wordproc/wordprocessorsession.h>

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

class QWidget;

namespace Mq::Platform::WordProc {

class BuiltInWordProcessor final : public QObject, public IWordProcessorSession
{
public:
    explicit BuiltInWordProcessor(QWidget *host);
    ~BuiltInWordProcessor() override;

    Result<void> start(const QString &text, const QString &language) override;
    QString finish() override;
    bool active() const override { return m_editor != nullptr; }
    QString language() const override { return m_language; }

    // The editor while a session runs (null otherwise).
    QPlainTextEdit *editor() const { return m_editor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_host;
    QPointer<QPlainTextEdit> m_editor;
    QString m_language;
};

} // namespace Mq::Platform::WordProc
