// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxprompts.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>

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

// A window that stays on top (a progress window) is up while another window asks: the question
// must not open beneath it, where its buttons cannot be reached.
bool onTopWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) {
        return w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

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
        onTopWindowShown())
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
        if (ours == preferred && buttons.testFlag(ours))
            box.setDefaultButton(qt);
    const int result = box.exec();
    for (const auto &[ours, qt] : ButtonMap)
        if (result == qt)
            return ours;
    // Closed without a button: Cancel when offered, else the only sensible answer.
    return buttons.testFlag(Button::Cancel) ? Button::Cancel : firstButton(buttons);
}

} // namespace Mq::Platform::Prompts
