// SPDX-License-Identifier: GPL-3.0-or-later
#include "printform.h"

#include "printrange.h"

#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/textdraw/paintertextcanvas.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Mq::Formats::Print::Widgets {

namespace {

// The printer's pages for the layout: the painter's text canvas and the printable rectangle.
class PrinterPage final : public PrintPage
{
public:
    // Both references must outlive the page. paint() builds the page on the stack after
    // painter.begin() has succeeded, and the painter is declared before it.
    PrinterPage(QPrinter &printer, QPainter &painter) : m_printer(printer), m_canvas(painter) {}
    Core::TextCanvas &canvas() override { return m_canvas; }
    QRect clipRect() const override
    {
        // The painter's origin is the printable area's top left.
        const QRect paper = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
        // paintRectPixels at the printer's own resolution gives the printable area in device
        // pixels, the same units as the margin fields. Only its size is kept, because the clip is
        // in painter coordinates.
        return QRect(QPoint(0, 0), paper.size());
    }
    // The printer's result is passed on as it is, so the layout learns when a new page could not
    // be started.
    bool newPage() override { return m_printer.newPage(); }

private:
    QPrinter &m_printer;
    Core::PainterTextCanvas m_canvas;
};

// A margin field in printer pixels, from 0 to 1000 in steps of 10. QSpinBox clamps value into that
// range; the object name is the one given, for example "LeftIndentEdit".
QSpinBox *marginEdit(const char *name, int value)
{
    auto *edit = new QSpinBox;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(0, 1000);
    edit->setSingleStep(10);
    edit->setValue(value);
    return edit;
}

} // namespace

