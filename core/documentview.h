// SPDX-License-Identifier: GPL-3.0-or-later
// What the document needs of the list that shows one row per subtitle (the overview list).
#pragma once

namespace Mq::Core {

// Row i shows subtitle i; the document keeps exactly one row per record. Every change runs inside
// beginUpdate()/endUpdate(), which the document balances also when an operation fails.
// Main thread only. The document does not own the view; unbind it before the view is destroyed.
class IDocumentView
{
public:
    virtual ~IDocumentView() = default;

    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    // The list now has count rows; stored row heights are forgotten.
    virtual void rowsReset(int count) = 0;
    virtual void rowInserted(int index) = 0;
    virtual void rowRemoved(int index) = 0;
    virtual void rowChanged(int index) = 0; // repaint

    virtual bool isVisible() const = 0;
    virtual int selectedCount() const = 0;
    virtual int firstSelected() const = 0; // -1 when none
    // The last row of the first run of selected rows; -1 when none.
    virtual int lastSelected() const = 0;
    // Clears the selection, selects row index and scrolls it into view (centred when asked).
    virtual void selectRow(int index, bool centre) = 0;
};

} // namespace Mq::Core
