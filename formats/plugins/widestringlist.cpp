// SPDX-License-Identifier: GPL-3.0-or-later
// TPluginWideStringList: the Unicode string list plug-ins read and write their text files with.
#include "objectmodel.h"
#include "registration.h"

#include <core/unicodeutils.h>
#include <platform/codepage/codepage.h>

#include <core/atomicfile.h>

#include <QFile>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

using namespace Registration;

// Returns the script object a method or property was called on as a WideStringListObject; every
// accessor registered below reaches the list through it.
WideStringListObject &listOf(CallContext &c)
{
    return self<WideStringListObject>(c);
}

// Valid indices run from 0 to size-1. With three lines, both 3 and -1 raise a ScriptException that
// shows the index, so Line and Names never read or write out of range.
void checkIndex(const WideStringListObject &l, qint64 i)
{
    if (i < 0 || i >= l.lines.size())
        throw ScriptException(QStringLiteral("List index out of bounds (%1)").arg(i));
}

} // namespace

// Only the separators change: "C:\subs\out.txt" becomes "C:/subs/out.txt". SaveToFile and
// LoadFromFile both pass the script's name through here before touching the file.
QString ScriptPath(const QString &path)
{
    // Scripts written for the original platform join paths with a backslash.
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QByteArray WideStringListObject::encode() const
{
    // Every line, the last one included, ends in CR LF, so "a","b" becomes "a\r\nb\r\n". An empty
    // list gives empty text, which leaves only the byte-order mark, or nothing at all for ANSI.
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // Any saveFormat value outside the three named cases falls to the default and is written as
    // UTF-16 little-endian.
    switch (saveFormat) {
    case wfAnsi:
        // ANSI output carries no byte-order mark, so decode reads it back through the same system
        // code page only because no mark matches.
        return Platform::CodePage::systemAnsi().fromUnicode(text);
    case wfUTF8:
        // The three-byte UTF-8 mark goes first so that decode picks UTF-8 again when the file is
        // loaded.
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case wfUnicode:
    default: {
        QByteArray out("\xFF\xFE");
        // Each QChar is one UTF-16 unit written low byte first: 'A' (0x0041) becomes 41 00. A
        // character outside the basic plane goes out as its two surrogate units.
        for (const QChar ch : text) {
            out.append(char(ch.unicode() & 0xFF));
            out.append(char(ch.unicode() >> 8));
        }
        return out;
    }
    }
}

void WideStringListObject::decode(const QByteArray &bytes)
{
    QString text;
    // Starts at byte 2 to skip the mark and joins each following pair. A trailing odd byte is
    // dropped, because the loop needs i+1 in range. In little-endian mode, 41 00 gives 0x0041.
    auto utf16 = [&bytes](bool little) {
        QString s;
        s.reserve(bytes.size() / 2);
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
            s.append(QChar(char16_t(little ? a | (b << 8) : (a << 8) | b)));
        }
        return s;
    };
    // The mark alone chooses the decoding. Data with none of the three marks is taken as system
    // ANSI.
    if (bytes.startsWith("\xFF\xFE"))
        text = utf16(true);
    else if (bytes.startsWith("\xFE\xFF"))
        text = utf16(false);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = Platform::CodePage::systemAnsi().toUnicode(bytes);
    // The old lines go before the empty check, so loading an empty file, or one holding only a
    // mark, leaves an empty list.
    lines.clear();
    if (text.isEmpty())
        return;
    // CR LF is folded first so that a Windows line end counts once; any lone CR then becomes LF.
    // "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one final newline is removed. "a\nb\n", as encode writes it, gives two lines, while
    // "a\n\n" gives "a" and an empty line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    lines = text.split(QLatin1Char('\n'));
}

