// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindowfixture.h"

#include <QFileInfo>

#include <app/mainwindow/stage.h>
#include <core/widgets/tcedit.h>

namespace Mq::App::Testing {

// The fakes judge a file by its own name: the folder a test gets may hold "ok" or "fail" by chance.
bool FakeFormats::Open(const QString &fileName, Core::TMemManager &document, QStringList &warnings)
{
    // Only the file's own name is checked. "texts" and "empty" are tested before "ok", so a name
    // holding both "texts" and "ok" counts as texts.
    const QString name = QFileInfo(fileName).fileName();
    if (name.contains(QLatin1String("texts"))) {
        document.SetCount(0);
        for (int i = 0; i < 3; ++i) {
            Core::MQText t = Core::InitMQText();
            // texts.pac gives three subtitles with rows "texts 0" to "texts 2", cued 0-1000,
            // 1000-2000 and 2000-3000.
            t.Lines[11] = QFileInfo(fileName).baseName() + QStringLiteral(" %1").arg(i);
            t.InCue = 1000 * i;
            t.OutCue = 1000 * i + 1000;
            document.Add(t);
        }
        warnings += openWarnings;
        return true;
    }
    if (name.contains(QLatin1String("empty"))) {
        document.SetCount(0);
        return true;
    }
    if (!name.contains(QLatin1String("ok"))) {
        warnings << QStringLiteral("The file is too short.");
        return false;
    }
    // An "ok" name gives three default subtitles.
    document.SetCount(3);
    return true;
}

bool FakeFormats::Save(const QString &fileName, Core::TMemManager &, QStringList &)
{
    // Every attempted name is recorded, even when the save then fails.
    saved << fileName;
    return saveWorks && !QFileInfo(fileName).fileName().contains(QLatin1String("fail"));
}

bool FakeFormats::SaveText(const QString &fileName, Core::TMemManager &, bool withCues,
                           QStringList &)
{
    // The record notes whether cues were asked for, so a test can tell the two text exports apart.
    saved << fileName + (withCues ? QStringLiteral(" with cues") : QStringLiteral(" without cues"));
    return saveWorks && !QFileInfo(fileName).fileName().contains(QLatin1String("fail"));
}

WindowFixture::WindowFixture(Platform::Registry::Hive *hive,
                             Platform::Prompts::Prompts *windowPrompts, QWidget *videoArea)
{
    // Without a hive each fixture makes its own empty in-memory one; passing a hive lets several
    // runs share their settings.
    if (!hive) {
        ownHive = Platform::Registry::Hive::inMemory();
        hive = ownHive.get();
    }
    m_hive = hive;
    // "Invalid timecode entered!" of the cue boxes goes to the queued prompts, never to a real
    // message box that would wait for a click.
    Core::Widgets::TTCEdit::SetPrompts(&prompts);
    store = std::make_unique<Core::TRegistryManager>(
        *m_hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true);
    MainWindowServices services{document,
                                *store,
                                preferences,
                                layout,
                                windowPrompts ? *windowPrompts : prompts,
                                video,
                                formats,
                                mailer,
                                dialogs,
                                dialogs,
                                dialogs,
                                videoArea,
                                [this](const QUrl &url) { return openUrl(url); },
                                &editing};
    window = std::make_unique<TForm1>(services);
    // The real editing dialogs are built after the window, since they need its commands, speller,
    // editor and InsertText message; only then is editing wired to them.
    realEditing = std::make_unique<WindowEditingDialogs>(
        EditingDialogParts{document, windowPrompts ? *windowPrompts : prompts, preferences,
                           window->Commands(), window->Spell(), *window->StageArea().editor(),
                           window->Message(WindowMessage::InsertText), window.get()});
    editing.real = realEditing.get();
    // With no stored width and no Toolbars key this is a first run, so the window gets a fixed
    // starting size.
    if (store->WinWidth < 0 &&
        !m_hive->keyExists(Platform::Registry::Root::LocalMachine,
                           QStringLiteral("\\SOFTWARE\\Marrowquill\\Toolbars")))
        window->resize(1000, 700); // first run
    window->InitializeAfterProjectFormsAreCreated();
    window->FinishStartup();
}

WindowFixture::~WindowFixture()
{
    // The window is destroyed first, while the cue boxes' prompts still point at this fixture's
    // queue.
    window.reset();
    Core::Widgets::TTCEdit::SetPrompts(nullptr);
}

void WindowFixture::loadDocument(int count, bool cued)
{
    // Builds a fresh document of count subtitles whose row 11 is "Text i". When cued, subtitle i
    // runs from 1000*i to 1000*i+800, e.g. 1000-1800 for i=1.
    auto doc = DocumentHolder::fresh();
    doc->SetCount(count);
    for (int i = 0; i < count; ++i) {
        Core::MQText t = Core::InitMQText();
        t.Lines[11] = QStringLiteral("Text %1").arg(i);
        if (cued) {
            t.InCue = 1000 * i;
            t.OutCue = 1000 * i + 800;
        }
        doc->Put(i, t);
    }
    document.replace(std::move(doc));
    // Loading is not an edit, so the session starts unmodified.
    window->Session().Modified = false;
    window->ShowFirstDocument();
}

} // namespace Mq::App::Testing
