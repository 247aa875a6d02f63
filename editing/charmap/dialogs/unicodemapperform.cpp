// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodemapperform.h"

#include <platform/help/helptopics.h>

#include "charactergrid.h"

#include <core/clipboard/wideclipboard.h>
#include <core/messagecenter.h>
#include <editing/charmap/characternames.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Mq::Editing::Charmap::Dialogs {

// m_names starts at the shared names until SetNames replaces them. The object names set below are
// what the tests find widgets by. The last three calls need every widget built: they sync the
// combo and grid to m_map, fill the info panel and size the window.
TUnicodeMapperForm::TUnicodeMapperForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_names(&CharacterNames::Shared())
{
    setObjectName(QStringLiteral("UnicodeMapperForm"));
    setWindowTitle(QStringLiteral("Unicode selector"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicUnicodeSelector);
    setModal(false);
    setMinimumSize(554, 519);

    auto *group = new QGroupBox(QStringLiteral("Select character"), this);
    m_fonts = new QListWidget(group);
    m_fonts->setObjectName(QStringLiteral("FontListBox"));
    // Row 0 is selected so the grid gets a font at once; with no families there is no current item
    // and the grid keeps its own font.
    m_fonts->addItems(QFontDatabase::families());
    m_fonts->setCurrentRow(0);
    m_blocks = new QComboBox(group);
    m_blocks->setObjectName(QStringLiteral("CharacterBlockCombo"));
    // Combo entries follow UnicodeBlocks() order, so a combo index is the same block index that
    // m_map.SelectBlock and BlockIndex use.
    for (const TUnicodeBlockItem &block : UnicodeBlocks())
        m_blocks->addItem(block.name);
    m_find = new QLineEdit(group);
    m_find->setObjectName(QStringLiteral("FindCharacterEdit"));

    m_grid = new CharacterGrid(m_map);
    m_scroll = new QScrollArea(group);
    m_scroll->setObjectName(QStringLiteral("GridScrollArea"));
    m_scroll->setWidget(m_grid);
    // The grid keeps its own size, so a tall block scrolls instead of being squeezed, and CellRect
    // stays in grid coordinates.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_info = new QLabel(group);
    m_info->setObjectName(QStringLiteral("CharacterInfoPanel"));
    m_info->setFrameShape(QFrame::Panel);
    m_info->setFrameShadow(QFrame::Sunken);
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_insert = new QPushButton(QStringLiteral("Insert character into text"), group);
    m_insert->setObjectName(QStringLiteral("InsertCharButton"));
    // Neither button becomes the dialog's default, so Enter does not press them.
    m_insert->setAutoDefault(false);
    m_copy = new QPushButton(QStringLiteral("Copy character to clipboard"), group);
    m_copy->setObjectName(QStringLiteral("CopyCharButton"));
    m_copy->setAutoDefault(false);
    m_refusal = new QLabel(group);
    m_refusal->setObjectName(QStringLiteral("RefusalLabel"));
    m_refusal->setWordWrap(true);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Select font:"), group));
    left->addWidget(m_fonts, 1);
    left->addWidget(new QLabel(QStringLiteral("Select character block:"), group));
    left->addWidget(m_blocks);
    left->addWidget(new QLabel(QStringLiteral("Find character"), group));
    left->addWidget(m_find);
    auto *right = new QVBoxLayout;
    right->addWidget(m_scroll, 1);
    right->addWidget(m_info);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_insert);
    buttons->addWidget(m_copy);
    right->addLayout(buttons);
    right->addWidget(m_refusal);
    auto *inner = new QHBoxLayout(group);
    inner->addLayout(left, 1);
    inner->addLayout(right, 3);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(box);

    if (m_fonts->currentItem())
        m_grid->SetFontFamily(m_fonts->currentItem()->text());
    // A new font can change the grid's width, so fitGrid runs again; it only resizes before the
    // window is first shown. An empty family is ignored.
    connect(m_fonts, &QListWidget::currentTextChanged, this, [this](const QString &family) {
        if (family.isEmpty())
            return;
        m_grid->SetFontFamily(family);
        fitGrid();
    });
    connect(m_blocks, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_map.SelectBlock(index);
        showBlock();
        showSelection();
    });
    // textEdited fires only for user edits, so findChanged rewriting the box with setText does not
    // call itself again.
    connect(m_find, &QLineEdit::textEdited, this, [this](const QString &t) { findChanged(t); });
    m_grid->CellPressed = [this](int column, int row) { cellPressed(column, row); };
    connect(m_insert, &QPushButton::clicked, this, [this] { InsertCharButtonClick(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { CopyCharButtonClick(); });
    showBlock();
    showSelection();
    fitGrid();
}

// Worked example: a 400-pixel grid with a 16-pixel scroll bar gives (400 + 16 + 24) * 4 / 3 + 40 =
// 626. That is wider than the 554 minimum, so the width is 626; the height is always the minimum.
void TUnicodeMapperForm::fitGrid()
{
    // Before it is first shown, the window takes the width the whole grid needs beside the lists
    // (the grid has three quarters of it).
    if (isVisible())
        return;
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    resize(std::max(minimumWidth(), (m_grid->width() + scrollBar + 24) * 4 / 3 + 40),
           minimumHeight());
}

// findItems with MatchFixedString compares whole names without regard to case, and an unknown font
// leaves the current one. A newly chosen item emits currentTextChanged, which sets the grid font.
// The message object is not owned; while it is null, Insert is refused.
void TUnicodeMapperForm::SetPreferences(const QString &fontName, Core::TSimpleMsgObj *messageObject)
{
    m_message = messageObject;
    const QList<QListWidgetItem *> found = m_fonts->findItems(fontName, Qt::MatchFixedString);
    if (!found.isEmpty())
        m_fonts->setCurrentItem(found.first());
}

void TUnicodeMapperForm::SetNames(const CharacterNames &names)
{
    m_names = &names;
    showSelection();
}

// The blocker keeps setCurrentIndex from firing currentIndexChanged, so the combo's lambda does
// not run again from inside this update.
void TUnicodeMapperForm::showBlock()
{
    const QSignalBlocker blocker(m_blocks);
    m_blocks->setCurrentIndex(m_map.BlockIndex());
    m_grid->BlockChanged();
}

// Any selection change clears the refusal, so a reason shows only until the next pick. A negative
// code means nothing is selected: the panel is emptied and nothing scrolls. ensureVisible gets the
// cell's centre with a margin of one cell, so the cell and half a cell around it come into view.
void TUnicodeMapperForm::showSelection()
{
    m_refusal->clear();
    const int code = m_map.Selected();
    m_info->setText(code < 0 ? QString() : CharacterInfoText(code, *m_names));
    m_grid->update();
    if (code >= 0) {
        int column = 0, row = 0;
        CellOf(m_map.Block(), code, column, row);
        const QRect cell = m_grid->CellRect(column, row);
        m_scroll->ensureVisible(cell.center().x(), cell.center().y(), cell.width(), cell.height());
    }
}

// showBlock runs first so the grid has the new block before showSelection asks CellRect for the
// cell to scroll to.
void TUnicodeMapperForm::SelectCell(int code)
{
    m_map.SelectCell(code);
    showBlock();
    showSelection();
}

void TUnicodeMapperForm::cellPressed(int column, int row)
{
    m_map.ClickCell(column, row);
    showSelection();
}

// FindCharacter returns what the box should keep, for example "xé" gives "é"; the box is rewritten
// only when that differs, and under a blocker.
void TUnicodeMapperForm::findChanged(const QString &text)
{
    const QString kept = m_map.FindCharacter(text);
    if (kept != text) {
        const QSignalBlocker blocker(m_find);
        m_find->setText(kept);
    }
    showBlock();
    showSelection();
}

void TUnicodeMapperForm::refuse(const QString &reason)
{
    m_refusal->setText(reason);
}

// The map's refusal is checked before the missing message object, so its reason wins; the refusal
// label is cleared only when the character is actually sent.
void TUnicodeMapperForm::InsertCharButtonClick()
{
    const auto text = m_map.InsertText();
    if (!text) {
        refuse(text.error());
        return;
    }
    if (!m_message) {
        refuse(QStringLiteral("There is no text to insert the character into."));
        return;
    }
    m_refusal->clear();
    m_message->SetText(text.value());
    m_message->Send();
}

// On refusal the clipboard is left as it was.
void TUnicodeMapperForm::CopyCharButtonClick()
{
    const auto text = m_map.CopyText();
    if (!text) {
        refuse(text.error());
        return;
    }
    m_refusal->clear();
    Core::WideClipboard().SetAsText(text.value());
}

} // namespace Mq::Editing::Charmap::Dialogs
