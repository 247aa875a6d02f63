// SPDX-License-Identifier: GPL-3.0-or-later
// What the controllers ask of the main window itself: store what the editor holds, lay the
// window out again, write the status text, say where dialogs open and how the parts are shown.
// TForm1 answers it; a controller receives it in its constructor, so none of these can be left
// unset. Tests that build a controller alone pass a RecordingWindowShell. GUI thread only.
#pragma once

#include <QPoint>
#include <QString>

namespace Mq::App {

class IWindowShell
{
public:
    virtual ~IWindowShell() = default;

    // The editor's text goes into the current subtitle (nothing in display or word mode).
    virtual void StoreEditor() = 0;
    // The stage, the thumbnails and the lists are laid out again (SetupForm).
    virtual void Relayout() = 0;
    // What was typed is stored, the window laid out and the current subtitle shown again.
    virtual void ForceRedraw() = 0;
    // The status bar's first panel.
    virtual void ShowStatus(const QString &text) = 0;
    // Where the find and replace dialogs open: the stage's top left on screen.
    virtual QPoint DialogPlace() const = 0;
    // Every overview row measured again and repainted.
    virtual void RefreshOverview() = 0;
    // Parts a mode hides: the overview window (enabled), the editor (shown and focused).
    virtual void SetOverviewEnabled(bool on) = 0;
    virtual void SetEditorVisible(bool on) = 0;
    // The video cache mode's tool bar and the Video menu in the menu bar.
    virtual void SetVideoControlsVisible(bool on) = 0;
    // Laid out again only when the open clip's shape is not the one the last layout used.
    virtual void RelayoutForClip() = 0;
    // True once the window is closing: nothing is handed to a new video handler then.
    virtual bool Closing() const = 0;
};

// Counts what was asked and does nothing else: for tests that build one controller alone.
class RecordingWindowShell final : public IWindowShell
{
public:
    void StoreEditor() override { ++stores; }
    void Relayout() override { ++relayouts; }
    void ForceRedraw() override { ++redraws; }
    void ShowStatus(const QString &text) override { status = text; }
    QPoint DialogPlace() const override { return {}; }
    void RefreshOverview() override { ++overviewRefreshes; }
    void SetOverviewEnabled(bool on) override { overviewEnabled = on; }
    void SetEditorVisible(bool on) override { editorVisible = on; }
    void SetVideoControlsVisible(bool on) override { videoControlsVisible = on; }
    void RelayoutForClip() override { ++clipRelayouts; }
    bool Closing() const override { return false; }

    int stores = 0;
    int relayouts = 0;
    int redraws = 0;
    int overviewRefreshes = 0;
    int clipRelayouts = 0;
    QString status;
    bool overviewEnabled = true;
    bool editorVisible = true;
    bool videoControlsVisible = false;
};

} // namespace Mq::App
