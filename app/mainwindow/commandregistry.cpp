// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandregistry.h"

#include "commandicons.h"

#include <core/logging.h>
#include <core/mqassert.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

namespace Mq::App {

// Creates the menu bar, the tool bar and the placeholder as children of window, so the window owns
// them. Everything is built here, before any area binds a handler. The check runs after build
// because build adds the names of groups, sub-menus and anchors to defined.
CommandRegistry::CommandRegistry(QMainWindow *window, std::span<const MenuEntry> layout,
                                 std::span<const CommandDef> definitions)
    : m_window(window), m_menuBar(new QMenuBar(window)), m_toolBar(new QToolBar(window)),
      m_placeholder(new QAction(window))
{
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    window->setMenuBar(m_menuBar);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setWindowTitle(QStringLiteral("Main toolbar"));
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    // defined gets one entry per definition, duplicates included, so Check can count them. defs
    // gives build one definition per name to describe an action with.
    QStringList defined;
    QHash<QString, const CommandDef *> defs;
    for (const CommandDef &def : definitions) {
        defined.append(def.id.Name());
        defs.insert(def.id.Name(), &def); // a second definition is reported, not used
    }
    // Every id the layout places except separators and sub-menu ends, in layout order, for Check.
    QList<CommandId> placed;
    build(layout, defs, defined, placed);
    m_problems = Check(defined, placed);
    for (const QString &problem : std::as_const(m_problems))
        Core::LogLine(QStringLiteral("Command set: ") + problem);
}

// Counts how often each name is defined, then walks the placed ids. For example, defined {A, A, B}
// and ids {A, C} give "id C is not defined", then "A is defined 2 times" and "B is defined without
// an id", the last two in hash order. Empty inputs give no problems.
QStringList CommandRegistry::Check(const QStringList &defined, std::span<const CommandId> ids)
{
    QStringList problems;
    QHash<QString, int> times;
    for (const QString &name : defined)
        ++times[name];
    QSet<QString> known;
    for (const CommandId &id : ids) {
        const QString name = id.Name();
        if (known.contains(name))
            problems.append(QStringLiteral("id %1 is listed twice").arg(name));
        known.insert(name);
        if (!times.contains(name))
            problems.append(QStringLiteral("id %1 is not defined").arg(name));
    }
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        if (it.value() > 1)
            problems.append(QStringLiteral("%1 is defined %2 times").arg(it.key()).arg(it.value()));
        if (!known.contains(it.key()))
            problems.append(QStringLiteral("%1 is defined without an id").arg(it.key()));
    }
    return problems;
}

// A name with no action fails the assertion, and the assertion's fallback hands back the
// placeholder, which sits in no menu or bar. Callers therefore always get a reference.
QAction &CommandRegistry::action(CommandId id) const
{
    QAction *a = m_actions.value(id.Name());
    MQ_ASSERT(a, return *m_placeholder);
    return *a;
}

// Null for a plain item; only group and sub-menu actions carry a menu.
QMenu *CommandRegistry::menu(CommandId id) const
{
    return action(id).menu();
}

// The gate is asked at trigger time, so a gate set after binding still applies. Each bind adds its
// own connection, and the count lets callers see how many there are. The connection ends when
// context is destroyed.
void CommandRegistry::bind(CommandId id, QObject *context, std::function<void()> handler)
{
    QAction *a = m_actions.value(id.Name());
    if (!a)
        return; // reported by Problems
    ++m_handlers[a->objectName()];
    QObject::connect(a, &QAction::triggered, context, [this, a, handler = std::move(handler)] {
        if (refused(a->objectName())) {
            // The trigger has moved the check mark already; the command did not run.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            return;
        }
        handler();
    });
}

// Keyed by object name, so a later action with the same name replaces the earlier one in the
// lookup.
QAction *CommandRegistry::enter(QAction *a)
{
    m_actions.insert(a->objectName(), a);
    return a;
}

