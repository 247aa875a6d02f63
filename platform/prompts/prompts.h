// SPDX-License-Identifier: GPL-3.0-or-later
// The one service through which the system shows messages and asks questions. Models and formats
// receive a Prompts reference and never show a window themselves; the Qt form shows message boxes,
// the test form answers from a queue and records what was asked.
// Thread: the GUI thread for the Qt form; the test form is used by one thread at a time.
#pragma once

#include <QFlags>
#include <QList>
#include <QString>

#include <functional>

namespace Mq::Platform::Prompts {

enum class Kind { Information, Warning, Error, Confirmation, Custom };

enum class Button {
    None = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Abort = 0x4,
    Retry = 0x8,
    Ignore = 0x10,
    Yes = 0x20,
    No = 0x40,
    YesToAll = 0x80,
    NoToAll = 0x100,
};
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

struct Prompt
{
    Kind kind = Kind::Information;
    QString title; // empty: the application's title
    QString text;
    Buttons buttons = Button::Ok;
    Button defaultButton = Button::None; // None: the first of buttons
    // False for a question nobody asked for at that moment (a scheduled check): it may open while
    // the subtitler types, so only a click answers it, never a key meant for the editor.
    bool keysAnswer = true;
};

class Prompts
{
public:
    virtual ~Prompts() = default;
    // Shows the prompt and waits for the answer: one of prompt.buttons, or Cancel (or the only
    // button when there is no Cancel) when the user closes the box.
    virtual Button ask(const Prompt &prompt) = 0;

    // An information box with OK.
    void showMessage(const QString &text);
    Button message(Kind kind, const QString &text, Buttons buttons,
                   Button defaultButton = Button::None);
    // Yes/No question; true for Yes.
    bool confirm(const QString &text);
};

// Answers from a queue, in order, and records every prompt. With the queue empty it answers the
// prompt's default button and counts the prompt as unanswered.
class TestPrompts final : public Prompts
{
public:
    Button ask(const Prompt &prompt) override;
    void queue(Button answer) { m_answers.append(answer); }
    // Runs as each prompt is asked, before it is answered: what the windows look like while the
    // box would be up (it may run the event loop, as a shown box does).
    std::function<void(const Prompt &)> whileAsked;
    const QList<Prompt> &asked() const { return m_asked; }
    int unanswered() const { return m_unanswered; }
    void clear();

private:
    QList<Button> m_answers;
    QList<Prompt> m_asked;
    int m_unanswered = 0;
};

// The first button of buttons in the order of Button, or Ok when there is none.
Button firstButton(Buttons buttons);

} // namespace Mq::Platform::Prompts
