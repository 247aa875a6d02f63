// SPDX-License-Identifier: GPL-3.0-or-later
// TStream, TMemoryStream, TStrings and TStringList for plug-in scripts. Every count, position and
// size is checked before memory is touched: a read or write outside a buffer is a run-time error
// with the numbers in its message.
#include "streams.h"
#include "objectmodel.h"
#include "registration.h"

#include <core/atomicfile.h>

#include <QFile>

#include <algorithm>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

using namespace Registration;

// The stream this method runs on; nil or a non-stream self is a script error raised by self.
MemoryStreamObject &streamOf(CallContext &c)
{
    return self<MemoryStreamObject>(c);
}

// An argument that objectAs cannot give as a memory stream, nil included, stops the call before
// anything is read or written.
MemoryStreamObject &streamArg(CallContext &c, int i)
{
    auto *s = c.objectAs<MemoryStreamObject>(i);
    if (!s)
        throw ScriptException(QStringLiteral("Stream is nil"));
    return *s;
}

StringListObject &listOf(CallContext &c)
{
    return self<StringListObject>(c);
}

// Zero is allowed: it reads or writes nothing, except in CopyFrom, where it means the whole
// source.
void checkCount(qint64 count)
{
    if (count < 0)
        throw ScriptException(QStringLiteral("Stream count %1 is negative").arg(count));
}

// The first `count` bytes of a script buffer; a count beyond the buffer would read past it.
QByteArray bufferPart(const QByteArray &buffer, qint64 count)
{
    // The negative check comes first, so buffer.left never sees a negative count.
    checkCount(count);
    if (count > buffer.size())
        throw ScriptException(QStringLiteral("Write of %1 bytes from a buffer of %2 bytes")
                                  .arg(count)
                                  .arg(buffer.size()));
    // A count below the buffer length writes only the first count bytes; Write("abcdef", 3) writes
    // "abc".
    return buffer.left(count);
}

// For insertion the index may equal the count, which appends; otherwise it must lie in 0..count-1.
// With 3 lines, Delete(3) fails while Insert(3, s) appends.
void checkIndex(const StringListObject &l, qint64 i, bool insert = false)
{
    if (i < 0 || i > l.lines.size() - (insert ? 0 : 1))
        throw ScriptException(QStringLiteral("List index out of bounds (%1)").arg(i));
}

