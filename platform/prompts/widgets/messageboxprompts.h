// SPDX-License-Identifier: GPL-3.0-or-later
// The Prompts service shown as QMessageBox dialogs, modal over the window the user is working in
// (the active window), or over the given parent window when none is active; while any window that
// stays on top is shown, the box stays on top too, so it never opens beneath it. The parent is not
// owned and may be null. Thread: GUI thread only.
#pragma once

#include <platform/prompts/prompts.h>

#include <QPointer>
#include <QWidget>

namespace Mq::Platform::Prompts {

class MessageBoxPrompts final : public Prompts
{
public:
    explicit MessageBoxPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    Button ask(const Prompt &prompt) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace Mq::Platform::Prompts
