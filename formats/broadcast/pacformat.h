// SPDX-License-Identifier: GPL-3.0-or-later
// Screen PAC files (".pac"): a 21-byte header, one variable block per subtitle, a 31-byte trailer.
// Both directions work on memory; the file routines do the file access.
#pragma once

#include "broadcastsettings.h"
#include "conversiontable.h"

#include <core/memmanager.h>
#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QByteArrayView>

namespace Mq::Formats::Broadcast {

// Clears document and reads data into it. Never reads past the end of data; a file that ends
// inside a block keeps what was read, with a warning, and so does one whose later blocks are no
// blocks. Data without one block after the header (other than our empty file, the header and the
// trailer) is refused: false, document untouched, the reason in the warnings. table: the PU2020
// conversion table or nullptr. May ask the PU2000 and colour questions through operation.
bool ReadPac(QByteArrayView data, Core::TMemManager &document, const BroadcastSettings &settings,
             FormatOperation &operation, const ConversionTable *table);

// The file image of document. Throws EPU2020FormatDetected when the subtitler chooses to save
// colours as PU2020.
QByteArray WritePac(const Core::TMemManager &document, const BroadcastSettings &settings,
                    FormatOperation &operation, const ConversionTable *table);

} // namespace Mq::Formats::Broadcast
