// SPDX-License-Identifier: GPL-3.0-or-later
// TCompareForm: the "Compare files" window. It compares two subtitle documents of its own, subtitle
// by subtitle, shows the rows in a four-column grid with colours, user marks and navigation, and
// writes the HTML report. Side 1 is a copy of the editor's document (with its own copy of the
// metadata, so nothing done here reaches the editor) or an opened file; side 2 an opened file.
//
// Files are read through an injected reader (the format registry lives above this layer), the
// open dialog's filter comes from the registry's import entries. The alignment runs on a worker
// thread over copies of the two hash sequences; meanwhile every command but "C&ancel" is disabled.
// GUI thread only. The reader, import list and prompts must outlive the window.
#pragma once

#include <core/result.h>
#include <editing/compare/comparelines.h>
#include <editing/compare/diff.h>

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Editing::CompareWidgets {

// Reads a subtitle file into the document given; fails with the reason.
using CompareFileReader =
    std::function<Core::Result<void>(const QString &fileName, Core::TMemManager &document)>;
// The registry's import entries in registry order (plug-in formats first).
using ImportFormatsProvider = std::function<QList<Compare::ImportFormat>()>;
// Asks for a file name: an existing file to open, or a report to save (default "Report.htm").
// An empty result means the user cancelled. Tests replace the file dialogs with this.
using FileChooser = std::function<QString(bool save, const QString &qtFilter)>;

class CompareDelegate;
struct CompareJob;

class TCompareForm final : public QMainWindow
{
    Q_OBJECT

public:
    TCompareForm(CompareFileReader reader, ImportFormatsProvider imports,
                 Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);
    ~TCompareForm() override;

    // Side 1 becomes a copy of document (records and metadata copied, never shared), named
    // documentName when one is given (the document's name now, which a Save as changes); the
    // grid takes the editor font's name and size.
    void LoadCurrentDocument(const Core::TMemManager &document, const QFont &editorFont,
                             const QString &documentName = QString());
    // Lets pending events run, then asks for file 2 as "Open &2 ..." does.
    void OpenSecondFile();
    // Read a file into side 1 or 2; a file that does not exist is ignored (false, no message).
    bool LoadFile1(const QString &fileName);
    bool LoadFile2(const QString &fileName);
    void ClearComparison(bool side1, bool side2);
    // Starts the comparison when both sides have subtitles; finished() follows.
    void Compare();
    void CancelCompare();
    // Writes the report without asking for a name; false when it failed (the user was told).
    bool GenerateReport(const QString &fileName, bool differencesOnly);

    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    bool IsComparing() const { return m_job != nullptr; }
    bool HasComparison() const { return m_hasComparison; }
    const Compare::TDiff &Diff() const { return *m_diff; }
    const Core::TMemManager &Document1() const { return *m_document1; }
    const Core::TMemManager &Document2() const { return *m_document2; }
    QTableWidget *ResultGrid() const { return m_grid; }
    QStringList StatusPanels() const;
    QString File1Label() const;
    QString File2Label() const;

    // Marks the selected row (0 clears its mark).
    void SetMark(uint32_t color);

signals:
    // A comparison ended: true with rows in the grid, false when it was cancelled.
    void finished(bool completed);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildWindow();
    QAction *addAction(QMenu *menu, const char *name, const QString &text, const QKeySequence &key,
                       void (TCompareForm::*slot)());
    bool loadFile(int side, const QString &fileName);
    void open1();
    void open2();
    void computeHashes(int side);
    void fillSide(int side);
    void fillResult();
    void onCompareFinished(const std::shared_ptr<CompareJob> &job);
    void waitForCompare();
    void optionToggled();
    void updateActions();
    void updateColumnWidths();
    void repaintRow(int row);
    QColor cellBackground(int row, int column) const;
    void applyBackgrounds(int row);
    void selectRow(int row, bool forward);
    void nextDifference();
    void previousDifference();
    void markClear() { SetMark(0); }
    void markGreen() { SetMark(Compare::MarkGreen); }
    void markYellow() { SetMark(Compare::MarkYellow); }
    void markRed() { SetMark(Compare::MarkRed); }
    void clearAll(uint32_t color);
    void generateDifferencesReport() { askAndGenerateReport(true); }
    void generateFullReport() { askAndGenerateReport(false); }
    void askAndGenerateReport(bool differencesOnly);
    QString chooseFile(bool save);
    Compare::CompareOptions options() const;
    int selectedRow() const;

    CompareFileReader m_reader;
    ImportFormatsProvider m_imports;
    Platform::Prompts::Prompts &m_prompts;
    FileChooser m_chooser;
    QString m_filter; // built once, when first needed

    std::unique_ptr<Compare::TDiff> m_diff;
    std::unique_ptr<Core::TMemManager> m_document1, m_document2;
    std::vector<int32_t> m_hashes1, m_hashes2;
    std::shared_ptr<CompareJob> m_job; // the comparison running now, if any
    bool m_hasComparison = false;
    int m_lastRow = -1;

    QWidget *m_panel = nullptr;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QLabel *m_lblFile1 = nullptr;
    QLabel *m_lblFile2 = nullptr;
    QTableWidget *m_grid = nullptr;
    CompareDelegate *m_delegate = nullptr;
    QList<QLabel *> m_statusPanels;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QAction *m_compare = nullptr;
    QAction *m_cancel = nullptr;
    QAction *m_diffReport = nullptr;
    QAction *m_ignoreCase = nullptr;
    QAction *m_ignoreWhiteSpace = nullptr;
    QAction *m_dontMarkInline = nullptr;
    QAction *m_noTimecodes = nullptr;
};

} // namespace Mq::Editing::CompareWidgets
