// SPDX-License-Identifier: GPL-3.0-or-later
#include "startupsequence.h"

#include <core/logging.h>

namespace Mq::App {

namespace {

using Method = void (IStartupSubsystems::*)();

// Builds one step for each pair, all bound to the same subsystems object. The vector keeps the
// list's order, so the order written at a call site is the order RunSteps runs them. Names are
// read as Latin-1, which is enough for the plain identifiers passed here.
std::vector<StartupStep> bind(IStartupSubsystems &s,
                              std::initializer_list<std::pair<const char *, Method>> list)
{
    std::vector<StartupStep> steps;
    for (const auto &[name, method] : list)
        steps.push_back({QString::fromLatin1(name), &s, method});
    return steps;
}

} // namespace

// Returns the nineteen start-up steps. Each step keeps a pointer to s, so s must outlive the
// returned vector and any run of it.
std::vector<StartupStep> StartupSteps(IStartupSubsystems &s)
{
    using S = IStartupSubsystems;
    // CreateMainWindow makes the settings store and the commands that the next steps need.
    // MigrateVirtualStore therefore comes after it and before LoadPreferences reads the values,
    // and PutHotkeys follows once every command exists. LoadPlugins comes before
    // RegisterBuiltInFormats. ShowMainWindow comes before SetupVideoHandler, and both come before
    // OpenFirstDocument.
    return bind(s, {
                       {"InitApplication", &S::InitApplication},
                       {"CreateInstanceLock", &S::CreateInstanceLock},
                       {"CreateMainWindow", &S::CreateMainWindow},
                       {"MigrateVirtualStore", &S::MigrateVirtualStore},
                       {"CreateDialogs", &S::CreateDialogs},
                       {"PutHotkeys", &S::PutHotkeys},
                       {"LoadPreferences", &S::LoadPreferences},
                       {"LoadLayout", &S::LoadLayout},
                       {"OpenReader", &S::OpenReader},
                       {"InitializeSecondStage", &S::InitializeSecondStage},
                       {"LoadPlugins", &S::LoadPlugins},
                       {"RegisterBuiltInFormats", &S::RegisterBuiltInFormats},
                       {"FinishSecondStage", &S::FinishSecondStage},
                       {"ReadCommandLine", &S::ReadCommandLine},
                       {"ShowSplash", &S::ShowSplash},
                       {"ShowMainWindow", &S::ShowMainWindow},
                       {"SetupVideoHandler", &S::SetupVideoHandler},
                       {"OpenFirstDocument", &S::OpenFirstDocument},
                       {"FinishStartup", &S::FinishStartup},
                   });
}

// The video handler goes first. DestroyDialogs and SaveWindowSettings both write settings, so they
// must run while the store still exists, which puts DestroySettingsStore after them.
std::vector<StartupStep> ShutdownSteps(IStartupSubsystems &s)
{
    using S = IStartupSubsystems;
    return bind(s, {
                       {"DestroyVideoHandler", &S::DestroyVideoHandler},
                       {"DestroyDialogs", &S::DestroyDialogs},
                       {"SaveWindowSettings", &S::SaveWindowSettings},
                       {"DestroySettingsStore", &S::DestroySettingsStore},
                       {"DestroyDocument", &S::DestroyDocument},
                   });
}

// Steps return nothing, so a failing step is not detected here. If a step throws, its "finished"
// line is never written and the later steps never run.
void RunSteps(const std::vector<StartupStep> &steps)
{
    for (const StartupStep &step : steps) {
        // The log shows the step name with "()" appended, for example "LoadPlugins() - started". A
        // log whose last line is a "started" line names the step that did not return.
        Core::LogLine(step.name + QStringLiteral("() - started"));
        step.run();
        Core::LogLine(step.name + QStringLiteral("() - finished"));
    }
}

} // namespace Mq::App
