// SPDX-License-Identifier: GPL-3.0-or-later
// The per-clip edit list (".edlv"): any XML document whose "start" and "stop" elements under a
// "tc" element give the clip's first and last time codes. Read safely (safexml.h). Any thread.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace Mq::Formats::Usf {

// With at least two values found, start gets the first "start" and stop the first "stop" (empty
// when there is none of that kind); otherwise both stay as they were. False when the XML does not
// parse (or the file cannot be read).
bool ReadEDLV(QByteArrayView data, QString &start, QString &stop);
bool ReadEDLVFile(const QString &fileName, QString &start, QString &stop);

} // namespace Mq::Formats::Usf
