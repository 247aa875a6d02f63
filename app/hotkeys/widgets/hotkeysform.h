// SPDX-License-Identifier: GPL-3.0-or-later
// THotkeys, "Keyboard configuration - hotkeys": the menu groups, their items (hidden ones too)
// with their shortcuts, and a box that captures a key combination. A captured combination is
// written to the user's hot-key file when the key goes up, unless another command holds it or
// will once the file is applied (or the editor uses the key); the list then shows the item's
// shortcut again. Escape leaves the box. "Delete" takes an item's shortcut away at once; "Apply"
// puts the file onto the menu; "Cancel" only closes (what was written stays for the next start or
// "Apply").
//
// The configuration and prompts are the caller's and outlive the dialog. GUI thread only.
#pragma once

#include <QDialog>
#include <QLineEdit>

class QListWidget;
class QTreeWidget;
class QPushButton;

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App::Hotkeys {

class HotkeyConfig;

// The read-only capture box: every key goes to the dialog, none to a menu shortcut.
class KeyCaptureEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit KeyCaptureEdit(QWidget *parent = nullptr);

signals:
    // Every key pressed and let go while the box has the focus.
    void keyPressed(QKeyEvent *event);
    void keyReleased(QKeyEvent *event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};

class THotkeys final : public QDialog
{
public:
    THotkeys(HotkeyConfig &config, Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    // PutMenuItems and the lists filled again; then shown modally.
    int execute();
    // Refills the lists from the configuration (what execute does before showing).
    void refresh();

    QListWidget *groups() const { return m_groups; }
    QTreeWidget *items() const { return m_items; }
    QLineEdit *existing() const { return m_existing; }
    KeyCaptureEdit *capture() const { return m_capture; }
    QString pending() const { return m_pending; }

    void MenuGroupsClick();
    void MenuItemsClick();
    void ButtonDeleteClick();
    void Button1Click(); // Apply

private:
    void keyDown(QKeyEvent *event);
    void keyUp(QKeyEvent *event);
    void tell(const QString &message);
    // Ends a capture without a change: the item shows its shortcut again.
    void restoreShown();

    HotkeyConfig &m_config;
    Platform::Prompts::Prompts &m_prompts;
    QListWidget *m_groups;
    QTreeWidget *m_items;
    QLineEdit *m_existing;
    KeyCaptureEdit *m_capture;
    QString m_pending;
    QString m_shown; // the item's shortcut as listed before the capture began
};

} // namespace Mq::App::Hotkeys
