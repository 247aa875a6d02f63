// SPDX-License-Identifier: GPL-3.0-or-later
// Points the edit and range commands at the windows they show: the copy and cut dialogs, the
// clipboard paste, the range dialog (configured from the command's request, its colour button
// fed from the main window's colour submenu), the recut dialog and the check rules' italic
// correction. Every dialog is made for one use, modal, with parent as its owner.
// References must outlive the commands. GUI thread only.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class CommandRegistry;
class DocumentHolder;
class EditCommands;
class Preferences;
class RangeFormatCommands;

// lineFits: whether pasted text fits one row (the check rules without a reference control).
void WireEditingDialogs(EditCommands &edit, RangeFormatCommands &range, DocumentHolder &document,
                        Platform::Prompts::Prompts &prompts, const Preferences &preferences,
                        CommandRegistry &commands, QWidget *parent,
                        std::function<bool(const QString &)> lineFits);

} // namespace Mq::App
