// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving the preferences through the settings store.
//
// Loading reads every value with read-or-create, the preference's current value as default, so the
// first run writes every default; old names and types are migrated on the way (an old value
// supplies the default of its successor). Loading also sets the process-wide frame rate from the
// "Frames pr second string" text and creates the auto-save folder. Saving writes every value.
//
// Nothing here throws or shows anything: problems come back as warning texts for the caller to
// show. The store is not kept. Thread: main thread (the frame rate is process-wide).
#pragma once

#include "preferences.h"

#include <core/settings/registrymanager.h>

#include <QStringList>

class QObject;

#include <functional>

namespace Mq::App {

// Fills prefs from the store, in the dialog's order: line-break method, numbers, folders, frame
// rate, time limits, then the rest. Returns the warnings (a refused frame rate).
QStringList LoadPreferences(Preferences &prefs, Core::TRegistryManager &store);

// Writes every value that has a control ("LastBackupNr" is written by SaveLastBackupNr), in one
// rewrite of the settings file.
void SavePreferences(const Preferences &prefs, Core::TRegistryManager &store);
void SaveLastBackupNr(const Preferences &prefs, Core::TRegistryManager &store);

// What the dialog does when it loses activation (also when it closes, by OK or Cancel): a
// frame-rate text that differs from the stored one becomes the frame rate, and frameRateChanged
// runs once when that changed the rate; a text that is no positive number is refused with a warning
// and replaced by the current rate. Then everything is saved. Returns the warnings.
QStringList CommitPreferences(Preferences &prefs, Core::TRegistryManager &store,
                              const std::function<void()> &frameRateChanged);

// A clip's rate adopted on Play becomes the preferences' rate, stored at once: the dialog shows
// it and the next start uses it. Rates set by the preferences or a script are not stored here.
// Kept while context lives; prefs and store must outlive it.
void KeepAdoptedFrameRates(Preferences &prefs, Core::TRegistryManager &store, QObject *context);

} // namespace Mq::App
