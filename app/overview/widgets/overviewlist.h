// SPDX-License-Identifier: GPL-3.0-or-later
// The overview list ("Context window"): a QListView over the OverviewModel whose rows are painted
// with the tagged-text drawing (bold font, colours by state, lines placed by their
// justification), multi-selection for the range commands, the click rules and the popup menu.
// It never keeps the keyboard focus: the editor does. GUI thread only; the model and the display
// mode flag must outlive it.
#pragma once

#include <app/overview/overviewmodel.h>
#include <app/overview/rowlook.h>

#include <QFont>
#include <QListView>
#include <QTimer>

#include <optional>

class QMenu;

namespace Mq::App::Overview {

class OverviewList final : public QListView
{
    Q_OBJECT

public:
    // displayMode is the window's display mode flag, read at each click.
    OverviewList(OverviewModel &model, const bool &displayMode, QWidget *parent = nullptr);
    ~OverviewList() override;

    OverviewModel &model() const { return m_model; }
    // The list font; the line height is measured once here, bold, never while scrolling. The
    // font set last is measured only once (the window sets it at every new layout).
    void setListFont(const QFont &font);
    void setColors(const OverviewColors &colors);
    const OverviewColors &colors() const { return m_colors; }
    // The popup menu; its owner fills it.
    QMenu *popupMenu() const { return m_popup; }
    void selectAllRows();

signals:
    // The click rules. In display mode a click selects the current subtitle again; otherwise
    // the editor is to be stored first and then, with exactly one row selected, that subtitle
    // becomes current.
    void storeEditorRequested();
    void rowChosen(int index);
    // The client width after a resize has settled (the owner remembers it).
    void widthSettled(int width);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rowClicked();

    OverviewModel &m_model;
    const bool &m_displayMode;
    OverviewColors m_colors;
    QMenu *m_popup;
    QTimer m_widthTimer;
    std::optional<QFont> m_listFont; // the font setListFont measured last
};

} // namespace Mq::App::Overview