// The enum type is added before the class because the SaveFormat property names it. Each
// registration result goes through must, labelled with the member's name.
void registerWideStringList(ScriptEngine &e)
{
    must(e.addType(S("TWideStringsFormat"), S("( wfAnsi, wfUnicode, wfUTF8 )")),
         "TWideStringsFormat");
    const QString cls = S("TPluginWideStringList");
    must(e.addClassFor<WideStringListObject>(
             cls, S("TObject"), [] { return std::make_shared<WideStringListObject>(); }),
         "TPluginWideStringList");
    // Create hands the script a new, empty list that the script owns.
    must(e.addMethod(cls, S("Constructor Create( )"),
                     [](CallContext &c) {
                         c.setResultObject(std::make_shared<WideStringListObject>(),
                                           Ownership::Script);
                     }),
         "Create");
    // Returns the new line's index: 0 for the first line added to an empty list.
    must(e.addMethod(cls, S("Function Add( const S : WideString) : Integer"),
                     [](CallContext &c) {
                         WideStringListObject &l = listOf(c);
                         l.lines.append(c.toString(0));
                         c.setResult(int(l.lines.size() - 1));
                     }),
         "Add");
    must(e.addMethod(cls, S("Procedure Clear( )"), [](CallContext &c) { listOf(c).lines.clear(); }),
         "Clear");
    must(e.addMethod(
             cls,
             S("Function SaveToFile( sFileName : WideString; sDelimiter : WideString) "
               ": boolean"),
             [](CallContext &c) {
                 const QString name = ScriptPath(c.toString(0));
                 // A failed write raises a script exception carrying the error text. The script
                 // therefore sees True or an exception, never False.
                 if (auto written = Core::WriteFileAtomically(name, listOf(c).encode()); !written)
                     throw ScriptException(
                         QStringLiteral("Cannot write \"%1\": %2").arg(name, written.error()));
                 c.setResult(true);
             }),
         "SaveToFile");
    must(e.addProperty(
             cls, S("SaveFormat"), S("TWideStringsFormat"), PropertyAccess::ReadWrite,
             [](CallContext &c) { c.setResult(int(listOf(c).saveFormat)); },
             [](CallContext &c) {
                 // The script's ordinal is cast straight to Format without a range check; encode
                 // writes any unknown value as UTF-16.
                 listOf(c).saveFormat = WideStringListObject::Format(c.toInt(0));
             }),
         "SaveFormat");
    must(e.addMethod(
             cls, S("Function LoadFromFile( sFileName : WideString) : boolean"),
             [](CallContext &c) {
                 const QString name = ScriptPath(c.toString(0));
                 QFile file(name);
                 // An open failure raises an exception with QFile's reason. Otherwise the whole
                 // file is read, and decode replaces the list's lines.
                 if (!file.open(QIODevice::ReadOnly))
                     throw ScriptException(
                         QStringLiteral("Cannot open \"%1\": %2").arg(name, file.errorString()));
                 listOf(c).decode(file.readAll());
                 c.setResult(true);
             }),
         "LoadFromFile");
    must(e.addMethod(cls, S("Procedure Split( sText : WideString; sSeparator : WideString)"),
                     [](CallContext &c) {
                         // Text and separator go to Core::SplitIntoList together with the list's
                         // own lines.
                         Core::SplitIntoList(listOf(c).lines, c.toString(0), c.toString(1));
                     }),
         "Split");
    // Both getter and setter check the index, so the setter can only overwrite an existing line
    // and never appends.
    must(e.addProperty(
             cls, S("Line"), S("WideString integer"), PropertyAccess::ReadWrite,
             [](CallContext &c) {
                 const WideStringListObject &l = listOf(c);
                 checkIndex(l, c.toInt(0));
                 c.setResult(l.lines[c.toInt(0)]);
             },
             [](CallContext &c) {
                 WideStringListObject &l = listOf(c);
                 checkIndex(l, c.toInt(0));
                 l.lines[c.toInt(0)] = c.toString(1);
             }),
         "Line");
    must(e.addProperty(cls, S("Count"), S("integer"), PropertyAccess::ReadOnly,
                       [](CallContext &c) { c.setResult(int(listOf(c).lines.size())); }, {}),
         "Count");
    // Finds the first line whose text before its first '=' equals the name, ignoring case: for
    // "FPS", the line "Fps=25" gives "25". Lines without '=' are skipped, and no match gives an
    // empty string.
    must(e.addProperty(cls, S("Values"), S("WideString WideString"), PropertyAccess::ReadOnly,
                       [](CallContext &c) {
                           const QString name = c.toString(0);
                           for (const QString &line : listOf(c).lines) {
                               const qsizetype eq = line.indexOf(QLatin1Char('='));
                               if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
                                   return c.setResult(line.mid(eq + 1));
                           }
                           c.setResult(QString());
                       },
                       {}),
         "Values");
    // Gives the text before the line's first '=': "Fps=25" gives "Fps". A line without '=' gives
    // an empty string, and an out-of-range index raises an exception.
    must(e.addProperty(cls, S("Names"), S("WideString integer"), PropertyAccess::ReadOnly,
                       [](CallContext &c) {
                           const WideStringListObject &l = listOf(c);
                           checkIndex(l, c.toInt(0));
                           const QString &line = l.lines[c.toInt(0)];
                           const qsizetype eq = line.indexOf(QLatin1Char('='));
                           c.setResult(eq >= 0 ? line.left(eq) : QString());
                       },
                       {}),
         "Names");
}

} // namespace Mq::Formats::Plugins
