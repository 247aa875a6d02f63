// SPDX-License-Identifier: GPL-3.0-or-later
// A list view that keeps a row count and checks the update bracket.
#pragma once

#include <core/documentview.h>

#include <vector>

namespace Mq::Core::Testing {

// Stands in for a list view in tests. rows follows the count the document reports, and depth
// follows nested beginUpdate/endUpdate calls. inBracket turns false for good once any row insert,
// remove or change arrives with no bracket open, so one check at the end covers every event.
class FakeDocumentView final : public IDocumentView
{
public:
    void beginUpdate() override { ++depth; }
    void endUpdate() override { --depth; }
    void rowsReset(int count) override { rows = count; }
    void rowInserted(int index) override
    {
        inBracket &= depth > 0;
        inserted.push_back(index);
        ++rows;
    }
    void rowRemoved(int) override
    {
        inBracket &= depth > 0;
        --rows;
    }
    void rowChanged(int index) override
    {
        inBracket &= depth > 0;
        changed.push_back(index);
    }
    bool isVisible() const override { return visible; }
    // A single index models the selection, with -1 meaning none. The count is therefore 0 or 1,
    // and the first and last selected are always the same row.
    int selectedCount() const override { return selected >= 0 ? 1 : 0; }
    int firstSelected() const override { return selected; }
    int lastSelected() const override { return selected; }
    void selectRow(int index, bool centre) override
    {
        selected = index;
        centred = centre;
    }

    int rows = 0;
    int depth = 0;
    bool inBracket = true;
    bool visible = true;
    int selected = -1;
    bool centred = false;
    std::vector<int> inserted, changed;
};

} // namespace Mq::Core::Testing
