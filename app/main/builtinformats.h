// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands' formats over the format registry: the built-in readers and writers (PAC,
// RAC, Scantitling, text, Spruce STL, USF) registered after the plug-ins, each run with the
// current preferences. The preferences are read at each call and must outlive the object.
// Main thread only.
#pragma once

#include <app/startup/fileformats.h>

#include <memory>

namespace Mq::Formats {
class FormatPrompter;
}
namespace Mq::Formats::Registry {
class TFileFactory;
class IPluginHost;
}

namespace Mq::App {

class Preferences;

class BuiltInFormats final : public IFileFormats
{
public:
    BuiltInFormats(const Preferences &preferences, Formats::FormatPrompter *prompter);
    ~BuiltInFormats() override;

    // Appends the built-in entries (after any plug-in formats).
    void RegisterBuiltInFormats(Formats::Registry::IPluginHost *pluginHost);
    Formats::Registry::TFileFactory &factory() const { return *m_factory; }

    bool Open(const QString &fileName, Core::TMemManager &document,
              QStringList &warnings) override;
    bool Save(const QString &fileName, Core::TMemManager &document,
              QStringList &warnings) override;
    bool CanSave(const QString &fileName) const override;

private:
    const Preferences &m_prefs;
    Formats::FormatPrompter *m_prompter;
    std::unique_ptr<Formats::Registry::TFileFactory> m_factory;
};

} // namespace Mq::App
