// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and writes for the formats. Writes go through the core's atomic writer (a
// temporary file in the same folder, then a rename): a failed write leaves the old file intact and
// returns false with the reason.
#pragma once

#include <QByteArray>
#include <QString>

namespace Mq::Formats {

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);
// Reads a whole file of at most maxBytes; false (with the reason) when it cannot, or is larger.
bool ReadWholeFile(const QString &path, QByteArray &data, qint64 maxBytes, QString *error = nullptr);

} // namespace Mq::Formats