// Builds the widgets and the layout only. The settings, the document and the font are read later,
// in prepare() on each showing.
TPrintForm::TPrintForm(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("TPrintForm"));
    setWindowTitle(QStringLiteral("Print"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicPrint);

    m_fontName = new QLabel;
    m_fontName->setObjectName(QStringLiteral("FontNameLabel"));
    m_fontSize = new QSpinBox;
    m_fontSize->setObjectName(QStringLiteral("FontSizeEdit"));
    // A size of 0 would give rows no height: everything would print on one spot.
    m_fontSize->setRange(1, 100);
    m_timeCodes = new QCheckBox(QStringLiteral("Include time codes"));
    m_timeCodes->setObjectName(QStringLiteral("IncludeTimecodes"));
    m_numbers = new QCheckBox(QStringLiteral("Include subtitle number"));
    m_numbers->setObjectName(QStringLiteral("IncludeNr"));
    // These defaults hold until readMargins() replaces them from the settings. A key missing there
    // is then stored with the field's current value.
    m_left = marginEdit("LeftIndentEdit", 300);
    m_right = marginEdit("RightIndentEdit", 300);
    m_top = marginEdit("TopIndentEdit", 200);
    m_bottom = marginEdit("BottomIndentEdit", 50);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Current font:"), m_fontName);
    form->addRow(QStringLiteral("FontSize"), m_fontSize);
    form->addRow(m_timeCodes);
    form->addRow(m_numbers);
    form->addRow(QStringLiteral("Left margin"), m_left);
    form->addRow(QStringLiteral("Right margin"), m_right);
    form->addRow(QStringLiteral("Top margin"), m_top);
    form->addRow(QStringLiteral("Bottom margin"), m_bottom);

    auto *buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // ActionRole does not close the dialog. Setup only opens the print dialog, wired up below.
    m_setup = buttons->addButton(QStringLiteral("Setup"), QDialogButtonBox::ActionRole);
    m_setup->setObjectName(QStringLiteral("SetupButton"));
    // Since accept() is overridden, Ok stores the margins and prints before the window closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_setup, &QPushButton::clicked, this, [this] {
        // Choosing the printer and its options only; nothing is printed.
        QPrintDialog dialog(&Printer(), this);
        setupDialog(dialog);
        dialog.exec();
    });
    // Keeps m_font's size in step with the field, so the field's 1..100 range also bounds the size
    // that paint() sets on the painter and that PrinterFont() returns.
    connect(m_fontSize, &QSpinBox::valueChanged, this,
            [this](int size) { m_font.setPointSize(size); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TPrintForm::~TPrintForm() = default;

void TPrintForm::SetPrinterFont(const QFont &font)
{
    // Only stored here; the label and the size field take it up in prepare() at the next showing.
    m_font = font;
}

void TPrintForm::SetTitle(const QString &title)
{
    // The print dialog makes its default PDF file name from the job title: a folder in it would
    // name a file that cannot be written.
    Printer().setDocName(QFileInfo(title).fileName());
    // Once a PDF was printed, the dialog proposes that file again: propose this document's name
    // in the folder chosen then.
    if (Printer().outputFormat() == QPrinter::PdfFormat && !Printer().outputFileName().isEmpty()) {
        // completeBaseName drops only the last suffix. For example, title "/work/ep.12.usf" with
        // an earlier output of "/out/old.pdf" proposes "/out/ep.12.pdf". A title with no base name
        // falls back to "print.pdf".
        const QString base = QFileInfo(title).completeBaseName();
        Printer().setOutputFileName(
            QFileInfo(Printer().outputFileName())
                .dir()
                .filePath((base.isEmpty() ? QStringLiteral("print") : base) +
                          QStringLiteral(".pdf")));
    }
}

void TPrintForm::SetSelection(int first, int last)
{
    // Only stored; prepare() decides from these whether the print dialog offers a selection.
    m_first = first;
    m_last = last;
}

PrintOptions TPrintForm::Options() const
{
    // Read off the fields at each call, so the print run and the preview use the margins as they
    // stand, even before Ok has stored them.
    PrintOptions o;
    o.timeCodes = m_timeCodes->isChecked();
    o.numbers = m_numbers->isChecked();
    o.leftMargin = m_left->value();
    o.rightMargin = m_right->value();
    o.topMargin = m_top->value();
    o.bottomMargin = m_bottom->value();
    return o;
}

void TPrintForm::showEvent(QShowEvent *event)
{
    // Runs before the base showEvent, so the fields are filled by the time the window appears.
    prepare();
    QDialog::showEvent(event);
}

void TPrintForm::prepare()
{
    m_fontName->setText(m_font.family());
    // QFont::pointSize() is -1 for a pixel-sized font, and the spin box clamps that to 1.
    m_fontSize->setValue(m_font.pointSize());
    // Needed because setValue emits no valueChanged when the field already holds the clamped
    // value. For example, a field at 1 and a pixel-sized font would otherwise leave m_font
    // pixel-sized.
    m_font.setPointSize(m_fontSize->value());
    readMargins();
    // For example, (2, 2) and (1, 3) are offered, while (-1, -1) or a reversed pair such as (3, 1)
    // is not.
    m_selectionOffered = m_first >= 0 && m_last >= m_first;
    // Each showing starts the dialog at all pages, so a Selection or PageRange from an earlier run
    // is not carried over.
    Printer().setPrintRange(QPrinter::AllPages);
}

void TPrintForm::readMargins()
{
    // With no settings store, the fields keep whatever values they have.
    if (!m_settings)
        return;
    const std::pair<QSpinBox *, const char *> margins[]{{m_left, "PrintLeftIndent"},
                                                        {m_right, "PrintRightIndent"},
                                                        {m_top, "PrintTopIndent"},
                                                        {m_bottom, "PrintBottomIndent"}};
    for (const auto &[edit, name] : margins)
        edit->setValue(m_settings->UpdateInteger(QString::fromLatin1(name), edit->value()));
}

void TPrintForm::setupDialog(QPrintDialog &dialog) const
{
    // With no document, count and first are 0, so the dialog's pages run from 1 to 1.
    const int count = m_document ? m_document->Count() : 0;
    const int first = m_document ? FirstPrintedSubtitle(*m_document) : 0;
    // Pages count the printed subtitles from 1 (a from-page of 0 means "no range" to the
    // dialog): behind a new document's zero subtitle they are the subtitle numbers.
    dialog.setMinMax(1, std::max(1, count - first));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, m_selectionOffered);
    // RangeOf treats every range other than Selection and PageRange as all subtitles.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
}

void TPrintForm::accept()
{
    // The margins are written before printing, so they stay stored even when the print dialog is
    // then cancelled.
    if (m_settings) {
        m_settings->WriteInteger(QStringLiteral("PrintLeftIndent"), m_left->value());
        m_settings->WriteInteger(QStringLiteral("PrintRightIndent"), m_right->value());
        m_settings->WriteInteger(QStringLiteral("PrintTopIndent"), m_top->value());
        m_settings->WriteInteger(QStringLiteral("PrintBottomIndent"), m_bottom->value());
    }
    // Print()'s result is not used: the window closes whether the run printed, was cancelled or
    // failed.
    Print();
    QDialog::accept();
}

bool TPrintForm::printsSomething(int first, int last)
{
    // A null document skips PrintsSomething and goes straight to the message.
    if (m_document && PrintsSomething(*m_document, first, last, Options()))
        return true;
    // Nothing to put on paper: no blank page.
    m_prompts.message(Platform::Prompts::Kind::Information,
                      QStringLiteral("There are no subtitles to print."),
                      Platform::Prompts::Button::Ok);
    return false;
}

bool TPrintForm::Print()
{
    const int first = m_document ? FirstPrintedSubtitle(*m_document) : 0;
    // The whole document is checked first, so an empty one is reported before any dialog opens.
    // Without a document, last is -1.
    if (!printsSomething(first, m_document ? m_document->Count() - 1 : -1))
        return false;
    QPrintDialog dialog(&Printer(), this);
    setupDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // m_document is set here, since printsSomething() returned true. The chosen range is checked
    // again because it can be empty: a selection of only subtitle 0 behind a zero subtitle maps to
    // 1..0.
    const SubtitleRange range = RangeOf(Printer(), m_document->Count(), first, m_first, m_last);
    if (!printsSomething(range.first, range.last))
        return false;
    return paint(Printer(), range.first, range.last);
}

void TPrintForm::Preview()
{
    const int first = m_document ? FirstPrintedSubtitle(*m_document) : 0;
    if (!printsSomething(first, m_document ? m_document->Count() - 1 : -1))
        return;
    // Refreshes the font and the margins from the settings even when the window has not been
    // shown.
    prepare();
    QPrintPreviewDialog preview(&Printer(), this);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, first](QPrinter *printer) { paint(*printer, first, m_document->Count() - 1); });
    preview.exec();
}

