// SPDX-License-Identifier: GPL-3.0-or-later
// Rigwarden's command line: the switch that picks the first page, and the board the chooser
// starts with. Arguments include the program path at index 0. Thread: any.
#pragma once

#include <QStringList>

namespace Mq::Setup {

enum class RigwardenSwitch { None, AlpermannVelte, Adrienne, MoveRegistry };

// A parameter after the program path that starts with a blank, "-" or "/" and whose rest equals
// "AlpermannVelte", "Adrienne" or "MoveRegistry" without regard to case; the switches are tried in
// that order, so the first of them present wins whatever the order of the parameters.
RigwardenSwitch FindRigwardenSwitch(const QStringList &arguments);

// Whether the chooser starts on the Adrienne board: every argument, the program path included,
// that holds "Adrienne" picks Adrienne, otherwise one that holds "Alpermann" picks
// Alpermann/Velte; the words are matched with their case, and later arguments win.
bool ChooserStartsOnAdrienne(const QStringList &arguments);

} // namespace Mq::Setup
