// SPDX-License-Identifier: GPL-3.0-or-later
// The time-code reader board as the editor wires it: the driver chosen by "TimeCodeBoardDriver"
// (or MARROWQUILL_TCBOARD), the card form, and its settings and prompts over the settings store
// and the prompt service. Both must outlive this object. Main thread only.
#pragma once

#include <media/boards/boarddriver.h>
#include <media/boards/timecodecardform.h>

#include <memory>

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class BoardServices final : public Media::IBoardSettings, public Media::IBoardPrompts
{
public:
    BoardServices(Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts);
    ~BoardServices() override;

    Media::TTimeCodeCardForm &form() { return *m_form; }
    // SetPreferences and OpenReader with "TimeCardAddress".
    void open();
    // After the preferences were applied: the settings again, and the reader re-opened when its
    // address changed, so a new address works without a restart.
    void reapply(const QString &timeCardAddress);

    bool ReadOrCreateBool(const QString &name, bool defaultValue) override;
    void WriteBool(const QString &name, bool value) override;
    bool Confirm(const QString &text) override;
    void ShowError(const QString &text) override;

private:
    Core::TRegistryManager &m_store;
    Platform::Prompts::Prompts &m_prompts;
    Media::BoardDrivers m_drivers;
    std::unique_ptr<Media::TTimeCodeCardForm> m_form;
    QString m_openedAddress;
};

} // namespace Mq::App
