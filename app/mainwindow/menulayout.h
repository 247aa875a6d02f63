// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu and tool-bar skeleton: groups and sub-menus with their captions, the
// places of the commands the areas define, separators, the order, and the items taken out of
// their menus at start. One list, in menulayout.cpp; the command areas define what it places.
#pragma once

#include "commandids.h"

#include <span>

namespace Mq::App {

// The ids of the groups, sub-menus and anchors this list defines itself.
namespace Cmd {
inline constexpr CommandId MenuGroupFile{"MenuGroupFile"};
inline constexpr CommandId FileReopen{"FileReopen"};
inline constexpr CommandId FileSendTo{"FileSendTo"};
inline constexpr CommandId TBMRUListItem1{"TBMRUListItem1"};
inline constexpr CommandId MenuGroupEdit{"MenuGroupEdit"};
inline constexpr CommandId MenuGroupSearch{"MenuGroupSearch"};
inline constexpr CommandId MenuGroupFormat{"MenuGroupFormat"};
inline constexpr CommandId FormatColorSubmenu{"FormatColorSubmenu"};
inline constexpr CommandId FormatRangeEdit{"FormatRangeEdit"};
inline constexpr CommandId FormatOverrideCueCapturing{"FormatOverrideCueCapturing"};
inline constexpr CommandId MenuGroupEditModes{"MenuGroupEditModes"};
inline constexpr CommandId MenuGroupSetup{"MenuGroupSetup"};
inline constexpr CommandId SetupLayoutQuickChange{"SetupLayoutQuickChange"};
inline constexpr CommandId SetupShowviews1{"SetupShowviews1"};
inline constexpr CommandId SetupVideo{"SetupVideo"};
inline constexpr CommandId MenuGroupTools{"MenuGroupTools"};
inline constexpr CommandId MenuGroupVideo{"MenuGroupVideo"};
inline constexpr CommandId MenuGroupHelp{"MenuGroupHelp"};
inline constexpr CommandId HelpChangeSize{"HelpChangeSize"};
} // namespace Cmd

struct MenuEntry
{
    enum Kind : unsigned char {
        Group,   // a menu of the menu bar; ends where the next group starts
        SubMenu, // a menu in the current menu, up to its EndSubMenu
        EndSubMenu,
        Item,            // a command in the current menu
        Separator,       // in the current menu
        Anchor,          // a named separator in the current menu, where generated items go
        Button,          // a command on the main tool bar
        ButtonSeparator, // on the main tool bar
        Detached,        // a command the window puts on another bar
    };
    Kind kind;
    CommandId id = {nullptr};
    const char *caption = nullptr; // groups and sub-menus
    bool hidden = false;           // out of its menu at start; its keys still work
};

// The main window's layout.
std::span<const MenuEntry> MenuLayout();

namespace Layout {

constexpr MenuEntry Group(CommandId id, const char *caption)
{
    return {MenuEntry::Group, id, caption};
}
constexpr MenuEntry SubMenu(CommandId id, const char *caption)
{
    return {MenuEntry::SubMenu, id, caption};
}
constexpr MenuEntry EndSubMenu()
{
    return {MenuEntry::EndSubMenu};
}
constexpr MenuEntry Item(CommandId id)
{
    return {MenuEntry::Item, id};
}
constexpr MenuEntry Separator()
{
    return {MenuEntry::Separator};
}
constexpr MenuEntry Anchor(CommandId id)
{
    return {MenuEntry::Anchor, id};
}
constexpr MenuEntry Button(CommandId id)
{
    return {MenuEntry::Button, id};
}
constexpr MenuEntry ButtonSeparator()
{
    return {MenuEntry::ButtonSeparator};
}
constexpr MenuEntry Detached(CommandId id)
{
    return {MenuEntry::Detached, id};
}
constexpr MenuEntry Hidden(MenuEntry entry)
{
    entry.hidden = true;
    return entry;
}

} // namespace Layout

} // namespace Mq::App
