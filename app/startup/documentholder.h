// SPDX-License-Identifier: GPL-3.0-or-later
// Holds the open document in place of a global that others keep the address of: everyone keeps
// the holder and asks it for the current document, so a replaced document is seen at once.
//
// The holder owns the document. replace() unbinds the old document from the list view, binds the
// new one, hands it the undo callback, frees the old one and emits documentReplaced. A reference
// from current() is valid until the next replace(). Fresh documents are made unbound, so a read
// that fails never touches the list. Thread: main thread.
#pragma once

#include <core/memmanager.h>

#include <QObject>

#include <memory>

namespace Mq::App {

class DocumentHolder final : public QObject
{
    Q_OBJECT

public:
    DocumentHolder();
    ~DocumentHolder() override;

    Core::TMemManager &current() const { return *m_document; }
    void replace(std::unique_ptr<Core::TMemManager> document);
    // An unbound empty document (the zero subtitle).
    static std::unique_ptr<Core::TMemManager> fresh();

    // The list view the current document is bound to; null unbinds. Not owned.
    void setView(Core::IDocumentView *view);
    Core::IDocumentView *view() const { return m_view; }
    // Given to every document that becomes current.
    void setUndoCallBack(Core::TMemManager::UndoCallBack callback);

signals:
    void documentReplaced();

private:
    std::unique_ptr<Core::TMemManager> m_document;
    Core::IDocumentView *m_view = nullptr;
    Core::TMemManager::UndoCallBack m_undoCallBack;
};

} // namespace Mq::App