namespace {

// Gives a what its area says about it. A placed id nobody defines is reported by Problems; it
// shows its name.
void describe(QAction *a, const CommandDef *def)
{
    if (!def) {
        a->setText(a->objectName());
        return;
    }
    a->setText(QString::fromUtf8(def->caption));
    if (def->keys)
        a->setShortcut(QKeySequence(QString::fromLatin1(def->keys)));
    if (def->hint)
        a->setToolTip(QString::fromUtf8(def->hint));
    // Flags only switch Qt's defaults on or off; a fresh action starts checkable-off, unchecked
    // and enabled.
    if (def->flags & Checkable)
        a->setCheckable(true);
    if (def->flags & Checked)
        a->setChecked(true);
    if (def->flags & Disabled)
        a->setEnabled(false);
    // CommandIcon is null when the definition names no theme icon, and then the action keeps no
    // icon.
    if (const QIcon icon = CommandIcon(def->icon); !icon.isNull())
        a->setIcon(icon);
}

} // namespace

// The action belongs to the window rather than the menu. The parent link uses the menu action's
// name, which named set earlier, so Tree can nest the item under it.
QAction *CommandRegistry::add(QMenu *menu, const char *name, const CommandDef *def)
{
    auto *a = new QAction(m_window);
    a->setObjectName(QString::fromLatin1(name));
    describe(a, def);
    if (def && def->alternativeKeys)
        m_alternatives.insert(a->objectName(),
                              QKeySequence(QString::fromLatin1(def->alternativeKeys)));
    menu->addAction(a);
    enter(a);
    m_parents.append({a->objectName(), menu->menuAction()->objectName()});
    return a;
}

// A top-level menu's parent widget is the menu bar, so the cast fails and its parent name is "",
// the root that Tree starts from.
QMenu *CommandRegistry::named(QMenu *menu, const char *name)
{
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    enter(menu->menuAction());
    auto *owner = qobject_cast<QMenu *>(menu->parentWidget());
    m_parents.append(
        {menu->menuAction()->objectName(), owner ? owner->menuAction()->objectName() : QString()});
    return menu;
}

// menu is the menu that receives entries, and outer stacks the menus enclosing the current
// sub-menu. For example, Group File, Item Open, SubMenu Recent, Item X, EndSubMenu, Item Exit puts
// Open and Exit in File and X in Recent. Separator, EndSubMenu and ButtonSeparator continue past
// the placing code, so they are neither placed nor hideable.
void CommandRegistry::build(std::span<const MenuEntry> layout,
                            const QHash<QString, const CommandDef *> &defs, QStringList &defined,
                            QList<CommandId> &placed)
{
    QMenu *menu = nullptr;
    QList<QMenu *> outer;
    for (const MenuEntry &e : layout) {
        // Entries without an id, such as separators, get an empty name.
        const QString name = e.id.name ? e.id.Name() : QString();
        const QString caption = e.caption ? QString::fromUtf8(e.caption) : QString();
        switch (e.kind) {
        case MenuEntry::Group:
            // A new group ends any sub-menus still open in the previous one.
            outer.clear();
            menu = named(m_menuBar->addMenu(caption), e.id.name);
            defined.append(name);
            break;
        case MenuEntry::SubMenu:
            // Entries before the first group have no menu to go into and are skipped.
            MQ_ASSERT(menu, continue);
            outer.append(menu);
            menu = named(menu->addMenu(caption), e.id.name);
            defined.append(name);
            break;
        case MenuEntry::EndSubMenu:
            MQ_ASSERT(!outer.isEmpty(), continue);
            menu = outer.takeLast();
            continue;
        case MenuEntry::Item:
            MQ_ASSERT(menu, continue);
            add(menu, e.id.name, defs.value(name));
            break;
        case MenuEntry::Separator:
            MQ_ASSERT(menu, continue);
            menu->addSeparator();
            continue;
        case MenuEntry::Anchor: {
            MQ_ASSERT(menu, continue);
            // A separator registered under a name and defined, so it can be found and checked like
            // a command.
            QAction *mark = menu->addSeparator();
            mark->setObjectName(name);
            enter(mark);
            defined.append(name);
            break;
        }
        case MenuEntry::Button: {
            // Tool-bar buttons and detached actions get no parent link, so Tree leaves them out.
            QAction *a = m_toolBar->addAction(QString());
            a->setObjectName(name);
            describe(a, defs.value(name));
            enter(a);
            break;
        }
        case MenuEntry::ButtonSeparator:
            m_toolBar->addSeparator();
            continue;
        case MenuEntry::Detached: {
            auto *a = new QAction(m_window);
            a->setObjectName(name);
            describe(a, defs.value(name));
            enter(a);
            break;
        }
        }
        placed.append(e.id);
        if (e.hidden)
            m_listedHidden.append(name);
    }
}

