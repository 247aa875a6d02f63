// SPDX-License-Identifier: GPL-3.0-or-later
// The character map's grid (ImgView321): one block in 16 columns, drawn in a chosen font at 16
// points with grey lines; the selected cell is black with its character in white at 18 points.
// Only the rows in view are painted, so the large ideograph blocks scroll as fast as small ones.
//
// Reads the block and selection from the CharacterMap it is given (which must outlive it); a
// press or a drag with the left button reports the cell under the pointer. GUI thread only.
#pragma once

#include <QFont>
#include <QWidget>

#include <functional>

namespace Mq::Editing::Charmap {

class CharacterMap;

namespace Dialogs {

class CharacterGrid final : public QWidget
{
public:
    CharacterGrid(const CharacterMap &map, QWidget *parent = nullptr);

    // The grid font's family; the sizes follow from it.
    void SetFontFamily(const QString &family);
    // Call after the map's block changed.
    void BlockChanged();
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    // The rectangle of a cell, in the grid's own coordinates.
    QRect CellRect(int column, int row) const;

    // Pointer on cell (column, row), unclamped.
    std::function<void(int column, int row)> CellPressed;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void report(const QPoint &pos);

    const CharacterMap &m_map;
    QFont m_font;
    QFont m_selectedFont;
    int m_cellWidth = 20;
    int m_cellHeight = 20;
};

} // namespace Dialogs
} // namespace Mq::Editing::Charmap
