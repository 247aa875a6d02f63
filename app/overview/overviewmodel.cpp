// SPDX-License-Identifier: GPL-3.0-or-later
#include "overviewmodel.h"

#include <core/memmanager.h>

#include <QSize>

#include <algorithm>

namespace Mq::App::Overview {

namespace {

// Lines holding only spaces count as non-empty: the lines "a", "", " " give 2.
int nonEmptyLines(const Core::MQText &text)
{
    return int(std::count_if(text.Lines.begin(), text.Lines.end(),
                             [](const QString &line) { return !line.isEmpty(); }));
}

// Calls from outside any bracket get one of their own.
class Bracket
{
public:
    // A call made inside an open bracket adds to it and is flushed by the outer endUpdate. A call
    // made outside any bracket opens its own at depth 0, and that bracket flushes when it is
    // destroyed.
    explicit Bracket(Core::IDocumentView &view, int depth) : m_view(depth == 0 ? &view : nullptr)
    {
        if (m_view)
            m_view->beginUpdate();
    }
    ~Bracket()
    {
        if (m_view)
            m_view->endUpdate();
    }
    Bracket(const Bracket &) = delete;
    Bracket &operator=(const Bracket &) = delete;

private:
    Core::IDocumentView *m_view;
};

} // namespace

OverviewModel::OverviewModel(DocumentSource document, QObject *parent)
    : QAbstractListModel(parent), m_document(std::move(document)), m_selection(this)
{}

OverviewModel::~OverviewModel() = default;

int OverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

const Core::MQText &OverviewModel::record(int row) const
{
    // Out-of-range rows get this shared empty record instead of touching the document.
    static const Core::MQText none;
    // The source is asked on every call, so the record comes from whatever document it returns
    // now.
    const Core::TMemManager &doc = m_document();
    return row >= 0 && row < doc.Count() ? doc.At(row) : none;
}

int OverviewModel::rowHeight(int row) const
{
    if (row < 0 || row >= int(m_lines.size()))
        return 0;
    // The cache is mutable: a row is measured on first request, and -1 marks it as unmeasured.
    int &lines = m_lines[size_t(row)];
    if (lines < 0)
        lines = nonEmptyLines(record(row));
    // Line height 16 and 2 non-empty lines give 37; a row with no text still gets 5.
    return m_lineHeight * lines + 5;
}

QVariant OverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = Core::TMemManager::LinesToLargeString(record(index.row()), false);
        // An empty subtitle shows a single space.
        return text.isEmpty() ? QStringLiteral(" ") : text;
    }
    case Qt::SizeHintRole:
        return QSize(1, rowHeight(index.row()));
    default:
        return {};
    }
}

void OverviewModel::setLineHeight(int height)
{
    if (height == m_lineHeight)
        return;
    m_lineHeight = height;
    emit heightsChanged();
}

void OverviewModel::forceUpdate()
{
    std::fill(m_lines.begin(), m_lines.end(), -1);
    // Every row is repainted, and heightsChanged is emitted even when there are no rows.
    if (!m_lines.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
    emit heightsChanged();
}

std::vector<int> &OverviewModel::liveLines()
{
    // During a structural bracket, changes go into the pending copy, so m_lines keeps matching the
    // rows the view knows until flush.
    return m_pending.structural ? m_pending.lines : m_lines;
}

void OverviewModel::startStructural()
{
    // The copy is taken once per bracket; later structural calls keep editing the same copy.
    if (!m_pending.structural) {
        m_pending.structural = true;
        m_pending.lines = m_lines;
    }
}

void OverviewModel::beginUpdate()
{
    ++m_depth;
}

void OverviewModel::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored.
    if (m_depth == 0)
        return;
    if (--m_depth == 0)
        flush();
}

void OverviewModel::flush()
{
    // Pending is cleared before any signal goes out, so calls made from connected slots start a
    // fresh batch.
    Pending p = std::exchange(m_pending, Pending{});
    bool heights = false;
    if (p.structural) {
        // One reset covers everything, so no separate repaint range is needed.
        if (p.reset || p.mixed) {
            beginResetModel();
            m_lines = std::move(p.lines);
            endResetModel();
            ++m_resets;
            p.changedHigh = -1;
        } else if (p.insertCount > 0) {
            beginInsertRows({}, p.insertFirst, p.insertFirst + p.insertCount - 1);
            m_lines = std::move(p.lines);
            endInsertRows();
        } else if (p.removeCount > 0) {
            beginRemoveRows({}, p.removeFirst, p.removeFirst + p.removeCount - 1);
            m_lines = std::move(p.lines);
            endRemoveRows();
        }
        if (p.changedHigh >= 0) {
            // Changes recorded before the block moved: repaint from the lowest to the end.
            p.changedLow = std::min(p.changedLow, std::max(p.insertFirst, p.removeFirst));
            p.changedHigh = rowCount() - 1;
        }
    }
    if (p.changedHigh >= 0 && p.changedLow <= p.changedHigh && rowCount() > 0) {
        p.changedLow = std::clamp(p.changedLow, 0, rowCount() - 1);
        p.changedHigh = std::clamp(p.changedHigh, 0, rowCount() - 1);
        emit dataChanged(index(p.changedLow), index(p.changedHigh));
        heights = true;
    }
    if (heights)
        emit heightsChanged();
    // A selection made during the bracket is applied now that the row set is final.
    if (p.selectRow >= 0)
        selectRow(p.selectRow, p.selectCentred);
}

