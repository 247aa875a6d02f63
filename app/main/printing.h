// SPDX-License-Identifier: GPL-3.0-or-later
// File > Print and File > Print preview of the editor: the print window, made once as a child of
// the main window, gets before each use the settings store, the current document (the editor
// stored into it first), the editor's font at 16 points, the file name as the job title, the
// overview list's selection and the editor's gutter. Main thread only.
#pragma once

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class DocumentHolder;
class TForm1;
struct LayoutSettings;

// Sets the window's print hooks. Every reference must outlive the window.
void InstallPrinting(TForm1 &window, DocumentHolder &document, Core::TRegistryManager &store,
                     const LayoutSettings &layout, Platform::Prompts::Prompts &prompts);

} // namespace Mq::App
