// SPDX-License-Identifier: GPL-3.0-or-later
// TPrintForm ("Print"): the font size, whether to print cues and subtitle numbers, and the four
// page margins in printer pixels (kept in the settings as "PrintLeftIndent", "PrintRightIndent",
// "PrintTopIndent", "PrintBottomIndent"); Ok prints through the print dialog, which offers the
// subtitles as pages counted from 1 (a new document's zero subtitle is never printed) and the
// selection when there is one; a document with nothing to print says so and prints nothing. Preview
// shows the same pages in the print preview window.
//
// The main window hands over, before each showing: the settings store, the document, the printer
// font, the job title and the selection; none is owned, and each must outlive the
// showing. GUI thread only.
#pragma once

#include <formats/print/printlayout.h>

#include <QDialog>
#include <QFont>
#include <QPrinter>

#include <memory>

class QCheckBox;
class QLabel;
class QPrintDialog;
class QPushButton;
class QSpinBox;

namespace Mq::Core {
class TMemManager;
class TRegistryManager;
} // namespace Mq::Core
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Formats::Print::Widgets {

class TPrintForm final : public QDialog
{
public:
    explicit TPrintForm(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);
    ~TPrintForm() override;

    void SetPreferences(Core::TRegistryManager *settings) { m_settings = settings; }
    void SetDocument(const Core::TMemManager *document) { m_document = document; }
    // The printer font; its point size fills the font size field when shown.
    void SetPrinterFont(const QFont &font);
    QFont PrinterFont() const { return m_font; }
    // The print job title: the file name of title, without its folder.
    void SetTitle(const QString &title);
    // The first and last selected subtitle indexes, -1 when nothing is selected.
    void SetSelection(int first, int last);

    // The print run: the print dialog, then the chosen subtitles. False when the dialog was
    // cancelled or printing failed (the failure is shown).
    bool Print();
    // The print preview window over the whole document, with the window's options and the
    // stored margins.
    void Preview();

    QPrinter &Printer();
    // What the print run and the preview print with.
    PrintOptions Options() const;

    // Controls, for tests.
    QSpinBox *FontSizeEdit() const { return m_fontSize; }
    QCheckBox *IncludeTimecodes() const { return m_timeCodes; }
    QCheckBox *IncludeNr() const { return m_numbers; }
    QSpinBox *LeftIndentEdit() const { return m_left; }
    QSpinBox *RightIndentEdit() const { return m_right; }
    QSpinBox *TopIndentEdit() const { return m_top; }
    QSpinBox *BottomIndentEdit() const { return m_bottom; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *SetupButton() const { return m_setup; }
    // Whether the print dialog offers the selection (set when shown).
    bool SelectionOffered() const { return m_selectionOffered; }

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepare();
    void setupDialog(QPrintDialog &dialog) const;
    bool paint(QPrinter &printer, int first, int last);
    void readMargins();
    // True when first..last puts something on paper; else says there is nothing to print.
    bool printsSomething(int first, int last);

    Platform::Prompts::Prompts &m_prompts;
    std::unique_ptr<QPrinter> m_printer;
    Core::TRegistryManager *m_settings = nullptr;
    const Core::TMemManager *m_document = nullptr;
    QFont m_font;
    int m_first = -1, m_last = -1;
    bool m_selectionOffered = false;

    QLabel *m_fontName = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QCheckBox *m_timeCodes = nullptr;
    QCheckBox *m_numbers = nullptr;
    QSpinBox *m_left = nullptr;
    QSpinBox *m_right = nullptr;
    QSpinBox *m_top = nullptr;
    QSpinBox *m_bottom = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_setup = nullptr;
};

} // namespace Mq::Formats::Print::Widgets
