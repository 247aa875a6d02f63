// SPDX-License-Identifier: GPL-3.0-or-later
// Screen RAC files (".rac"): a 3-byte header and fixed 147-byte records in slots, linked by slot
// numbers, with continuation records for long texts, an end record and padding to 1690 slots.
// The subtitle content is the PAC block content.
#pragma once

#include "broadcastsettings.h"
#include "conversiontable.h"

#include <core/memmanager.h>
#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QByteArrayView>

namespace Mq::Formats::Broadcast {

constexpr int RacRecordSize = 147;
constexpr int RacSlots = 1690;

// Clears document and reads data into it. Links are followed only to complete records inside
// data, never twice to one slot. False when data holds no first record.
bool ReadRac(QByteArrayView data, Core::TMemManager &document, const BroadcastSettings &settings,
             FormatOperation &operation, const ConversionTable *table);

// The file image of document. Throws EPU2020FormatDetected as WritePac does.
QByteArray WriteRac(const Core::TMemManager &document, const BroadcastSettings &settings,
                    FormatOperation &operation, const ConversionTable *table);

} // namespace Mq::Formats::Broadcast
