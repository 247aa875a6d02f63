// SPDX-License-Identifier: GPL-3.0-or-later
// The three command areas over a ModelSession, with in-memory settings and queued prompts, and
// the check every table row makes: the undo step a command recorded, and Undo then Redo giving
// back the document before and after exactly.
#pragma once

#include "sessionfixture.h"

#include <app/mainwindow/commands/editcommands.h>
#include <app/mainwindow/commands/formatcommands.h>
#include <app/mainwindow/commands/rangeformatcommands.h>
#include <app/mainwindow/tests/scriptededitingdialogs.h>
#include <app/mainwindow/windowshell.h>
#include <app/preferences/preferences.h>
#include <core/settings/registrymanager.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <gtest/gtest.h>

#include <functional>

namespace Mq::App::Testing {

constexpr int NoStep = -1;

struct CommandsFixture
{
    CommandsFixture();

    // Loads subtitles and makes current the one whose rows hold the caret mark '^' (and the
    // selection marks '[' ']'); marks are taken out of the rows.
    void Load(const QStringList &subtitles, int current = 0);
    // The editor's rows with '^' at the caret.
    QString EditorWithCaret() const;
    // Runs command, then checks the undo steps it added (kind of the top one, or none) and that
    // Undo and Redo restore the document exactly.
    void RunAndRoundTrip(const std::function<void()> &command, int stepKind, int steps = 1);

    std::unique_ptr<Platform::Registry::Hive> hive = Platform::Registry::Hive::inMemory();
    Core::TRegistryManager store{*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false};
    Preferences prefs{QStringLiteral("/tmp")};
    Platform::Prompts::TestPrompts prompts;
    ModelSession session;
    ScriptedEditingDialogs dialogs;
    RecordingWindowShell shell;
    FormatCommands format{session, prefs, store, prompts};
    EditCommands edit{session, store, dialogs};
    RangeFormatCommands range{session, prefs, store, prompts, dialogs, shell};
    Core::MQTexts before;
    Core::MQTexts after;
};

} // namespace Mq::App::Testing
