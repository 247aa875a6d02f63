// SPDX-License-Identifier: GPL-3.0-or-later
// The window's parts the subtitler can switch off: the upper and lower preview boxes, the context
// (overview) list and the notes window. One state, shown by the menu's check items and by the
// layout dialog; the window applies it.
#pragma once

#include "commandids.h"

#include <QObject>

#include <array>

class QAction;

namespace Mq::App {

class CommandRegistry;

enum class Pane { Upper, Lower, Overview, Notes };

inline constexpr std::array<Pane, 4> AllPanes{Pane::Upper, Pane::Lower, Pane::Overview,
                                              Pane::Notes};

// The command that switches the pane off and on ("SetupUpperWindow", ...), also its item's name
// in the hot-key file.
CommandId PaneCommandName(Pane pane);

class PaneToggles final : public QObject
{
    Q_OBJECT

public:
    bool IsOff(Pane pane) const { return m_off[index(pane)]; }
    // Announces Changed only when the state differs.
    void SetOff(Pane pane, bool off);
    // The check item shows the pane's state and a click on it sets the state; handlers registered
    // on the item run after the model has the new state.
    void BindItem(Pane pane, QAction *item);
    // Each pane's item in the window's commands (PaneCommandName).
    void BindItems(const CommandRegistry &commands);

signals:
    void Changed(Mq::App::Pane pane, bool off);

private:
    static std::size_t index(Pane pane) { return static_cast<std::size_t>(pane); }

    std::array<bool, 4> m_off{};
};

} // namespace Mq::App
