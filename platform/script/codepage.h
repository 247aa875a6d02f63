// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-bit code page that byte strings use (Windows-1252). Every byte maps to one UTF-16 unit and
// back, so a byte string survives a round trip through WideString unchanged.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Mq::Platform::Script::Internal {

QString ansiToWide(const QByteArray &bytes);
QByteArray wideToAnsi(const QString &text); // unmappable characters become '?'
char16_t ansiCharToWide(uint8_t c);
uint8_t wideCharToAnsi(char16_t c);

// Source text: UTF-8 with a BOM or valid UTF-8 as UTF-8, anything else as Windows-1252.
QString decodeSource(const QByteArray &bytes);

} // namespace Mq::Platform::Script::Internal
