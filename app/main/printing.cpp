// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing.h"

#include <app/layout/layoutsettings.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/editorcontrol.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <app/startup/documentholder.h>
#include <core/memmanager.h>
#include <formats/print/widgets/printform.h>

#include <QWidget>

namespace Mq::App {

void InstallPrinting(TForm1 &window, DocumentHolder &document, Core::TRegistryManager &store,
                     const LayoutSettings &layout, Platform::Prompts::Prompts &prompts)
{
    // A Qt child of the main window, which owns it.
    auto *form = new Formats::Print::Widgets::TPrintForm(prompts, &window);
    auto prepare = [&window, &document, &store, &layout, form] {
        window.Files().StoreEditor();
        Core::TMemManager &doc = document.current();
        form->SetPreferences(&store);
        form->SetDocument(&doc);
        QFont font = window.StageArea().editor()->widget()->font();
        font.setPointSize(16);
        form->SetPrinterFont(font);
        form->SetTitle(window.Session().FileName);
        form->SetSelection(doc.FirstSelected(), doc.LastSelected());
        form->SetGutterSize(layout.GutterSize);
    };
    window.Files().Print = [form, prepare] {
        prepare();
        form->exec();
    };
    window.Files().PrintPreview = [form, prepare] {
        prepare();
        form->Preview();
    };
}

} // namespace Mq::App
