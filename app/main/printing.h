// SPDX-License-Identifier: GPL-3.0-or-later
// File > Print and File > Print preview of the editor: the print window, made once as a child of
// the main window, gets before each use the settings store and the job the file commands made
// (the document, the printer font, the job title and the selection). Main thread only.
#pragma once

class QWidget;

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

struct PrintJob;

class Printing final
{
public:
    // Every reference must outlive the object; the print window is the main window's child.
    Printing(QWidget &window, Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts);

    void Print(const PrintJob &job);
    void Preview(const PrintJob &job);

private:
    void prepare(const PrintJob &job);

    Core::TRegistryManager &m_store;
    Formats::Print::Widgets::TPrintForm *m_form;
};

} // namespace Mq::App