void OverviewModel::rowsReset(int count)
{
    Bracket bracket(*this, m_depth);
    m_pending.structural = true;
    m_pending.reset = true;
    // A negative count gives no rows; every row starts unmeasured.
    m_pending.lines.assign(size_t(std::max(count, 0)), -1);
}

void OverviewModel::rowInserted(int index)
{
    Bracket bracket(*this, m_depth);
    startStructural();
    std::vector<int> &lines = m_pending.lines;
    // An out-of-range index is clamped, so the new row lands at one end.
    index = std::clamp(index, 0, int(lines.size()));
    lines.insert(lines.begin() + index, -1);
    Pending &p = m_pending;
    if (p.reset || p.mixed)
        return;
    // An insertion extends the block only inside or right after it (first 3, count 2: an insert at
    // 5 makes count 3, an insert at 9 is mixed). Any mix with removals forces a reset.
    if (p.removeCount > 0)
        p.mixed = true;
    else if (p.insertCount == 0)
        p.insertFirst = index, p.insertCount = 1;
    else if (index >= p.insertFirst && index <= p.insertFirst + p.insertCount)
        ++p.insertCount;
    else
        p.mixed = true;
}

void OverviewModel::rowRemoved(int index)
{
    Bracket bracket(*this, m_depth);
    startStructural();
    std::vector<int> &lines = m_pending.lines;
    // An out-of-range removal is dropped, but the bracket still counts as structural.
    if (index < 0 || index >= int(lines.size()))
        return;
    lines.erase(lines.begin() + index);
    Pending &p = m_pending;
    if (p.reset || p.mixed)
        return;
    // A block grows when rows are removed at the same index going forward (4, 4, 4 gives first 4,
    // count 3) or one below it going backward (4 then 3 gives first 3, count 2).
    if (p.insertCount > 0)
        p.mixed = true;
    else if (p.removeCount == 0)
        p.removeFirst = index, p.removeCount = 1;
    else if (index == p.removeFirst)
        ++p.removeCount;
    else if (index == p.removeFirst - 1)
        p.removeFirst = index, ++p.removeCount;
    else
        p.mixed = true;
}

void OverviewModel::rowChanged(int index)
{
    Bracket bracket(*this, m_depth);
    std::vector<int> &lines = liveLines();
    if (index < 0 || index >= int(lines.size()))
        return;
    lines[size_t(index)] = -1;
    Pending &p = m_pending;
    // The first change sets both ends of the repaint range.
    p.changedLow = p.changedHigh < 0 ? index : std::min(p.changedLow, index);
    p.changedHigh = std::max(p.changedHigh, index);
}

bool OverviewModel::isVisible() const
{
    return m_shown;
}

int OverviewModel::currentRow() const
{
    return m_document().GetCurrent();
}

std::vector<std::pair<int, int>> OverviewModel::selectedRuns() const
{
    std::vector<std::pair<int, int>> runs;
    for (const QItemSelectionRange &range : m_selection.selection())
        runs.emplace_back(range.top(), range.bottom());
    // Ranges may overlap or touch, so they are sorted and then merged: (4,6), (2,3), (9,9) become
    // (2,6), (9,9).
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto &run : runs) {
        if (!merged.empty() && run.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

int OverviewModel::selectedCount() const
{
    int count = 0;
    for (const auto &[first, last] : selectedRuns())
        count += last - first + 1;
    return count;
}

int OverviewModel::firstSelected() const
{
    const auto runs = selectedRuns();
    return runs.empty() ? -1 : runs.front().first;
}

int OverviewModel::lastSelected() const
{
    const auto runs = selectedRuns();
    return runs.empty() ? -1 : runs.front().second;
}

void OverviewModel::selectRow(int row, bool centre)
{
    // During a structural bracket the row may refer to the final row set, so selecting waits for
    // flush.
    if (m_pending.structural) {
        m_pending.selectRow = row;
        m_pending.selectCentred = centre;
        return;
    }
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex at = index(row);
    // The current index is set without selecting; ClearAndSelect then leaves this row as the only
    // selected one.
    m_selection.setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    m_selection.select(at, QItemSelectionModel::ClearAndSelect);
    emit scrollRequested(row, centre);
}

} // namespace Mq::App::Overview