// Uses lower_bound with the same case-insensitive order the sorting code uses, so a new string
// equal to existing ones (case ignored) goes before them. The list must already be in that order,
// which the Sorted and Text setters keep.
int sortedPlace(const QStringList &lines, const QString &s)
{
    const auto at =
        std::lower_bound(lines.begin(), lines.end(), s, [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    return int(at - lines.begin());
}

// The text before the first '=': "a=b=c" gives "a", and a line without '=' gives "".
QString nameOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

// Lines without '=' are skipped, so an empty name matches only a line that starts with '='; the
// first match wins, with case ignored.
int indexOfName(const StringListObject &l, const QString &name)
{
    for (qsizetype i = 0; i < l.lines.size(); ++i)
        if (l.lines[i].indexOf(QLatin1Char('=')) >= 0 &&
            QString::compare(nameOf(l.lines[i]), name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QByteArray readWhole(const QString &scriptPath)
{
    // ScriptPath maps the script's name to the path actually opened; the error message shows the
    // name as the script gave it.
    QFile f(ScriptPath(scriptPath));
    if (!f.open(QIODevice::ReadOnly))
        throw ScriptException(
            QStringLiteral("Cannot open \"%1\": %2").arg(scriptPath, f.errorString()));
    // readAll grows its buffer by steps; a script's buffer should cost about its size.
    QByteArray bytes = f.readAll();
    // squeeze drops spare capacity, so the buffer's memory is about the file's size.
    bytes.squeeze();
    return bytes;
}

void writeWhole(const QString &scriptPath, const QByteArray &bytes)
{
    // The file is replaced atomically, so a failed write leaves the old content in place; the
    // reason from WriteFileAtomically is put into the script error.
    if (auto written = Core::WriteFileAtomically(ScriptPath(scriptPath), bytes); !written)
        throw ScriptException(
            QStringLiteral("Cannot write \"%1\": %2").arg(scriptPath, written.error()));
}

// Lines as the wide string list stores them: UTF-8 with its mark, CR LF after every line; read
// back by mark (UTF-16 either order, UTF-8) or else as the 8-bit code page.
QByteArray encodeLines(const QStringList &lines)
{
    // A temporary wide list is used only for its encoding, so TStrings files and streams match
    // what the wide string list writes.
    WideStringListObject w;
    w.lines = lines;
    w.saveFormat = WideStringListObject::wfUTF8;
    return w.encode();
}

QStringList decodeLines(const QByteArray &bytes)
{
    WideStringListObject w;
    // decode chooses the encoding from a leading byte-order mark and otherwise reads the 8-bit
    // code page.
    w.decode(bytes);
    return w.lines;
}

// TStream's methods and properties all work on a MemoryStreamObject: bytes in data and a position
// that every read and write moves.
void registerStream(ScriptEngine &e)
{
    const QString cls = S("TStream");
    must(e.addClassFor<MemoryStreamObject>(cls), "TStream");
    const std::pair<const char *, HostFunction> methods[] = {
        {"Function Read( var Buffer : string; Count : Longint) : Longint",
         [](CallContext &c) {
             // Read may return fewer bytes than asked near the end, and none at or past it: with
             // 10 bytes at position 8, Read(buf, 5) gives 2 bytes and the result 2.
             const QByteArray got = streamOf(c).read(c.toInt(1));
             c.set(0, got);
             c.setResult(int(got.size()));
         }},
        {"Function Write( const Buffer : string; Count : Longint) : Longint",
         [](CallContext &c) {
             // The count is checked against the script's buffer before the stream is touched; the
             // result is the byte count written.
             const QByteArray part = bufferPart(c.toBytes(0), c.toInt(1));
             streamOf(c).write(part);
             c.setResult(int(part.size()));
         }},
        {"Procedure ReadBuffer( var Buffer : string; Count : Longint)",
         [](CallContext &c) {
             MemoryStreamObject &s = streamOf(c);
             const qint64 count = c.toInt(1);
             checkCount(count);
             // Unlike Read, all count bytes must be there; a short stream is an error and the
             // position stays where it was.
             if (s.position + count > s.data.size())
                 throw ScriptException(QStringLiteral("Stream read error: %1 bytes wanted at "
                                                      "position %2 of a stream of %3 bytes")
                                           .arg(count)
                                           .arg(s.position)
                                           .arg(s.data.size()));
             c.set(0, s.read(count));
         }},
        {"Procedure WriteBuffer( const Buffer : string; Count : Longint)",
         [](CallContext &c) { streamOf(c).write(bufferPart(c.toBytes(0), c.toInt(1))); }},
        {"Function Seek( Offset : Int64; Origin : Word) : Int64",
         [](CallContext &c) {
             MemoryStreamObject &s = streamOf(c);
             const qint64 origin = c.toInt(1);
             if (origin < 0 || origin > 2)
                 throw ScriptException(
                     QStringLiteral("Seek origin %1 is not one of 0, 1, 2").arg(origin));
             // Origin 0 is the start, 1 the current position and 2 the end; Seek(-4, 2) on 10
             // bytes gives 6.
             const qint64 base = origin == 0 ? 0 : origin == 1 ? s.position : s.data.size();
             const qint64 offset = c.toInt(0);
             // Checked before adding, so that no offset can wrap around into range.
             if (offset > 2 * MemoryStreamObject::MaxSize ||
                 offset < -2 * MemoryStreamObject::MaxSize)
                 throw ScriptException(
                     QStringLiteral("Seek offset %1 is beyond any stream").arg(offset));
             // setPosition keeps the result within 0..MaxSize; a position past the end is allowed,
             // and a later write fills the gap with zero bytes.
             s.setPosition(base + offset);
             c.setResult(s.position);
         }},
        {"Function CopyFrom( Source : TStream; Count : Int64) : Int64",
         [](CallContext &c) {
             MemoryStreamObject &source = streamArg(c, 0);
             qint64 count = c.toInt(1);
             checkCount(count);
             if (count == 0) { // the whole source
                 // Count 0 rewinds the source and takes all of it, so the source's old position no
                 // longer matters.
                 source.position = 0;
                 count = source.data.size();
             }
             // Written as a subtraction from the size, so a huge count cannot overflow. A source
             // of 10 bytes at position 4 with count 7 fails with "7 bytes wanted, 3 left".
             if (count > source.data.size() - source.position)
                 throw ScriptException(
                     QStringLiteral("Stream read error: %1 bytes wanted, %2 left in the source")
                         .arg(count)
                         .arg(std::max<qint64>(0, source.data.size() - source.position)));
             // The bytes go in at the destination's position, and both positions move by count.
             streamOf(c).write(source.read(count));
             c.setResult(count);
         }},
    };
    for (const auto &[decl, fn] : methods)
        must(e.addMethod(cls, S(decl), fn), decl);
    // The setter goes through the same 0..MaxSize check as Seek.
    must(e.addProperty(
             cls, S("Position"), S("Int64"), PropertyAccess::ReadWrite,
             [](CallContext &c) { c.setResult(streamOf(c).position); },
             [](CallContext &c) { streamOf(c).setPosition(c.toInt(0)); }),
         "Position");
    // Setting Size cuts the data or pads it with zero bytes, and pulls the position back if it was
    // past the new end.
    must(e.addProperty(
             cls, S("Size"), S("Int64"), PropertyAccess::ReadWrite,
             [](CallContext &c) { c.setResult(qint64(streamOf(c).data.size())); },
             [](CallContext &c) { streamOf(c).setSize(c.toInt(0)); }),
         "Size");
}

void registerMemoryStream(ScriptEngine &e)
{
    const QString cls = S("TMemoryStream");
    // TMemoryStream names TStream as its base, so TStream must be registered first, and its
    // factory gives each script Create an empty stream at position 0.
    must(e.addClassFor<MemoryStreamObject>(cls, S("TStream"),
                                           [] { return std::make_shared<MemoryStreamObject>(); }),
         "TMemoryStream");
    const std::pair<const char *, HostFunction> methods[] = {
        {"Procedure Clear( )",
         [](CallContext &c) {
             // Both data and position are reset, so a write after Clear starts at byte 0.
             streamOf(c).data.clear();
             streamOf(c).position = 0;
         }},
        {"Procedure SetSize( NewSize : Int64)",
         [](CallContext &c) { streamOf(c).setSize(c.toInt(0)); }},
        {"Procedure LoadFromStream( Stream : TStream)",
         [](CallContext &c) {
             MemoryStreamObject &s = streamOf(c);
             // The whole source is copied whatever its position, and the source's position is left
             // unchanged.
             s.data = streamArg(c, 0).data;
             s.position = 0;
         }},
        {"Procedure SaveToStream( Stream : TStream)",
         [](CallContext &c) { streamArg(c, 0).write(streamOf(c).data); }},
        {"Procedure LoadFromFile( const FileName : WideString)",
         [](CallContext &c) {
             MemoryStreamObject &s = streamOf(c);
             // The file is read in full before the size check, so on either failure the stream
             // keeps its old data.
             QByteArray bytes = readWhole(c.toString(0));
             if (bytes.size() > MemoryStreamObject::MaxSize)
                 throw ScriptException(
                     QStringLiteral("\"%1\" is larger than a stream may be").arg(c.toString(0)));
             s.data = std::move(bytes);
             s.position = 0;
         }},
        {"Procedure SaveToFile( const FileName : WideString)",
         [](CallContext &c) { writeWhole(c.toString(0), streamOf(c).data); }},
    };
    for (const auto &[decl, fn] : methods)
        must(e.addMethod(cls, S(decl), fn), decl);
}

// TStrings holds lines with an optional sorted flag; the sorted flag is set only through
// TStringList's Sorted, registered below, while the methods here honour it.
void registerStrings(ScriptEngine &e)
{
    const QString cls = S("TStrings");
    must(e.addClassFor<StringListObject>(cls), "TStrings");
    const std::pair<const char *, HostFunction> methods[] = {
        {"Function Add( const S : WideString) : Integer",
         [](CallContext &c) {
             StringListObject &l = listOf(c);
             const QString s = c.toString(0);
             // In a sorted list Add goes to its sorted place and returns that index; otherwise it
             // appends and returns the old count.
             const int at = l.sorted ? sortedPlace(l.lines, s) : int(l.lines.size());
             l.lines.insert(at, s);
             c.setResult(at);
         }},
        {"Procedure Clear( )", [](CallContext &c) { listOf(c).lines.clear(); }},
        {"Procedure Delete( Index : Integer)",
         [](CallContext &c) {
             StringListObject &l = listOf(c);
             checkIndex(l, c.toInt(0));
             l.lines.removeAt(c.toInt(0));
         }},
        {"Procedure Insert( Index : Integer; const S : WideString)",
         [](CallContext &c) {
             StringListObject &l = listOf(c);
             // Inserting at a chosen index would break a sorted list's order, so it is refused
             // before the index is checked.
             if (l.sorted)
                 throw ScriptException(QStringLiteral("Operation not allowed on sorted list"));
             checkIndex(l, c.toInt(0), true);
             l.lines.insert(c.toInt(0), c.toString(1));
         }},
        {"Function IndexOf( const S : WideString) : Integer",
         [](CallContext &c) {
             const QStringList &lines = listOf(c).lines;
             const QString s = c.toString(0);
             // A linear, case-insensitive search even in a sorted list; the first match's index is
             // returned, or -1.
             const auto at = std::find_if(lines.begin(), lines.end(), [&s](const QString &x) {
                 return QString::compare(x, s, Qt::CaseInsensitive) == 0;
             });
             c.setResult(at == lines.end() ? -1 : int(at - lines.begin()));
         }},
        {"Function IndexOfName( const Name : WideString) : Integer",
         [](CallContext &c) { c.setResult(indexOfName(listOf(c), c.toString(0))); }},
        {"Procedure LoadFromFile( const FileName : WideString)",
         [](CallContext &c) { listOf(c).lines = decodeLines(readWhole(c.toString(0))); }},
        {"Procedure SaveToFile( const FileName : WideString)",
         [](CallContext &c) { writeWhole(c.toString(0), encodeLines(listOf(c).lines)); }},
        {"Procedure LoadFromStream( Stream : TStream)",
         [](CallContext &c) {
             MemoryStreamObject &s = streamArg(c, 0);
             // Reads from the stream's current position to its end (read caps the count), leaving
             // the position at the end.
             listOf(c).lines = decodeLines(s.read(s.data.size()));
         }},
        {"Procedure SaveToStream( Stream : TStream)",
         [](CallContext &c) { streamArg(c, 0).write(encodeLines(listOf(c).lines)); }},
    };
    for (const auto &[decl, fn] : methods)
        must(e.addMethod(cls, S(decl), fn), decl);
    must(e.addProperty(cls, S("Count"), S("Integer"), PropertyAccess::ReadOnly,
                       [](CallContext &c) { c.setResult(int(listOf(c).lines.size())); }, {}),
         "Count");
    must(e.addProperty(
             cls, S("Strings"), S("WideString Integer"), PropertyAccess::ReadWrite,
             [](CallContext &c) {
                 checkIndex(listOf(c), c.toInt(0));
                 c.setResult(listOf(c).lines[c.toInt(0)]);
             },
             [](CallContext &c) {
                 checkIndex(listOf(c), c.toInt(0));
                 listOf(c).lines[c.toInt(0)] = c.toString(1);
             }),
         "Strings");
    // As the default property, list[i] in a script means Strings[i].
    must(e.setDefaultProperty(cls, S("Strings")), "Strings default");
    must(e.addProperty(
             cls, S("Text"), S("WideString"), PropertyAccess::ReadWrite,
             [](CallContext &c) {
                 // Every line, the last included, ends in CR LF; an empty list gives "".
                 QString text;
                 for (const QString &line : listOf(c).lines)
                     text += line + QStringLiteral("\r\n");
                 c.setResult(text);
             },
             [](CallContext &c) {
                 StringListObject &l = listOf(c);
                 QString text = c.toString(0);
                 // Line ends are normalised and one trailing break is dropped: "a\r\nb\r\n" gives
                 // ["a", "b"]. "" gives an empty list, but "\n" gives one empty line, because only
                 // the original text is tested for emptiness.
                 text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                 text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                 if (text.endsWith(QLatin1Char('\n')))
                     text.chop(1);
                 l.lines = text.isEmpty() && c.toString(0).isEmpty()
                               ? QStringList()
                               : text.split(QLatin1Char('\n'));
                 // A sorted list is sorted again after the assignment, so lines equal apart from
                 // case may change order.
                 if (l.sorted)
                     std::sort(l.lines.begin(), l.lines.end(),
                               [](const QString &a, const QString &b) {
                                   return QString::compare(a, b, Qt::CaseInsensitive) < 0;
                               });
             }),
         "Text");
    must(e.addProperty(cls, S("Names"), S("WideString Integer"), PropertyAccess::ReadOnly,
                       [](CallContext &c) {
                           // Names[i] needs a valid index, and a line without '=' gives "".
                           checkIndex(listOf(c), c.toInt(0));
                           c.setResult(nameOf(listOf(c).lines[c.toInt(0)]));
                       },
                       {}),
         "Names");
    must(e.addProperty(
             cls, S("Values"), S("WideString WideString"), PropertyAccess::ReadWrite,
             [](CallContext &c) {
                 const StringListObject &l = listOf(c);
                 const int i = indexOfName(l, c.toString(0));
                 // The value is the text after the first '=' of the first line whose name matches;
                 // a missing name gives "".
                 c.setResult(i < 0 ? QString()
                                   : l.lines[i].mid(l.lines[i].indexOf(QLatin1Char('=')) + 1));
             },
             [](CallContext &c) {
                 StringListObject &l = listOf(c);
                 const QString name = c.toString(0), value = c.toString(1);
                 const int i = indexOfName(l, name);
                 // An empty value removes the first line with that name. Otherwise an existing
                 // line is rewritten with the name as the script spelled it, or a new "name=value"
                 // line is appended at the end.
                 if (value.isEmpty()) {
                     if (i >= 0)
                         l.lines.removeAt(i);
                 } else if (i >= 0) {
                     l.lines[i] = name + QLatin1Char('=') + value;
                 } else {
                     l.lines.append(name + QLatin1Char('=') + value);
                 }
             }),
         "Values");

    const QString list = S("TStringList");
    must(e.addClassFor<StringListObject>(list, cls,
                                         [] { return std::make_shared<StringListObject>(); }),
         "TStringList");
    must(e.addMethod(list, S("Procedure Sort( )"),
                     [](CallContext &c) {
                         StringListObject &l = listOf(c);
                         // A stable sort, case ignored: lines that differ only in case keep their
                         // order.
                         std::stable_sort(l.lines.begin(), l.lines.end(),
                                          [](const QString &a, const QString &b) {
                                              return QString::compare(a, b, Qt::CaseInsensitive) <
                                                     0;
                                          });
                     }),
         "Sort");
    must(e.addProperty(
             list, S("Sorted"), S("Boolean"), PropertyAccess::ReadWrite,
             [](CallContext &c) { c.setResult(listOf(c).sorted); },
             [](CallContext &c) {
                 StringListObject &l = listOf(c);
                 // Setting True sorts at once; setting False leaves the order as it is.
                 l.sorted = c.toBool(0);
                 if (l.sorted)
                     std::stable_sort(l.lines.begin(), l.lines.end(),
                                      [](const QString &a, const QString &b) {
                                          return QString::compare(a, b, Qt::CaseInsensitive) < 0;
                                      });
             }),
         "Sorted");
}

} // namespace

QByteArray MemoryStreamObject::read(qint64 count)
{
    checkCount(count);
    // A position at or past the end reads nothing and stays put.
    if (position >= data.size())
        return {};
    // With 10 bytes at position 8 and count 5, n is 2 and the position ends at 10.
    const qint64 n = std::min(count, data.size() - position);
    const QByteArray out = data.mid(position, n);
    position += n;
    return out;
}

void MemoryStreamObject::write(const QByteArray &bytes)
{
    const qint64 end = position + bytes.size();
    // Checked before resizing, so a refused write changes neither data nor position.
    if (end > MaxSize)
        throw ScriptException(QStringLiteral("A stream of %1 bytes is larger than the %2 bytes "
                                             "a stream may hold")
                                  .arg(end)
                                  .arg(MaxSize));
    // Writing past the end pads the gap with zero bytes: 4 bytes, position 6, writing 2 gives 8
    // bytes, with bytes 4 and 5 zero.
    if (end > data.size())
        data.resize(end, '\0');
    std::copy(bytes.begin(), bytes.end(), data.begin() + position);
    position = end;
}

void MemoryStreamObject::setPosition(qint64 value)
{
    // Positions beyond the data are accepted up to MaxSize; read treats them as the end.
    if (value < 0 || value > MaxSize)
        throw ScriptException(
            QStringLiteral("Stream position %1 is not within 0..%2").arg(value).arg(MaxSize));
    position = value;
}

void MemoryStreamObject::setSize(qint64 value)
{
    if (value < 0 || value > MaxSize)
        throw ScriptException(
            QStringLiteral("Stream size %1 is not within 0..%2").arg(value).arg(MaxSize));
    // Growing fills with zero bytes; shrinking below the position moves the position to the new
    // end.
    data.resize(value, '\0');
    position = std::min(position, value);
}

void RegisterStreamClasses(ScriptEngine &e)
{
    // Base classes come before the classes that name them: TStream before TMemoryStream, and
    // inside registerStrings TStrings before TStringList.
    registerStream(e);
    registerMemoryStream(e);
    registerStrings(e);
}

} // namespace Mq::Formats::Plugins
