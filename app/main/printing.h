// SPDX-License-Identifier: GPL-3.0-or-later
// File > Print and File > Print preview of the editor: the print window, made once as a child of
// the main window, gets before each use the settings store, the current document (the editor
// stored into it first), the editor's font at 16 points, the file name as the job title and
// the overview list's selection. Main thread only.
#pragma once

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Formats::Print::Widgets {
class TPrintForm;
}

namespace Mq::App {

class DocumentHolder;
class TForm1;

class Printing final
{
public:
    // Every reference must outlive the object; the print window is the main window's child.
    Printing(TForm1 &window, DocumentHolder &document, Core::TRegistryManager &store,
             Platform::Prompts::Prompts &prompts);

    void Print();
    void Preview();

private:
    void prepare();

    TForm1 &m_window;
    DocumentHolder &m_document;
    Core::TRegistryManager &m_store;
    Formats::Print::Widgets::TPrintForm *m_form;
};

} // namespace Mq::App
