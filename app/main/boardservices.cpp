// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardservices.h"

#include <core/logging.h>
#include <core/settings/registrymanager.h>
#include <platform/prompts/prompts.h>

namespace Mq::App {

// The driver is chosen from the stored "TimeCodeBoardDriver" value. Problems found while the
// drivers are made are only written to the log, and making the board continues.
BoardServices::BoardServices(Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts)
    : m_store(store), m_prompts(prompts)
{
    QStringList warnings;
    m_drivers = Media::CreateBoardDrivers(
        Media::ChooseBoardDriver(store.Read(Media::BoardDriverSetting)), warnings);
    for (const QString &w : warnings)
        Core::LogLine(w);
    // This object serves as the card form's settings and prompts, so it must outlive the form. The
    // destructor resets the form first.
    m_form = std::make_unique<Media::TTimeCodeCardForm>(*m_drivers.pcl, *m_drivers.adrienne, *this);
}

BoardServices::~BoardServices()
{
    m_form.reset(); // closes the board before its libraries go
}

void BoardServices::open()
{
    m_form->SetPreferences(this);
    // The address is remembered so that reapply can tell whether it changed.
    m_openedAddress = m_store.TimeCardAddress;
    m_form->OpenReaderWithAddressText(m_openedAddress);
}

void BoardServices::reapply(const QString &timeCardAddress)
{
    m_form->SetPreferences(this);
    // A blank or unchanged address keeps the reader that is already open.
    if (timeCardAddress.trimmed().isEmpty() || timeCardAddress == m_openedAddress)
        return;
    // The new address is stored before the reader is re-opened with it.
    m_store.TimeCardAddress = timeCardAddress;
    m_openedAddress = timeCardAddress;
    m_form->OpenReaderWithAddressText(timeCardAddress);
}

bool BoardServices::ReadOrCreateBool(const QString &name, bool defaultValue)
{
    // Reads the stored value, or creates it with defaultValue when it is absent.
    return m_store.Updateboolean(name, defaultValue);
}

void BoardServices::WriteBool(const QString &name, bool value)
{
    m_store.Writeboolean(name, value);
}

bool BoardServices::Confirm(const QString &text)
{
    return m_prompts.confirm(text);
}

void BoardServices::ShowError(const QString &text)
{
    m_prompts.message(Platform::Prompts::Kind::Error, text, Platform::Prompts::Button::Ok);
}

} // namespace Mq::App
