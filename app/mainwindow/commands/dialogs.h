// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs the command areas open. Each area receives its interface in its constructor, so a
// command never meets a dialog that is missing: the application implements these once, tests
// pass a scripted implementation. GUI thread only.
#pragma once

#include <QString>

namespace Mq::App {

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // File > Recover backup: the chosen backup, empty when cancelled.
    virtual QString ChooseBackup() = 0;
    virtual void Import() = 0;
    virtual void Export() = 0;
    virtual void Print() = 0;
    virtual void PrintPreview() = 0;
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
    // The preferences window, modal, at startPage ("" keeps the page shown last).
    virtual void ShowPreferences(const QString &startPage) = 0;
    // The window applied the preferences: the services it does not own take them too (the reader
    // board is given its settings again).
    virtual void PreferencesApplied() = 0;
    // Setup > Keyboard configuration, modal: the hot keys of every menu item.
    virtual void ShowKeyboardConfiguration() = 0;
    // Tools > Batch processing, modal.
    virtual void BatchConvert() = 0;
    // Tools > File compare: the current document (the editor stored first), then file 2 at once.
    virtual void FileCompare() = 0;
};

} // namespace Mq::App