QPrinter &TPrintForm::Printer()
{
    // Made when a print or its preview first needs it: a printer loads the print system and asks
    // it for its printers, which the editor's start need not wait for.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool TPrintForm::paint(QPrinter &printer, int first, int last)
{
    QPainter painter;
    // When the output goes to a file, its name is added in parentheses, for example "
    // (/out/ep.pdf)"; otherwise nothing is added.
    if (!painter.begin(&printer)) {
        m_prompts.message(
            Platform::Prompts::Kind::Error,
            QStringLiteral("Printing failed: the printer could not be started%1.")
                .arg(printer.outputFileName().isEmpty()
                         ? QString()
                         : QStringLiteral(" (") + printer.outputFileName() + QLatin1Char(')')),
            Platform::Prompts::Button::Ok);
        return false;
    }
    // The font and the black pen are set once, before the layout draws anything through the
    // canvas.
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    PrinterPage page(printer, painter);
    bool ok = PrintSubtitles(*m_document, first, last, Options(), page);
    // Written as end() && ok rather than ok && end(), so end() runs even after a failed layout.
    // Either failure then gives the one message below.
    ok = painter.end() && ok;
    if (!ok)
        m_prompts.message(Platform::Prompts::Kind::Error,
                          QStringLiteral("Printing failed: the pages could not all be printed."),
                          Platform::Prompts::Button::Ok);
    return ok;
}

} // namespace Mq::Formats::Print::Widgets
