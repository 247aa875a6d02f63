// SPDX-License-Identifier: GPL-3.0-or-later
// The stream and string-list classes scripts know from the engine's class library (`TStream`,
// `TMemoryStream`, `TStrings`, `TStringList`) and the typed memory stream `TMemoryStreamEx`, as
// host objects. Other helpers that take a `TStream` argument read and write it through
// MemoryStreamObject.
#pragma once

#include <platform/script/scriptengine.h>

#include <QByteArray>
#include <QStringList>

namespace Mq::Formats::Plugins {

// A growable block of bytes with a position (TStream, TMemoryStream). The position may stand
// beyond the end: reads there give nothing, a write fills the gap with zero bytes.
class MemoryStreamObject : public Platform::Script::HostObject
{
public:
    // The largest size a script may give a stream; a write or SetSize beyond it is refused.
    static constexpr qint64 MaxSize = qint64(1) << 30;

    QByteArray data;
    qint64 position = 0;

    // Up to `count` bytes from the position, advancing it; fewer (or none) at the end. A
    // negative count is a script error.
    QByteArray read(qint64 count);
    // Writes at the position, growing the stream, and advances; a script error beyond MaxSize.
    void write(const QByteArray &bytes);
    void setPosition(qint64 value);
    void setSize(qint64 value);
};

// TMemoryStreamEx: the same stream with typed little-endian reads and writes.
class MemoryStreamExObject final : public MemoryStreamObject
{
};

// TStrings / TStringList: lines of text.
class StringListObject final : public Platform::Script::HostObject
{
public:
    QStringList lines;
    bool sorted = false;
};

// The engine's stream and string-list classes; registered before any class that names them.
void RegisterStreamClasses(Platform::Script::ScriptEngine &engine);
// TMemoryStreamEx, a subclass of TMemoryStream (after the object model's classes).
void RegisterMemoryStreamEx(Platform::Script::ScriptEngine &engine);
// TRicheditPlugin (in the object model's order, before TPluginFactory).
void RegisterRicheditPlugin(Platform::Script::ScriptEngine &engine);

// The 80-bit extended real of binary formats, converted without relying on `long double`.
void DoubleToExtended(double value, unsigned char out[10]);
double ExtendedToDouble(const unsigned char in[10]);

} // namespace Mq::Formats::Plugins
