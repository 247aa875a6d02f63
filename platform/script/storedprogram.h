// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of a program: a self-checking container around the source text. Loading it
// recompiles the source against the current declarations, so bytes a script may have overwritten
// can never inject anything the compiler would not accept.
//   "MQPS" | version (1 byte) | 3 zero bytes | source length (u32 LE) | UTF-8 source | SHA-256
#pragma once

#include <platform/result/result.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Mq::Platform::Script::Internal {

struct StoredProgram
{
    QString source;
    QByteArray hash; // SHA-256 of the container without its hash
};

QByteArray encodeStoredProgram(const QString &source);
// Fails with the reason when the bytes are not an intact stored program of this version.
Result<StoredProgram> decodeStoredProgram(const QByteArray &bytes);

} // namespace Mq::Platform::Script::Internal
