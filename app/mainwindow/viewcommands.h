// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers of the window's view: which panes and bars are shown (the View items, the pane
// toggles, Reset windows, the layout dialog), the help items (index, About, change log, log file,
// inspect), the window sizes and the text direction. Their captions and keys are defined in
// commands/windowdefinitions.cpp. They work on the window's parts, which must outlive them, as
// must the URL opener. GUI thread only.
#pragma once

#include "commandarea.h"

#include <functional>

class QDockWidget;
class QMainWindow;
class QPlainTextEdit;
class QToolBar;
class QUrl;

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::App::Overview {
class OverviewList;
}

namespace Mq::App {

class DocumentHolder;
class EditorBridge;
class IWindowShell;
class PaneToggles;
class Stage;
struct LayoutSettings;

// Opens a file or page with the desktop's program for it; false when it could not.
using UrlOpener = std::function<bool(const QUrl &)>;

struct ViewCommandParts
{
    QMainWindow &window;
    IWindowShell &shell;
    CommandRegistry &commands;
    PaneToggles &panes;
    Stage &stage;
    QDockWidget &overviewDock;
    QDockWidget &notesDock;
    QToolBar &videoControlBar;
    QToolBar &colorBar;
    QPlainTextEdit &notes;
    Overview::OverviewList &overviewList;
};

class ViewCommands final : public CommandArea
{
public:
    ViewCommands(const ViewCommandParts &parts, DocumentHolder &document, EditorBridge &bridge,
                 LayoutSettings &layout, Core::TRegistryManager &store,
                 Platform::Prompts::Prompts &prompts, const UrlOpener &openUrl);

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;

    // Shows and hides the preview boxes and the docks as the pane toggles say.
    void ApplyPaneToggles();
    // Checks the View items as the bars are shown.
    void SetupShowviewsPopup();
    void SetupResetWindowsClick();
    // The layout dialog, modal; the window shows every change at once.
    void SetupLayoutConfigurationClick();
    void HelpViewChangelogClick();
    void HelpInspectItemClick();
    void FileEditFlipBidiModeClick();
    // The whole window at 0, 0 with that size, frame included.
    void ChangeSize(int width, int height);

private:
    void applyFonts();

    ViewCommandParts m_p;
    DocumentHolder &m_document;
    EditorBridge &m_bridge;
    LayoutSettings &m_layout;
    Core::TRegistryManager &m_store;
    Platform::Prompts::Prompts &m_prompts;
    const UrlOpener &m_openUrl;
};

} // namespace Mq::App
