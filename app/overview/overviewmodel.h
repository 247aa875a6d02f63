// SPDX-License-Identifier: GPL-3.0-or-later
// The overview list's model: one row per subtitle of the current document, the view the document
// is bound to (IDocumentView). Row heights are kept per row (line height x non-empty lines + 5)
// and measured again only for rows that changed; the document's update brackets are gathered, so
// that a bracket that inserts or removes a block of rows reaches the view as one insertion or
// removal, never as one reset per subtitle. The selection model behind it answers the document's
// selection queries (SelectedCount, FirstSelected, LastSelected) and is the only place the
// selection is kept.
//
// The document source must outlive the model; main (GUI) thread only.
#pragma once

#include <core/documentview.h>
#include <core/mqtext.h>

#include <QAbstractListModel>
#include <QItemSelectionModel>

#include <functional>
#include <vector>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::App::Overview {

class OverviewModel final : public QAbstractListModel, public Core::IDocumentView
{
    Q_OBJECT

public:
    using DocumentSource = std::function<const Core::TMemManager &()>;

    explicit OverviewModel(DocumentSource document, QObject *parent = nullptr);
    ~OverviewModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the subtitle's rows from the first non-empty one, or one blank; size hint: the
    // kept row height.
    QVariant data(const QModelIndex &index, int role) const override;

    QItemSelectionModel *selectionModel() { return &m_selection; }
    const Core::MQText &record(int row) const;
    // The height of one text line of the list's font (bold); every row is measured again.
    void setLineHeight(int height);
    int lineHeight() const { return m_lineHeight; }
    int rowHeight(int row) const;
    // Measures every row again and repaints (after open, sort, undo, the layout dialog).
    void forceUpdate();
    // How often the view has been reset (a whole new row set).
    int resetCount() const { return m_resets; }

    // The list that shows the model says whether it is shown; until one does, it is taken as shown.
    void setShown(bool shown) { m_shown = shown; }
    // The document's current subtitle.
    int currentRow() const;

    // IDocumentView
    void beginUpdate() override;
    void endUpdate() override;
    void rowsReset(int count) override;
    void rowInserted(int index) override;
    void rowRemoved(int index) override;
    void rowChanged(int index) override;
    bool isVisible() const override;
    int selectedCount() const override;
    int firstSelected() const override;
    int lastSelected() const override;
    void selectRow(int index, bool centre) override;

signals:
    // Row heights changed in place (the list lays out again).
    void heightsChanged();
    // A selected row is to be scrolled into view, centred when asked.
    void scrollRequested(int row, bool centre);

private:
    struct Pending
    {
        bool structural = false;
        bool reset = false;
        bool mixed = false;
        int insertFirst = -1, insertCount = 0;
        int removeFirst = -1, removeCount = 0;
        int changedLow = -1, changedHigh = -1;
        std::vector<int> lines; // the row set as the bracket leaves it, when structural
        int selectRow = -1;     // a selection made after rows moved waits for them
        bool selectCentred = false;
    };
    std::vector<int> &liveLines();
    void startStructural();
    void flush();
    // Merged runs of selected rows, first row first.
    std::vector<std::pair<int, int>> selectedRuns() const;

    DocumentSource m_document;
    QItemSelectionModel m_selection;
    mutable std::vector<int> m_lines; // non-empty lines per row; -1 until measured
    int m_lineHeight = 16;
    int m_depth = 0;
    int m_resets = 0;
    bool m_shown = true;
    Pending m_pending;
};

} // namespace Mq::App::Overview
