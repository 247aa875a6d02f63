// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of a program: a self-checking container around the source text. Loading it
// recompiles the source against the current declarations, so bytes a script may have overwritten
// can never inject anything the compiler would not accept.
//   "MQPS" | version (1 byte) | 3 zero bytes | source length (u32 LE) | UTF-8 source | SHA-256
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Mq::Platform::Script::Internal {

QByteArray encodeStoredProgram(const QString &source);
// False with a reason when the bytes are not an intact stored program of this version.
bool decodeStoredProgram(const QByteArray &bytes, QString *source, QByteArray *hash,
                         QString *reason);

} // namespace Mq::Platform::Script::Internal
