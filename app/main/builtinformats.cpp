// SPDX-License-Identifier: GPL-3.0-or-later
#include "builtinformats.h"

#include <app/preferences/preferences.h>
#include <formats/broadcast/blockcodec.h>
#include <formats/broadcast/fileroutines.h>
#include <formats/registry/filefactory.h>
#include <formats/textroutines/textfileroutines.h>

namespace Mq::App {

using Formats::FormatOperation;
using Formats::Registry::NativeFileFunction;
using Formats::Registry::ptExportFile;

namespace {

Formats::Broadcast::BroadcastSettings broadcastSettings(const Preferences &p)
{
    Formats::Broadcast::BroadcastSettings s;
    s.pu2020 = p.PU2020Format;
    s.forceHyphen = p.ForceHyphenCBox;
    s.pushItalics = p.PushItalicsSpinEdit;
    s.scantitlingFont1 = p.cbScantitlingFont1;
    s.scantitlingFont2 = p.cbScantitlingFont2;
    s.scantitlingSkipText0 = p.cbScantitlingSkipText0;
    return s;
}

void copyWarnings(const QStringList &from, FormatOperation &op)
{
    for (const QString &w : from)
        op.warn(w);
}

} // namespace

BuiltInFormats::BuiltInFormats(const Preferences &preferences, Formats::FormatPrompter *prompter)
    : m_prefs(preferences), m_prompter(prompter),
      m_factory(std::make_unique<Formats::Registry::TFileFactory>(prompter))
{}

BuiltInFormats::~BuiltInFormats() = default;

void BuiltInFormats::RegisterBuiltInFormats(Formats::Registry::IPluginHost *pluginHost)
{
    using Broadcast = Formats::Broadcast::TFileRoutines;
    using Text = Formats::TextRoutines::TFileRoutines;
    auto broadcast = [this](bool (Broadcast::*call)(const QString &)) -> NativeFileFunction {
        return [this, call](const QString &file, Core::TMemManager &doc, FormatOperation &op) {
            Formats::Broadcast::BroadcastSettings settings = broadcastSettings(m_prefs);
            Broadcast routines(&doc, settings);
            routines.SetPrompter(m_prompter);
            bool ok = false;
            try {
                ok = (routines.*call)(file);
            } catch (const Formats::Broadcast::EPU2020FormatDetected &) {
                // The subtitler chose to keep the colours as PU2020: write that variant.
                settings.pu2020 = true;
                routines.SetSettings(settings);
                ok = (routines.*call)(file);
            }
            copyWarnings(routines.Warnings(), op);
            return ok;
        };
    };
    auto text = [this](bool (Text::*call)(const QString &)) -> NativeFileFunction {
        return [this, call](const QString &file, Core::TMemManager &doc, FormatOperation &op) {
            Formats::TextRoutines::TextFormatSettings settings;
            settings.Spruce.Encoding = m_prefs.STLEncodingCombo.isEmpty()
                                           ? settings.Spruce.Encoding
                                           : m_prefs.STLEncodingCombo;
            Text routines(&doc, settings, m_prompter);
            const bool ok = (routines.*call)(file);
            copyWarnings(routines.Warnings(), op);
            return ok;
        };
    };
    Formats::Registry::BuiltInRoutines r;
    r.LoadPacFile = broadcast(&Broadcast::LoadPacFile);
    r.LoadRacFile = broadcast(&Broadcast::LoadRacFile);
    r.LoadScantitlingFile = broadcast(&Broadcast::LoadScantitlingFile);
    r.SavePacFile = broadcast(&Broadcast::SavePacFile);
    r.SaveRacFile = broadcast(&Broadcast::SaveRacFile);
    r.SaveScantitlingFile = broadcast(&Broadcast::SaveScantitlingFile);
    r.LoadTextFile = text(&Text::LoadTextFile);
    r.LoadSpruceSTLFile = text(&Text::LoadSpruceSTLFile);
    r.LoadUSFFile = text(&Text::LoadUSFFile);
    r.SaveSpruceSTLFile = text(&Text::SaveSpruceSTLFile);
    r.SaveUSFFile = text(&Text::SaveUSFFile);
    m_factory->RegisterBuiltInFormats(r, pluginHost);
}

bool BuiltInFormats::Open(const QString &fileName, Core::TMemManager &document,
                          QStringList &warnings)
{
    return m_factory->LoadFile(fileName, document, &warnings);
}

bool BuiltInFormats::Save(const QString &fileName, Core::TMemManager &document,
                          QStringList &warnings)
{
    const auto *entry = m_factory->FindByExtension(fileName, ptExportFile);
    return entry && m_factory->SaveFile(fileName, entry, document, &warnings);
}

bool BuiltInFormats::CanSave(const QString &fileName) const
{
    return m_factory->FindByExtension(fileName, ptExportFile) != nullptr;
}

} // namespace Mq::App
