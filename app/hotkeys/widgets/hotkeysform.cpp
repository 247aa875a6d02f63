// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeysform.h"

#include <app/hotkeys/hotkeys.h>
#include <app/hotkeys/shortcuttext.h>
#include <core/logging.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace Mq::App::Hotkeys {

namespace {

// Both keyDown and keyUp skip these keys, so pressing or letting go of Shift, Ctrl, Alt, Meta or
// AltGr alone never starts, changes or ends a capture; only the key pressed with them does.
bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

} // namespace

KeyCaptureEdit::KeyCaptureEdit(QWidget *parent) : QLineEdit(parent)
{
    // Typed characters never enter the text; the dialog alone sets what the box shows.
    setReadOnly(true);
}

bool KeyCaptureEdit::event(QEvent *event)
{
    // The window's shortcuts must not run while a combination is being captured; Tab is
    // captured as well instead of moving the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride makes Qt deliver the key to this widget as a KeyPress instead
        // of firing a matching shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Handled here, before QWidget::event, which would otherwise use Tab and Backtab to move
        // the focus.
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void KeyCaptureEdit::keyPressEvent(QKeyEvent *event)
{
    emit keyPressed(event);
    // Accepting stops the key from reaching the dialog, whose own key handling would close it on
    // Escape.
    event->accept();
}

void KeyCaptureEdit::keyReleaseEvent(QKeyEvent *event)
{
    emit keyReleased(event);
    event->accept();
}

THotkeys::THotkeys(HotkeyConfig &config, Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_config(config), m_prompts(prompts), m_groups(new QListWidget(this)),
      m_items(new QTreeWidget(this)), m_existing(new QLineEdit(this)),
      m_capture(new KeyCaptureEdit(this))
{
    setObjectName(QStringLiteral("Hotkeys"));
    setWindowTitle(QStringLiteral("Keyboard configuration - hotkeys"));
    Platform::Help::setTopic(this, Platform::Help::TopicHotkeys);
    m_groups->setObjectName(QStringLiteral("MenuGroups"));
    m_items->setObjectName(QStringLiteral("MenuItems"));
    m_items->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Shortcut")});
    m_items->setRootIsDecorated(false);
    m_items->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_existing->setObjectName(QStringLiteral("Edit2"));
    m_existing->setReadOnly(true);
    m_capture->setObjectName(QStringLiteral("edit1"));

    auto *apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("Button1"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button3"));
    auto *remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QStringLiteral("ButtonDelete"));
    auto *defaults = new QPushButton(QStringLiteral("Default"), this);
    defaults->setObjectName(QStringLiteral("ButtonDefault"));
    defaults->setEnabled(false);
    // With no auto-default button, Enter on the lists never presses Apply.
    for (QPushButton *b : {apply, cancel, remove, defaults})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Menu groups:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Menu items:"), this), 0, 1, 1, 2);
    // The groups list spans rows 1 to 5 of column 0; the right-hand rows share columns 1 and 2,
    // and column 2 gets twice the stretch.
    grid->addWidget(m_groups, 1, 0, 5, 1);
    grid->addWidget(m_items, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Existing shortcuts:"), this), 2, 1);
    grid->addWidget(m_existing, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Press shortcut keys here:"), this), 3, 1);
    grid->addWidget(m_capture, 3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 1, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    resize(640, 440);

    connect(m_groups, &QListWidget::currentRowChanged, this, [this] { MenuGroupsClick(); });
    // This also fires with a null item when the tree is cleared, which MenuItemsClick handles.
    connect(m_items, &QTreeWidget::currentItemChanged, this, [this] { MenuItemsClick(); });
    connect(apply, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
    connect(m_capture, &KeyCaptureEdit::keyPressed, this, [this](QKeyEvent *e) { keyDown(e); });
    connect(m_capture, &KeyCaptureEdit::keyReleased, this, [this](QKeyEvent *e) { keyUp(e); });
}

int THotkeys::execute()
{
    // The lists are filled again on every showing, so they match the configuration at that moment.
    refresh();
    return exec();
}

void THotkeys::refresh()
{
    // A failure is only logged; the dialog still opens with whatever groups the configuration
    // reports.
    if (auto put = m_config.PutMenuItems(); !put)
        Core::LogLine(QStringLiteral("Hot keys: ") + put.error());
    // Blocked so that clearing and refilling do not call MenuGroupsClick for each change; it runs
    // once, explicitly, after row 0 is selected.
    const QSignalBlocker block(m_groups);
    m_groups->clear();
    m_groups->addItems(m_config.Groups());
    m_groups->setCurrentRow(0);
    MenuGroupsClick();
}

void THotkeys::MenuGroupsClick()
{
    m_items->clear();
    for (const HotkeyConfig::Entry &e : m_config.Items(m_groups->currentRow())) {
        auto *item = new QTreeWidgetItem(m_items, {e.caption, e.shortcut});
        // Column 0 shows the caption and column 1 the shortcut; the entry's name is kept in
        // UserRole for Assign and Delete.
        item->setData(0, Qt::UserRole, e.name);
    }
    // Changing group drops any capture in progress, so a later key release cannot assign to an
    // item of the new group.
    m_pending.clear();
    m_existing->clear();
    m_capture->clear();
}

void THotkeys::MenuItemsClick()
{
    QTreeWidgetItem *item = m_items->currentItem();
    m_existing->setText(item ? item->text(1) : QString());
}

void THotkeys::keyDown(QKeyEvent *event)
{
    const int key = event->key();
    if (event->isAutoRepeat() || isModifier(key))
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Escape is never a hot key: it leaves the box, the item keeping its shortcut.
        restoreShown();
        m_items->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The listed shortcut is saved only when a capture starts, so a second key pressed before the
    // release still restores the original, not the first key's text.
    if (m_pending.isEmpty()) {
        QTreeWidgetItem *item = m_items->currentItem();
        m_shown = item ? item->text(1) : QString();
    }
    const int code = VirtualKeyOf(key, mods);
    // The KeyName text survives only if it contains "DECIMAL"; any other result is replaced by
    // Qt's text for the combination, as is the pending text when the code falls outside 1 to 164.
    if (code > 0 && code < 165)
        m_pending = KeyName(code);
    // The keypad's decimal key stays "DECIMAL": cue capture takes it by its scan code.
    if (!m_pending.contains(QLatin1String("DECIMAL")))
        m_pending = ShortcutToText(QKeySequence(QKeyCombination(mods, Qt::Key(key))));
    // The combination shows at once in both boxes and the item's row; restoreShown undoes this if
    // the capture is refused or abandoned.
    m_existing->setText(m_pending);
    m_capture->setText(m_pending);
    if (QTreeWidgetItem *item = m_items->currentItem())
        item->setText(1, m_pending);
}

void THotkeys::keyUp(QKeyEvent *event)
{
    // Only the key itself ends a capture: releasing the modifiers after it (or after a refusal)
    // must not write the entry again, or write it empty.
    QTreeWidgetItem *item = m_items->currentItem();
    // An empty pending text means the capture already ended (assigned, refused or escaped), so
    // later releases do nothing.
    if (event->isAutoRepeat() || isModifier(event->key()) || !item || m_pending.isEmpty())
        return;
    const QString name = item->data(0, Qt::UserRole).toString();
    if (auto assigned = m_config.Assign(m_groups->currentRow(), name, m_pending); !assigned) {
        // The item keeps the shortcut it had, and the list says so.
        restoreShown();
        tell(assigned.error());
        return;
    }
    // The item keeps the new text, and the next press starts a fresh capture.
    m_pending.clear();
}

void THotkeys::restoreShown()
{
    // The item's text is put back only during a capture; otherwise m_shown may still hold a
    // shortcut from an earlier one.
    if (QTreeWidgetItem *item = m_items->currentItem(); item && !m_pending.isEmpty())
        item->setText(1, m_shown);
    m_existing->setText(m_items->currentItem() ? m_items->currentItem()->text(1) : QString());
    m_capture->clear();
    m_pending.clear();
}

void THotkeys::ButtonDeleteClick()
{
    QTreeWidgetItem *item = m_items->currentItem();
    if (!item)
        return;
    // On failure the item keeps its shortcut and only the message is shown.
    if (auto deleted =
            m_config.Delete(m_groups->currentRow(), item->data(0, Qt::UserRole).toString());
        !deleted) {
        tell(deleted.error());
        return;
    }
    // The shortcut column is cleared only after the configuration has accepted the deletion.
    item->setText(1, QString());
    m_existing->clear();
}

void THotkeys::Button1Click()
{
    m_config.Apply();
    // execute then returns QDialog::Accepted; Cancel rejects without calling Apply.
    accept();
}

void THotkeys::tell(const QString &message)
{
    // Every refusal from Assign or Delete reaches the user here, as an error prompt with only an
    // Ok button.
    m_prompts.message(Platform::Prompts::Kind::Error, message, Platform::Prompts::Button::Ok);
}

} // namespace Mq::App::Hotkeys
