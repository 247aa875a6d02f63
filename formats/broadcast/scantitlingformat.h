// SPDX-License-Identifier: GPL-3.0-or-later
// Scantitling files (".890"): a 384-byte header with the programme's metadata, the language byte
// and the font names, then one 128-byte record per subtitle holding its two bottom lines.
#pragma once

#include "broadcastsettings.h"
#include "conversiontable.h"
#include "scantitlinglanguages.h"

#include <core/memmanager.h>
#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace Mq::Formats::Broadcast {

constexpr int ScantitlingHeaderSize = 384;
constexpr int ScantitlingRecordSize = 128;

// The conversion table as it applies to text in font: bytes BE and 2D are the hyphen and the en
// dash in "VFONTL", the other way round in every other font.
ConversionTable ScantitlingTableForFont(const ConversionTable &table, const QString &font);

// Clears document and reads data into it; a partial last record is ignored. The header's
// language byte is returned in languageCode. False when data is shorter than the header.
bool ReadScantitling(QByteArrayView data, Core::TMemManager &document, FormatOperation &operation,
                     const ConversionTable &table, uint8_t &languageCode);

// The file image of document, in language (its code and fonts). The text is converted for the
// first font.
QByteArray WriteScantitling(const Core::TMemManager &document, const BroadcastSettings &settings,
                            FormatOperation &operation, const ConversionTable &table,
                            const ScantitlingLanguage &language);

} // namespace Mq::Formats::Broadcast
