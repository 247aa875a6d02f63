// SPDX-License-Identifier: GPL-3.0-or-later
#include "panetoggles.h"
#include "commands/windowids.h"

#include "commandregistry.h"

#include <QAction>

namespace Mq::App {

CommandId PaneCommandName(Pane pane)
{
    switch (pane) {
    case Pane::Upper:
        return Cmd::SetupUpperWindow;
    case Pane::Lower:
        return Cmd::SetupLowerWindow;
    case Pane::Overview:
        return Cmd::SetupOverViewWindow;
    case Pane::Notes:
        return Cmd::SetupNotesWindow;
    }
    // Reached only for a value outside the four enumerators.
    return Cmd::SetupUpperWindow;
}

void PaneToggles::SetOff(Pane pane, bool off)
{
    // Returning on an equal state breaks the loop between toggled and setChecked in BindItem.
    if (m_off[index(pane)] == off)
        return;
    m_off[index(pane)] = off;
    emit Changed(pane, off);
}

void PaneToggles::BindItem(Pane pane, QAction *item)
{
    item->setChecked(IsOff(pane));
    connect(item, &QAction::toggled, this, [this, pane](bool off) { SetOff(pane, off); });
    // setChecked emits toggled only on a real change, and that toggled comes back to SetOff, which
    // then returns early.
    connect(this, &PaneToggles::Changed, item, [item, pane](Pane changed, bool off) {
        if (changed == pane)
            item->setChecked(off);
    });
}

void PaneToggles::BindItems(const CommandRegistry &commands)
{
    for (Pane pane : AllPanes)
        BindItem(pane, &commands.action(PaneCommandName(pane)));
}

} // namespace Mq::App
