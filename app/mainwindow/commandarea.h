// SPDX-License-Identifier: GPL-3.0-or-later
// A command area's side of the registry: how the area describes its commands (CommandDef) and the
// interface through which the main window has it bind their handlers (CommandArea). An area's
// header includes this one and declares the registry; its source includes commandregistry.h.
#pragma once

#include "commandicons.h"
#include "commandids.h"

#include <span>

class QObject;

namespace Mq::App {

class CommandRegistry;

enum CommandFlag : unsigned {
    Checkable = 1,
    Checked = 2,  // checked at start
    Disabled = 4, // disabled until its area enables it
};

// One command as its area describes it. Its handler is bound in the area's RegisterCommands.
struct CommandDef
{
    CommandId id;
    const char *caption;        // UTF-8, with its mnemonic mark
    const char *keys = nullptr; // default keys in QKeySequence's portable text
    const char *hint = nullptr; // tool tip; none: Qt's, from the caption
    unsigned flags = 0;         // CommandFlag
    CommandIconInfo icon = {};
    // A second key the hot keys add beside the item's own while no other item holds it; the
    // hot-key file keeps one key per item, so it never names this one.
    const char *alternativeKeys = nullptr;
};

// Every command area's definitions (commandset.cpp).
std::span<const CommandDef> CommandDefinitions();

// A group of commands (file, undo, mail, ...) that wires its own menu items and buttons. The main
// window makes each area once and calls RegisterCommands once; the handlers live as long as
// context (the main window).
class CommandArea
{
public:
    virtual ~CommandArea() = default;
    virtual void RegisterCommands(CommandRegistry &commands, QObject *context) = 0;
};

} // namespace Mq::App
