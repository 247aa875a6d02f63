// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's placement and tool-bar state in the settings store. "WinXPos" holds the top
// edge and "WinYPos" the left edge (stored settings depend on the crossed names); a negative
// width or height means maximised. Tool-bar and dock state lives under "Toolbars" ("State"), with
// the key "Toolbars\NotesToolWindow" as the sign that positions were stored before.
// Also the panes switched off ("OverViewWindowOff", "LowerPreviewWindowOff",
// "UpperPreviewWindowOff"; the notes window's state is the dock state's).
// GUI thread only; the store must outlive the calls.
#pragma once

class QDockWidget;
class QMainWindow;

namespace Mq::Core {
class TRegistryManager;
}

namespace Mq::App {

class PaneToggles;

// Places the window from the store's values (kept inside the available screens) and restores the
// tool-bar state. Returns ResetWindowsPending: true when no positions were stored yet.
bool RestoreWindowPlacement(QMainWindow &window, Core::TRegistryManager &store);
// Writes the tool-bar state and puts the placement into the store's fields (written with the
// other window settings by SaveWindowSettings).
void SaveWindowPlacement(const QMainWindow &window, Core::TRegistryManager &store);
// The panes switched off as the store holds them; the notes window is off when the restored dock
// state left it hidden.
void RestorePanes(PaneToggles &panes, const QDockWidget &notesDock,
                  const Core::TRegistryManager &store);
// Puts the panes switched off into the store's fields.
void StorePanes(const PaneToggles &panes, Core::TRegistryManager &store);

} // namespace Mq::App
