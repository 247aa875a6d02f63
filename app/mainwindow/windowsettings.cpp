// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowsettings.h"

#include "panetoggles.h"

#include <core/logging.h>
#include <core/settings/registrymanager.h>
#include <platform/registry/hive.h>

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace Mq::App {

using Platform::Registry::Root;
using Platform::Registry::Value;

namespace {

// The tool-bar key sits under the store's base path: a base path "B" gives "B\Toolbars".
QString toolbarsKey(const Core::TRegistryManager &store)
{
    return store.BasePath() + QStringLiteral("\\Toolbars");
}

} // namespace

bool RestoreWindowPlacement(QMainWindow &window, Core::TRegistryManager &store)
{
    if (store.WinWidth < 0 || store.WinHeight < 0) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    } else {
        // QRect takes x then y, so WinYPos supplies the left edge and WinXPos the top, mirroring
        // SaveWindowPlacement.
        QRect r(store.WinYPos, store.WinXPos, store.WinWidth, store.WinHeight);
        // A position from a screen that is gone would put the window out of reach.
        bool onScreen = false;
        // A rectangle that overlaps any screen's available area, even partly, counts as reachable.
        for (const QScreen *screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(r);
        // Example: a window stored at left 3000 with only a 1920-wide screen left is moved to the
        // primary screen's available top left and keeps its size; with no primary screen it stays
        // where it was stored.
        if (!onScreen && QGuiApplication::primaryScreen())
            r.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        window.resize(r.size());
        window.move(r.topLeft());
    }
    // This is read before SaveWindowPlacement writes the key, so it tells whether an earlier run
    // stored positions.
    const bool pending = !store.KeyExists(QStringLiteral("Toolbars\\NotesToolWindow"));
    const auto state =
        store.hive().value(Root::LocalMachine, toolbarsKey(store), QStringLiteral("State"));
    // A missing or non-binary value leaves the window's tool-bar and dock layout as built.
    if (state && state->type == Platform::Registry::ValueType::Binary)
        window.restoreState(state->bytes);
    return pending;
}

void SaveWindowPlacement(const QMainWindow &window, Core::TRegistryManager &store)
{
    auto &hive = store.hive();
    // Both values are written before either result is checked; a failed write is only logged, and
    // the placement fields below are still filled.
    for (const auto &stored :
         {hive.setValue(Root::LocalMachine, toolbarsKey(store), QStringLiteral("State"),
                        Value::binary(window.saveState())),
          hive.setValue(Root::LocalMachine,
                        toolbarsKey(store) + QStringLiteral("\\NotesToolWindow"),
                        QStringLiteral("Visible"), Value::dword(1))})
        if (!stored)
            Core::LogLine(QStringLiteral("Tool bar layout not stored: ") + stored.error());
    if (window.isMaximized()) {
        // The -1 makes RestoreWindowPlacement maximise again; the unmaximised size is not kept in
        // this case.
        store.WinWidth = store.WinHeight = -1;
    } else {
        // normalGeometry is the rectangle the window has when not maximised or minimised; geometry
        // is the fallback when it is invalid.
        const QRect g =
            window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
        store.WinXPos = g.top();
        store.WinYPos = g.left();
        store.WinWidth = g.width();
        store.WinHeight = g.height();
    }
}

void RestorePanes(PaneToggles &panes, const QDockWidget &notesDock,
                  const Core::TRegistryManager &store)
{
    // This reads the dock as it stands, so it reflects the stored layout only once
    // RestoreWindowPlacement has restored the dock state.
    panes.SetOff(Pane::Notes, notesDock.isHidden());
    panes.SetOff(Pane::Overview, store.OverViewWindowOff);
    panes.SetOff(Pane::Lower, store.LowerPreviewWindowOff);
    panes.SetOff(Pane::Upper, store.UpperPreviewWindowOff);
}

void StorePanes(const PaneToggles &panes, Core::TRegistryManager &store)
{
    // The notes pane is not written here; its visibility is carried by the saved dock state.
    store.OverViewWindowOff = panes.IsOff(Pane::Overview);
    store.LowerPreviewWindowOff = panes.IsOff(Pane::Lower);
    store.UpperPreviewWindowOff = panes.IsOff(Pane::Upper);
}

} // namespace Mq::App