// Hides the items in the order the layout listed them as hidden.
void CommandRegistry::hideListed()
{
    for (const QString &name : std::as_const(m_listedHidden))
        hide(name);
}

// Unknown or already hidden names are ignored. An item is taken from the last menu among its
// associated objects. A menu-bar group is taken from the bar. An action that sits only on a tool
// bar has no container and stays put.
void CommandRegistry::hide(const QString &name)
{
    QAction *a = find(name);
    if (!a || m_hiddenFrom.contains(name))
        return;
    // A whole menu of the menu bar leaves the bar, also where another menu offers it as well.
    const bool menuGroup = a->menu() && m_menuBar->actions().contains(a);
    QMenu *owner = nullptr;
    for (QObject *o : a->associatedObjects()) {
        if (auto *m = qobject_cast<QMenu *>(o); m && !menuGroup)
            owner = m;
    }
    QMenuBar *bar = nullptr;
    if (!owner) {
        for (QObject *o : a->associatedObjects()) {
            if (auto *b = qobject_cast<QMenuBar *>(o))
                bar = b;
        }
    }
    QWidget *container = owner ? static_cast<QWidget *>(owner) : static_cast<QWidget *>(bar);
    if (!container)
        return;
    const QList<QAction *> siblings = container->actions();
    const qsizetype at = siblings.indexOf(a);
    // The next sibling marks where show reinserts the item. In a menu [A, B, C], hiding B stores
    // C, and hiding C stores null. A null owner stands for the menu bar.
    m_hiddenBefore.insert(name, at + 1 < siblings.size() ? siblings[at + 1] : nullptr);
    m_hiddenFrom.insert(name, owner);
    container->removeAction(a);
    // Still on the window, so its shortcut works while it is out of sight.
    m_window->addAction(a);
}

// Inserts the item before its stored sibling if that sibling is still there. Otherwise, for
// example when the sibling was hidden meanwhile, the item is appended at the end.
void CommandRegistry::show(const QString &name)
{
    if (!m_hiddenFrom.contains(name))
        return;
    QAction *a = find(name);
    QMenu *owner = m_hiddenFrom.take(name);
    QAction *before = m_hiddenBefore.take(name);
    m_window->removeAction(a);
    QWidget *container = owner ? static_cast<QWidget *>(owner) : static_cast<QWidget *>(m_menuBar);
    if (before && container->actions().contains(before))
        container->insertAction(before, a);
    else
        container->addAction(a);
}

void CommandRegistry::showAll()
{
    // Copies the keys first, because show takes each name out of m_hiddenFrom while the loop runs.
    const QStringList hidden = m_hiddenFrom.keys();
    for (const QString &name : hidden)
        show(name);
    // Also undoes visibility switched off directly on an action, which hide does not track.
    for (QAction *a : std::as_const(m_actions))
        a->setVisible(true);
}

// Recurses from the root "" over m_parents in menu order, scanning the whole list at each level. A
// node is visible only when its action is visible and hide has not taken it out. Items without
// alternative keys get an empty sequence.
Hotkeys::MenuTree CommandRegistry::Tree() const
{
    std::function<QList<Hotkeys::MenuNode>(const QString &)> children = [&](const QString &parent) {
        QList<Hotkeys::MenuNode> nodes;
        for (const auto &[name, owner] : m_parents) {
            if (owner != parent)
                continue;
            QAction *a = find(name);
            nodes.append({name, a, a->isVisible() && !isHidden(name), children(name),
                          m_alternatives.value(name)});
        }
        return nodes;
    };
    return children(QString());
}

} // namespace Mq::App
