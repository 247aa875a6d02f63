// SPDX-License-Identifier: GPL-3.0-or-later
// TUnicodeMapperForm ("Unicode selector"): the character map window. It shows one block in a
// chosen font, finds a typed character, names the selected one, sends it to the main window's
// caret through the message object it is given (id 10100) and copies it to the clipboard.
// What may not go into a subtitle is refused with its reason shown under the buttons.
//
// Stays on top, not modal. The message object is not owned and must outlive the window (or be
// replaced by SetPreferences); the character names are the data folder's, read once per run
// unless SetNames gives others. GUI thread only.
#pragma once

#include <editing/charmap/charactermap.h>

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace Mq::Core {
class TSimpleMsgObj;
}

namespace Mq::Editing::Charmap {

class CharacterNames;

namespace Dialogs {

class CharacterGrid;

class TUnicodeMapperForm final : public QDialog
{
public:
    explicit TUnicodeMapperForm(QWidget *parent = nullptr);

    // The editor's font and the message to insert with.
    void SetPreferences(const QString &fontName, Core::TSimpleMsgObj *messageObject);
    // Names to show in place of the data folder's (kept by reference; must outlive the window).
    void SetNames(const CharacterNames &names);

    void SelectCell(int code);
    void InsertCharButtonClick();
    void CopyCharButtonClick();

    const CharacterMap &Map() const { return m_map; }
    CharacterGrid *Grid() const { return m_grid; }
    QLabel *InfoPanel() const { return m_info; }
    QLabel *RefusalLabel() const { return m_refusal; }

private:
    void fitGrid();
    void showBlock();
    void showSelection();
    void cellPressed(int column, int row);
    void findChanged(const QString &text);
    void refuse(const QString &reason);

    CharacterMap m_map;
    const CharacterNames *m_names;
    Core::TSimpleMsgObj *m_message = nullptr;
    QListWidget *m_fonts = nullptr;
    QComboBox *m_blocks = nullptr;
    QLineEdit *m_find = nullptr;
    QScrollArea *m_scroll = nullptr;
    CharacterGrid *m_grid = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_refusal = nullptr;
    QPushButton *m_insert = nullptr;
    QPushButton *m_copy = nullptr;
};

} // namespace Dialogs
} // namespace Mq::Editing::Charmap
