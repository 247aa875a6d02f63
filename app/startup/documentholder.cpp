// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentholder.h"

namespace Mq::App {

// Starts with a fresh document, so current() never refers to nothing.
DocumentHolder::DocumentHolder() : m_document(fresh()) {}

DocumentHolder::~DocumentHolder()
{
    // Unbinds the view from the document before the member destroys the document.
    m_document->SetListView(nullptr);
}

std::unique_ptr<Core::TMemManager> DocumentHolder::fresh()
{
    return std::make_unique<Core::TMemManager>();
}

void DocumentHolder::replace(std::unique_ptr<Core::TMemManager> document)
{
    // Ignores null and the document already held. Taking the held one would hand the same object
    // to m_document twice and free it on exchange.
    if (!document || document.get() == m_document.get())
        return;
    // The outgoing document is unbound and its callback cleared first, so only the current
    // document is tied to the view and the undo callback.
    m_document->SetListView(nullptr);
    m_document->SetUndoCallBack({});
    std::unique_ptr<Core::TMemManager> old = std::exchange(m_document, std::move(document));
    m_document->SetUndoCallBack(m_undoCallBack);
    m_document->SetListView(m_view);
    // The view is told only the new row count, bracketed by beginUpdate and endUpdate.
    if (m_view) {
        m_view->beginUpdate();
        m_view->rowsReset(m_document->Count());
        m_view->endUpdate();
    }
    // The old document is freed only after the new one is bound. The signal comes last, so
    // listeners already see the new current().
    old.reset();
    emit documentReplaced();
}

void DocumentHolder::setView(Core::IDocumentView *view)
{
    // Kept so a later replace() binds the next document to the same view; null unbinds.
    m_view = view;
    m_document->SetListView(view);
    if (view) {
        view->beginUpdate();
        view->rowsReset(m_document->Count());
        view->endUpdate();
    }
}

void DocumentHolder::setUndoCallBack(Core::TMemManager::UndoCallBack callback)
{
    // Stored so replace() can hand the same callback to each later document.
    m_undoCallBack = std::move(callback);
    m_document->SetUndoCallBack(m_undoCallBack);
}

} // namespace Mq::App
