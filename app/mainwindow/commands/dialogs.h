// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs the command areas open. Each area receives its interface in its constructor, so a
// command never meets a dialog that is missing: the application implements these once, tests
// pass a scripted implementation. GUI thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Editing::Spell {
class SpellEngine;
}

namespace Mq::App {

// What File > Import read: the document, the file it came from and the reader's warnings. No
// document when the subtitler cancelled.
struct ImportedDocument
{
    std::unique_ptr<Core::TMemManager> document;
    QString fileName;
    QStringList warnings;
};

// What File > Print and Print preview print: the document, the editor's font, the job title and
// the selected subtitles (-1 when nothing is selected).
struct PrintJob
{
    const Core::TMemManager &document;
    QFont font;
    QString title;
    int first = -1;
    int last = -1;
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // File > Recover backup: the chosen backup, empty when cancelled.
    virtual QString ChooseBackup() = 0;
    // File > Open, Append and Read alternate file: the chosen file, empty when cancelled.
    // filterIndex is the built-in type shown first (1-based) and becomes the type picked.
    virtual QString ChooseOpenFile(int &filterIndex) = 0;
    // Save as, starting from suggestion: the chosen name, empty when cancelled. filterIndex as
    // for open; a plug-in's type leaves it outside the built-in types.
    virtual QString ChooseSaveFile(const QString &suggestion, int &filterIndex) = 0;
    // Whether any format imports (plug-ins add them).
    virtual bool CanImport() = 0;
    // File > Import: what the subtitler read in a fresh document.
    virtual ImportedDocument Import() = 0;
    // File > Export of document, whose pictures are drawn in editorFont: the warnings of a written
    // file; nothing when cancelled (a failed export has said its own).
    virtual std::optional<QStringList> Export(Core::TMemManager &document,
                                              const QFont &editorFont) = 0;
    virtual void Print(const PrintJob &job) = 0;
    virtual void PrintPreview(const PrintJob &job) = 0;
};

// What the fit command's range dialog answered.
struct FitRangeAnswer
{
    bool confirmed = false;
    int from = 0;
    int to = -1;
    int window = 17; // "Interval Makeover upper limit:", frames
};

class VideoDialogs
{
public:
    virtual ~VideoDialogs() = default;
    // The video configuration: true when the subtitler pressed Ok.
    virtual bool ShowVideoConfiguration() = 0;
    // The post-capture settings (also Video > Adjust video time code).
    virtual void ShowPostCaptureDialog() = 0;
    virtual void ShowClipManager() = 0;
    // Setup > Video's driver items: the capture device's settings under title.
    virtual void ShowDriverDialog(const QString &title) = 0;
    // The status window of the recording that just started; false when it cannot be shown.
    virtual bool ShowRecordingStatus() = 0;
    // The recording ended: its status window closes.
    virtual void CloseRecordingStatus() = 0;
    // Video > Fit cues to scene changes: the subtitles and the interval limit to fit.
    virtual FitRangeAnswer ChooseFitRange() = 0;
    // The video cache folder, from start; empty when cancelled.
    virtual QString ChooseFolder(const QString &start) = 0;
};

class ToolDialogs
{
public:
    virtual ~ToolDialogs() = default;
    // The preferences window, modal, at startPage ("" keeps the page shown last); its spell pages
    // edit spellEngine, the engine the spell check uses.
    virtual void ShowPreferences(const QString &startPage,
                                 Editing::Spell::SpellEngine &spellEngine) = 0;
    // The window applied the preferences: the services it does not own take them too (the reader
    // board is given its settings again).
    virtual void PreferencesApplied() = 0;
    // Setup > Keyboard configuration, modal: the hot keys of every menu item.
    virtual void ShowKeyboardConfiguration() = 0;
    // Tools > Batch processing, modal; DVD pictures are drawn in editorFont.
    virtual void BatchConvert(const QFont &editorFont) = 0;
    // Tools > File compare: the current document (the editor stored first) in editorFont, named
    // fileName, then file 2 at once.
    virtual void FileCompare(const QFont &editorFont, const QString &fileName) = 0;
};

} // namespace Mq::App
