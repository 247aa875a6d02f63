// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxprompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

namespace Mq::Platform::Prompts {

namespace {

constexpr std::pair<Button, QMessageBox::StandardButton> ButtonMap[] = {
    {Button::Ok, QMessageBox::Ok},           {Button::Cancel, QMessageBox::Cancel},
    {Button::Abort, QMessageBox::Abort},     {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore},   {Button::Yes, QMessageBox::Yes},
    {Button::No, QMessageBox::No},           {Button::YesToAll, QMessageBox::YesToAll},
    {Button::NoToAll, QMessageBox::NoToAll},
};

QMessageBox::Icon iconFor(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return QMessageBox::Information;
    case Kind::Warning:
        return QMessageBox::Warning;
    case Kind::Error:
        return QMessageBox::Critical;
    case Kind::Confirmation:
        return QMessageBox::Question;
    case Kind::Custom:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// Our own window that stays on top and can be seen: a box that does not stay on top opens beneath
// it, where nobody sees it and typed keys still answer it.
bool anyVisibleOnTopWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() &&
            w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

// Swallows every key meant for the box, so only a click answers it.
class KeyGuard final : public QObject
{
public:
    explicit KeyGuard(QWidget *box) : m_box(box) { qApp->installEventFilter(this); }
    ~KeyGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
            break;
        default:
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != m_box && !m_box->isAncestorOf(widget)))
            return false;
        // An accepted override keeps the mnemonics (Alt+Y) from firing as shortcuts.
        event->accept();
        return true;
    }

private:
    QWidget *m_box;
};

} // namespace

Button MessageBoxPrompts::ask(const Prompt &prompt)
{
    // The window the subtitler is working in raised the question: the box belongs to it, and
    // stays above it when it is an always-on-top window (spell check, compare), instead of opening
    // behind it over the main window.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (!owner)
        owner = m_parent;
    QMessageBox box(owner);
    if ((owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) ||
        anyVisibleOnTopWindow())
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setIcon(iconFor(prompt.kind));
    box.setWindowTitle(prompt.title.isEmpty() ? QApplication::applicationName() : prompt.title);
    // Texts may quote outside input (a server's answer, a file's contents): never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt.text);
    const Buttons buttons = prompt.buttons ? prompt.buttons : Buttons(Button::Ok);
    QMessageBox::StandardButtons standard;
    for (const auto &[ours, qt] : ButtonMap)
        if (buttons.testFlag(ours))
            standard |= qt;
    box.setStandardButtons(standard);
    const Button preferred =
        prompt.defaultButton != Button::None ? prompt.defaultButton : firstButton(buttons);
    for (const auto &[ours, qt] : ButtonMap)
        if (prompt.keysAnswer && ours == preferred && buttons.testFlag(ours))
            box.setDefaultButton(qt);
    if (!prompt.keysAnswer) {
        // No default button either: Enter in the editor must not land on one.
        for (QAbstractButton *b : box.buttons())
            if (auto *push = qobject_cast<QPushButton *>(b))
                push->setAutoDefault(false);
    }
    std::optional<KeyGuard> guard;
    if (!prompt.keysAnswer)
        guard.emplace(&box);
    const int result = box.exec();
    for (const auto &[ours, qt] : ButtonMap)
        if (result == qt)
            return ours;
    // Closed without a button: Cancel when offered, else the only sensible answer.
    return buttons.testFlag(Button::Cancel) ? Button::Cancel : firstButton(buttons);
}

} // namespace Mq::Platform::Prompts
