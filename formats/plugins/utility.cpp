// SPDX-License-Identifier: GPL-3.0-or-later
// TPluginUtility (time-code, string, number and file helpers) and TPluginWideUtility (character
// and code-page helpers). Paths from scripts may use "\" as the folder separator and keep full
// Unicode; every out-of-range access is a run-time error, never a read or write beyond a buffer.
#include "objectmodel.h"
#include "registration.h"

#include <core/framerate.h>
#include <core/textdraw/guiutils.h>
#include <core/timecode.h>
#include <core/unicodeutils.h>
#include <core/widestrutils.h>
#include <platform/codepage/codepage.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

using namespace Registration;

// One integer into a Pascal format text: %d %u %x (with index, width and precision) and %%;
// anything else is a script error with the offending text.
QString formatOne(const QString &format, qint64 value)
{
    // The captures are 1 an argument index, 2 a "-" for left-justify, 3 width, 4 precision and 5
    // the type. Trace for "%5.3d" with -7: digits "7", precision pads it to "007", the sign makes
    // "-007", and width 5 gives " -007".
    static const QRegularExpression spec(
        QStringLiteral("%(?:(\\d+):)?(-)?(\\d+)?(?:\\.(\\d+))?([duxDUX%])"));
    QString out;
    qsizetype at = 0;
    for (auto it = spec.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text between specs is copied as it stands.
        out += format.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        // Upper- and lower-case types behave alike; group 5 always holds exactly one character.
        const QChar type = m.captured(5).at(0).toLower();
        if (type == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Only one argument exists, so an explicit index is allowed only when it is 0.
        if (!m.captured(1).isEmpty() && m.captured(1).toInt() != 0)
            throw ScriptException(
                QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        // Hex and unsigned reinterpret the value as 32 bits: -1 becomes "FFFFFFFF" or
        // "4294967295". "%d" formats the magnitude and adds the sign later, so zero padding goes
        // between the sign and the digits.
        QString digits = type == QLatin1Char('x')   ? QString::number(quint32(value), 16).toUpper()
                         : type == QLatin1Char('u') ? QString::number(quint32(value))
                                                    : QString::number(qAbs(value));
        const int precision = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        digits = digits.rightJustified(precision, QLatin1Char('0'));
        if (type == QLatin1Char('d') && value < 0)
            digits.prepend(QLatin1Char('-'));
        const int width = m.captured(3).toInt();
        out += m.captured(2).isEmpty() ? digits.rightJustified(width, QLatin1Char(' '))
                                       : digits.leftJustified(width, QLatin1Char(' '));
    }
    // A "%" left after the last recognised spec, as in "%s" at the end, is rejected instead of
    // being copied.
    if (format.indexOf(QLatin1Char('%'), at) >= 0)
        throw ScriptException(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    return out + format.mid(at);
}

// For "x // y" the result is "x ", with the whitespace before the comment kept.
QString removeComment(const QString &line)
{
    // A "//" starts a comment, also at the very end of the line; a lone "/" does not.
    const qsizetype p = line.indexOf(QLatin1Char('/'));
    if (p >= 0 && p + 1 < line.size() && line[p + 1] == QLatin1Char('/'))
        return line.left(p);
    return line;
}

void checkedMove(CallContext &c)
{
    // Both arrays arrive as copies. Count must fit within both of them, so a count of 3 with a
    // 2-byte source throws before any copy. Only the destination is written back through its var
    // parameter, and a count of 0 still writes it back unchanged.
    QByteArray source = c.toBytes(0), dest = c.toBytes(1);
    const qint64 count = c.toInt(2);
    if (count < 0 || count > source.size() || count > dest.size())
        throw ScriptException(QStringLiteral("Move of %1 bytes beyond an array (source %2, "
                                             "destination %3 bytes)")
                                  .arg(count)
                                  .arg(source.size())
                                  .arg(dest.size()));
    std::copy_n(source.constData(), count, dest.data());
    c.set(1, dest);
}

QString fileError(const QString &name, const QString &reason)
{
    // Gives messages of the form "\"path\": reason", used by the file helpers below so a script's
    // error names the file.
    return QStringLiteral("\"%1\": %2").arg(name, reason);
}

void registerPluginUtility(ScriptEngine &e)
{
    const QString cls = S("TPluginUtility");
    must(e.addClassFor<PluginUtilityObject>(cls, S("TObject"),
                                            [] { return std::make_shared<PluginUtilityObject>(); }),
         "TPluginUtility");
    // Each entry pairs a Pascal declaration, which the engine parses for its parameters, with the
    // host function that serves it. A "var" parameter is written back through c.set at its index.
    const std::pair<const char *, HostFunction> methods[] = {
        {"Function Format( const sFormat : Widestring; iArg : integer) : WideString",
         [](CallContext &c) { c.setResult(formatOne(c.toString(0), c.toInt(1))); }},
        {"Function MilisecToString( TCTime : integer) : WideString",
         [](CallContext &c) {
             // Core uses "_" where scripts see "-", and StringToMilisec maps it back, so the two
             // functions' texts stay compatible.
             c.setResult(Core::MilisecToString(int32_t(c.toInt(0)))
                             .replace(QLatin1Char('_'), QLatin1Char('-')));
         }},
        {"Function StringToMilisec( sTime : WideString) : Integer",
         [](CallContext &c) {
             c.setResult(
                 Core::StringToMilisec(c.toString(0).replace(QLatin1Char('-'), QLatin1Char('_'))));
         }},
        {"Function ByteToMilisec( hour, min, sec, frame : byte) : integer",
         [](CallContext &c) {
             // Each part is cut to a byte before the conversion, so an hour of 300 arrives as 44.
             c.setResult(Core::ByteToMilisec(uint8_t(c.toInt(0)), uint8_t(c.toInt(1)),
                                             uint8_t(c.toInt(2)), uint8_t(c.toInt(3))));
         }},
        {"Procedure MilisecToByte( TCTime : integer; var H, M, S, F : byte)",
         [](CallContext &c) {
             uint8_t h, m, s, f;
             Core::MilisecToByte(int32_t(c.toInt(0)), h, m, s, f);
             c.set(1, h), c.set(2, m), c.set(3, s), c.set(4, f);
         }},
        {"Procedure MilisecToWord( TCTime : integer; var H, M, S, F : word)",
         [](CallContext &c) {
             // The byte version supplies each part, and set widens it for the word parameters.
             uint8_t h, m, s, f;
             Core::MilisecToByte(int32_t(c.toInt(0)), h, m, s, f);
             c.set(1, h), c.set(2, m), c.set(3, s), c.set(4, f);
         }},
        {"Function MilisecToFrames( TCTime : integer) : integer",
         [](CallContext &c) { c.setResult(Core::MilisecToFrames(int32_t(c.toInt(0)))); }},
        {"Function FramesToMilisec( iFrames : integer) : integer",
         [](CallContext &c) { c.setResult(Core::FramesToMilisec(int32_t(c.toInt(0)))); }},
        {"Function ConvertISOStrToMilisec( sTime : string) : integer",
         [](CallContext &c) { c.setResult(Core::ConvertISOStrToMilisec(c.toString(0))); }},
        {"Function ConvertMilisecToISOStr( iTime : integer) : string",
         [](CallContext &c) { c.setResult(Core::ConvertMilisecToISOStr(int32_t(c.toInt(0)))); }},
        {"Function GetFrameRate( ) : single",
         [](CallContext &c) { c.setResult(double(float(Core::GetFrameRate()))); }},
        {"Procedure SetFrameRate( value : single)",
         [](CallContext &c) {
             // A rate the frame-rate store rejects becomes a script error rather than a silent
             // no-op; Source::Script records where the change came from.
             if (!Core::FrameRate::Instance().Set(c.toReal(0), Core::FrameRate::Source::Script))
                 throw ScriptException(QStringLiteral("%1 is no frame rate").arg(c.toReal(0)));
         }},
        {"Function TrimSpaces( sLine : WideString) : WideString",
         [](CallContext &c) { c.setResult(Core::WideStripBlanks(c.toString(0))); }},
        {"Function RemoveComment( sLine : WideString) : WideString",
         [](CallContext &c) { c.setResult(removeComment(c.toString(0))); }},
        {"Function FixItalicSpacing( sLine : WideString; bSetItalicSpacing : boolean) : "
         "WideString",
         [](CallContext &c) { c.setResult(Core::FixItalicSpacing(c.toString(0), c.toBool(1))); }},
        {"Function DeleteStr( S : WideString; Index, Count : Integer) : WideString",
         [](CallContext &c) {
             // Indexes are 1-based. An index outside the string or a count of 0 or less returns it
             // unchanged, and the count is clipped to the end: "abcdef" with 5 and 10 removes two
             // characters and gives "abcd".
             QString s = c.toString(0);
             const qint64 index = c.toInt(1), count = c.toInt(2);
             if (index >= 1 && index <= s.size() && count > 0)
                 s.remove(index - 1, qMin<qint64>(count, s.size() - index + 1));
             c.setResult(s);
         }},
        {"Function Replace( sSubStr : WideString; sStr : WideString; sReplaceStr : WideString) "
         ": WideString",
         [](CallContext &c) {
             c.setResult(Core::WideReplaceAll(c.toString(0), c.toString(1), c.toString(2)));
         }},
        {"Function WideCharPos( ch : WideChar; S : WideString) : Integer",
         [](CallContext &c) { c.setResult(int(c.toString(1).indexOf(c.toString(0)) + 1)); }},
        {"Function CharPos( ch : Char; S : string) : Integer",
         [](CallContext &c) {
             // A missing byte gives -1 here, while WideCharPos's indexOf + 1 gives 0 for a missing
             // character.
             const qsizetype p = c.toBytes(1).indexOf(c.toBytes(0));
             c.setResult(p < 0 ? -1 : int(p + 1));
         }},
        {"Function LastPos( SubStr : WideString; S : WideString) : Integer",
         [](CallContext &c) { c.setResult(Core::LastPos(c.toString(0), c.toString(1))); }},
        {"Function TryStrToInt( S : WideString; var Value : Integer) : Boolean",
         [](CallContext &c) {
             bool ok = false;
             // Surrounding spaces are allowed, so " 42 " succeeds. Text beyond int's range fails,
             // and Value is left untouched on any failure.
             const int v = c.toString(0).trimmed().toInt(&ok);
             if (ok)
                 c.set(1, v);
             c.setResult(ok);
         }},
        {"Function TryStrToFloat( S : WideString; var Value : Extended) : Boolean",
         [](CallContext &c) {
             double v = 0;
             // As with TryStrToInt, Value is written only when parsing succeeds.
             const bool ok = Core::TryStrToFloatInvariant(c.toString(0), v);
             if (ok)
                 c.set(1, v);
             c.setResult(ok);
         }},
        {"Function ReadFromStream( sFileName : WideString; var buffer : TByteArray) : LongInt",
         [](CallContext &c) {
             // The path passes through ScriptPath, which takes "\" separators from scripts. The
             // whole file becomes the byte array, and the function returns its size; a file that
             // cannot be opened throws with the reason.
             const QString name = ScriptPath(c.toString(0));
             QFile f(name);
             if (!f.open(QIODevice::ReadOnly))
                 throw ScriptException(fileError(name, f.errorString()));
             const QByteArray bytes = f.readAll();
             c.set(1, bytes);
             c.setResult(int(bytes.size()));
         }},
        {"Function CreateGUID( ) : string",
         [](CallContext &c) {
             // Yields the braced form in upper case, as in "{1A2B...}".
             c.setResult(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
         }},
        {"Function GetFontFileName( sFilename : WideString) : WideString",
         [](CallContext &c) { c.setResult(Core::GetFontFileName(c.toString(0))); }},
        {"Function FloatToStrF( Value : Extended; Precision, Digits : Integer) : WideString",
         [](CallContext &c) {
             // Rounded to the significant digits first, then shown with the decimals asked for.
             const double rounded =
                 QString::number(c.toReal(0), 'g', int(std::clamp<qint64>(c.toInt(1), 1, 18)))
                     .toDouble();
             // For 1234.567 with Precision 4 and Digits 2, the 'g' step gives "1235", which is
             // then shown with two decimals in the system locale's notation. Precision is held to
             // 1..18 and Digits to 0..18.
             c.setResult(QLocale::system().toString(rounded, 'f',
                                                    int(std::clamp<qint64>(c.toInt(2), 0, 18))));
         }},
        {"Function ExtractFileName( const FileName : WideString) : WideString",
         [](CallContext &c) { c.setResult(QFileInfo(ScriptPath(c.toString(0))).fileName()); }},
        {"Function ChangeFileExt( const FileName, Extension : WideString) : WideString",
         [](CallContext &c) {
             // A dot counts as an extension only after the last "/" or "\": "a.b\c" gains the
             // extension instead of losing ".b\c". An empty Extension strips it, which is how the
             // report script turns "X.zip" into "X".
             const QString name = c.toString(0);
             const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
             const qsizetype sep =
                 qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
             c.setResult((dot > sep ? name.left(dot) : name) + c.toString(1));
         }},
        {"Function DeleteFile( const FileName : WideString) : boolean",
         [](CallContext &c) { c.setResult(QFile::remove(ScriptPath(c.toString(0)))); }},
        {"Function GetTempFolder( ) : WideString",
         [](CallContext &c) { c.setResult(QDir::tempPath() + QLatin1Char('/')); }},
        // No such folders here; an empty name makes a script's path fail visibly.
        {"Function GetWindowsSystemFolder( ) : WideString",
         [](CallContext &c) { c.setResult(QString()); }},
        {"Function GetWindowsFolder( ) : WideString",
         [](CallContext &c) { c.setResult(QString()); }},
        // A wide name: a byte string would turn every character outside Windows-1252 into '?'
        // before the file is looked up.
        {"Function GetSizeOfFile( const FileName : WideString) : Int64",
         [](CallContext &c) {
             // A folder is refused just like a missing name, both with "No such file".
             const QString name = ScriptPath(c.toString(0));
             const QFileInfo info(name);
             if (!info.isFile())
                 throw ScriptException(fileError(name, QStringLiteral("No such file")));
             c.setResult(qint64(info.size()));
         }},
        {"Function ForceDirectories( sDirectory : WideString) : boolean",
         [](CallContext &c) { c.setResult(QDir().mkpath(ScriptPath(c.toString(0)))); }},
        {"Function FileCopy( const ExistingFileName : WideString; const NewFileName : "
         "WideString; ReplaceExisting : Boolean) : Boolean",
         [](CallContext &c) {
             // When the target is a folder, the source's file name is appended. QFile::copy never
             // replaces a file, so an existing target is removed first; that happens only when
             // ReplaceExisting is true, and otherwise the result is False.
             const QString from = ScriptPath(c.toString(0));
             QString to = ScriptPath(c.toString(1));
             if (QFileInfo(to).isDir())
                 to = QDir(to).filePath(QFileInfo(from).fileName());
             if (QFileInfo::exists(to)) {
                 if (!c.toBool(2) || !QFile::remove(to))
                     return c.setResult(false);
             }
             c.setResult(QFile::copy(from, to));
         }},
        {"Function Point( AX, AY : Integer) : TPoint",
         [](CallContext &c) {
             // A TPoint reaches the script as a two-item list, X then Y.
             c.setResult(QVariantList{c.toInt(0), c.toInt(1)});
         }},
        // Both bytes come by value: nothing a script could see changes.
        {"Procedure CopyMemory( Source : byte; Dest : byte; Count : Integer)",
         [](CallContext &) {}},
        {"Procedure Move( var Source : TByteArray; var Dest : TByteArray; Count : Integer)",
         checkedMove},
    };
    for (const auto &[decl, fn] : methods)
        must(e.addMethod(cls, S(decl), fn), decl);
    // A nil object raises an error rather than yielding an empty name.
    must(e.addMethod(cls, S("Function GetClassName( obj : TObject) : widestring"),
                     [](CallContext &c) {
                         if (!c.object(0))
                             throw ScriptException(QStringLiteral("The object is nil"));
                         c.setResult(c.className(0));
                     }),
         "GetClassName");
}

// The index is 1-based: "abc" with 3 gives 'c', while 0 or 4 throws with the valid range.
QChar checkedChar(const QString &s, qint64 index)
{
    if (index < 1 || index > s.size())
        throw ScriptException(
            QStringLiteral("Character index %1 is not within 1..%2").arg(index).arg(s.size()));
    return s[index - 1];
}

// 0 is the system's ANSI page; the double-byte pages are among those known.
int pageNumber(qint64 number)
{
    // Other numbers pass through unchanged, as cut to int.
    return number == 0 ? Platform::CodePage::systemAnsi().number() : int(number);
}

[[noreturn]] void unsupportedPage(qint64 number)
{
    throw ScriptException(QStringLiteral("Code page %1 is not supported").arg(number));
}

void registerWideUtility(ScriptEngine &e)
{
    const QString cls = S("TPluginWideUtility");
    must(e.addClassFor<WideUtilityObject>(cls, S("TObject"),
                                          [] { return std::make_shared<WideUtilityObject>(); }),
         "TPluginWideUtility");
    // Builds one checker per list of categories. Only the first UTF-16 unit is tested, so a
    // character outside the BMP counts as a surrogate. An empty string maps to Other_NotAssigned,
    // which none of the lists below contains, so it gives False.
    auto category = [](std::initializer_list<QChar::Category> list) {
        return [wanted = std::vector<QChar::Category>(list)](CallContext &c) {
            const QString s = c.toString(0);
            const QChar::Category cat = s.isEmpty() ? QChar::Other_NotAssigned : s[0].category();
            c.setResult(std::find(wanted.begin(), wanted.end(), cat) != wanted.end());
        };
    };
    const std::pair<const char *, HostFunction> methods[] = {
        {"Function GetWideChar( sSrc : WideString; iIndex : integer) : WideChar",
         [](CallContext &c) { c.setResult(QString(checkedChar(c.toString(0), c.toInt(1)))); }},
        {"Function InsertWideChar( sSrc : WideString; var s : WideString; iIndex : integer) : "
         "WideString",
         [](CallContext &c) {
             // The position is clamped to 1..length+1, so 0 inserts at the front and 99 appends.
             // The whole of sSrc is inserted, and the result goes both to the var parameter and to
             // the return value.
             QString s = c.toString(1);
             const qint64 at = std::clamp<qint64>(c.toInt(2), 1, s.size() + 1);
             s.insert(at - 1, c.toString(0));
             c.set(1, s);
             c.setResult(s);
         }},
        {"Function DeleteWideChar( var s : WideString; iIndex, iCount : integer) : WideString",
         [](CallContext &c) {
             // Same index and count rules as DeleteStr; the result also goes back into the var
             // parameter.
             QString s = c.toString(0);
             const qint64 index = c.toInt(1), count = c.toInt(2);
             if (index >= 1 && index <= s.size() && count > 0)
                 s.remove(index - 1, qMin<qint64>(count, s.size() - index + 1));
             c.set(0, s);
             c.setResult(s);
         }},
        {"Function IntToWideChar( x : integer) : WideChar",
         [](CallContext &c) { c.setResult(QString(QChar(char16_t(c.toInt(0) & 0xFFFF)))); }},
        {"Function StringToWideString( const S : string; CodePage : Word) : WideString",
         [](CallContext &c) {
             const QByteArray bytes = c.toBytes(0);
             // 65001 goes straight to UTF-8 without the code-page lookup. Any other page that
             // decode does not know becomes a script error naming the number.
             if (c.toInt(1) == 65001)
                 return c.setResult(QString::fromUtf8(bytes));
             const auto text = Platform::CodePage::decode(pageNumber(c.toInt(1)), bytes);
             if (!text)
                 unsupportedPage(c.toInt(1));
             c.setResult(*text);
         }},
        {"Function WideStringToString( const WS : WideString; CodePage : Word) : string",
         [](CallContext &c) {
             const QString s = c.toString(0);
             // Mirrors StringToWideString: 65001 encodes as UTF-8, and other pages go through the
             // code-page table or throw.
             if (c.toInt(1) == 65001)
                 return c.setResult(s.toUtf8());
             const auto bytes = Platform::CodePage::encode(pageNumber(c.toInt(1)), s);
             if (!bytes)
                 unsupportedPage(c.toInt(1));
             c.setResult(*bytes);
         }},
        {"Function WideCompose( sSrc : WideString) : WideString",
         [](CallContext &c) { c.setResult(Core::WideCompose(c.toString(0))); }},
        {"Function WideDeCompose( sSrc : WideString; Compatible : Boolean) : WideString",
         [](CallContext &c) { c.setResult(Core::WideDeCompose(c.toString(0), c.toBool(1))); }},
        {"Function UnicodeIsCombiningDiacriticalMark( C : WideChar) : Boolean",
         [](CallContext &c) {
             const QString s = c.toString(0);
             // An empty string gives False instead of reading a missing first character.
             c.setResult(!s.isEmpty() && Core::IsCombiningMark(s[0]));
         }},
        {"Function UnicodeIsSurrogate( C : WideChar) : Boolean",
         category({QChar::Other_Surrogate})},
        {"Function UnicodeIsModifier( C : WideChar) : Boolean", category({QChar::Letter_Modifier})},
        {"Function UnicodeIsModifierSymbol( C : WideChar) : Boolean",
         category({QChar::Symbol_Modifier})},
        {"Function UnicodeIsSymbol( C : WideChar) : Boolean",
         category({QChar::Symbol_Math, QChar::Symbol_Currency, QChar::Symbol_Modifier,
                   QChar::Symbol_Other})},
    };
    for (const auto &[decl, fn] : methods)
        must(e.addMethod(cls, S(decl), fn), decl);
}

} // namespace

// Both classes are registered on the given engine, plug-in helpers first, then the wide-character
// ones.
void registerUtilities(ScriptEngine &e)
{
    registerPluginUtility(e);
    registerWideUtility(e);
}

} // namespace Mq::Formats::Plugins
