// SPDX-License-Identifier: GPL-3.0-or-later
// The object model's declarations, in the order plug-in scripts were written against, each bound
// to its implementation. A declaration naming a type the engine does not know (the document, the
// settings store, the raw record) is dropped by the engine, so those members stay unknown to
// scripts, as they always were.
#include "objectmodel.h"
#include "registration.h"
#include "streams.h"
#include "xmlutility.h"
#include "ziputility.h"

#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/taggedtext.h>
#include <platform/locale/localetable.h>

#include <QCoreApplication>
#include <QTimeZone>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;
using Core::MaxLines;
using Core::MetaData;
using Platform::Locale::LocaleInfo;

namespace {

using namespace Registration;

// Builds the object model that plug-in scripts use. RegisterObjectModel declares the window base
// classes, streams, enums and callback types, then each class in turn, ending with the factory.
// Every binding is a lambda over the wrapper object the call runs on. SubtitleObject carries an
// MQText, MetaDataObject a MetaData snapshot, SubtitleListObject the document, and
// ExportFileObject a registry entry whose setters throw once it is handed over. must turns a
// refused declaration into a fatal error; the few unchecked calls are declarations the engine may
// drop, which then stay unknown to scripts.
template <class T> T &arg(CallContext &c, int i, const char *what)
{
    // Fetches argument i as T. A nil argument becomes a script error naming what, for example
    // "SubTitle is nil", so callers always get a usable reference.
    T *object = c.objectAs<T>(i);
    if (!object)
        throw ScriptException(QStringLiteral("%1 is nil").arg(QLatin1String(what)));
    return *object;
}

// TDateTime: days since 1899-12-30, the fraction the time of day (local time).
double toDateTime(const QDateTime &t)
{
    // An invalid time maps to 0, which fromDateTime reads back as 1899-12-30 00:00.
    if (!t.isValid())
        return 0;
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Rebuilding the local wall-clock time as UTC makes the difference count clock time with no
    // time-zone or daylight shift. For example, 1900-01-01 12:00 local is 2 whole days plus half a
    // day, giving 2.5.
    const QDateTime asUtc(t.date(), t.time(), Qt::UTC);
    return double(base.msecsTo(asUtc)) / 86400000.0;
}

QDateTime fromDateTime(double days)
{
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Rounds to the nearest millisecond, away from zero, because the qint64 cast truncates. So 2.5
    // gives 216000000 ms, which is 1900-01-01 12:00, and -0.25 gives -21600000 ms, which is
    // 1899-12-29 18:00.
    const QDateTime utc = base.addMSecs(qint64(days * 86400000.0 + (days < 0 ? -0.5 : 0.5)));
    // Returns the date and time as local time, which undoes the UTC reinterpretation in
    // toDateTime.
    return QDateTime(utc.date(), utc.time());
}

void checkRow(const char *op, qint64 i)
{
    // Rows run from 0 to MaxLines - 1. op names the accessor in the message, so row -1 read
    // through Line reports "TSubtitle.GetLine -1 is not within the valid range of 0..", followed
    // by the last row.
    if (i < 0 || i >= MaxLines)
        throw ScriptException(QStringLiteral("TSubtitle.%1 %2 is not within the valid range of "
                                             "%3..%4")
                                  .arg(QLatin1String(op))
                                  .arg(i)
                                  .arg(0)
                                  .arg(MaxLines - 1));
}

void registerBaseClasses(ScriptEngine &e)
{
    // The window classes scripts name in declarations; their objects are guarded pointers.
    for (const auto &[name, parent] : {std::pair{"TPersistent", "TObject"},
                                       {"TComponent", "TPersistent"},
                                       {"TControl", "TComponent"},
                                       {"TWinControl", "TControl"},
                                       {"TForm", "TWinControl"},
                                       {"TApplication", "TComponent"}})
        must(e.addClassFor<ControlObject>(S(name), S(parent)), name);
    must(e.addProperty(S("TComponent"), S("Name"), S("WideString"), PropertyAccess::ReadOnly,
                       [](CallContext &c) {
                           // The guarded pointer is null once the widget is gone, and Name then
                           // reads as an empty string.
                           const QObject *o = self<ControlObject>(c).object;
                           c.setResult(o ? o->objectName() : QString());
                       },
                       {}),
         "TComponent.Name");
}

void registerExportFile(ScriptEngine &e)
{
    const QString cls = S("TExportFile");
    must(e.addClassFor<ExportFileObject>(cls), "TExportFile");
    // Reads go through entryOf and work on any entry. Every setter goes through writable, which
    // throws, naming the entry, once handedOver is set.
    auto entryOf = [](CallContext &c) -> Registry::TExportFile & {
        return self<ExportFileObject>(c).entry;
    };
    auto writable = [](CallContext &c) -> Registry::TExportFile & {
        ExportFileObject &o = self<ExportFileObject>(c);
        if (o.handedOver)
            throw ScriptException(
                QStringLiteral(
                    "The entry \"%1\" belongs to the format registry and cannot be changed")
                    .arg(o.entry.Name));
        return o.entry;
    };
    // Declares one property over the entry's ByteCode. It is called twice, so m_sPluginByteCode
    // and ByteCode read and write the same field. The setter stores the argument's bytes from
    // toBytes.
    auto byteCode = [&](const QString &name) {
        must(e.addProperty(
                 cls, name, S("string"), PropertyAccess::ReadWrite,
                 [entryOf](CallContext &c) { c.setResult(entryOf(c).ByteCode); },
                 [writable](CallContext &c) { writable(c).ByteCode = c.toBytes(0); }),
             "ByteCode");
    };
    // Declared first, while the ByteCode alias comes last, to keep the declaration order scripts
    // were written against.
    byteCode(S("m_sPluginByteCode"));
    must(e.addMethod(cls,
                     S("Constructor Create( PluginType : TPluginType; sName, sCaption, sFileType "
                       ": WideString)"),
                     [](CallContext &c) {
                         // Same construction as the factory's CreatePluginTool; the script owns
                         // the new entry.
                         auto o = std::make_shared<ExportFileObject>();
                         o->entry = *Registry::TExportFile::Create(
                             Registry::TPluginType(c.toInt(0)), c.toString(1), c.toString(2),
                             c.toString(3));
                         c.setResultObject(o, Ownership::Script);
                     }),
         "TExportFile.Create");
    must(e.addMethod(cls, S("Function GetTabSheetControl( ) : TWinControl"),
                     [entryOf](CallContext &c) {
                         // Only an entry that has a page returns one, wrapped host-owned;
                         // otherwise no result is set.
                         QObject *page = entryOf(c).TabSheet;
                         if (page)
                             c.setResultObject(std::make_shared<ControlObject>(page),
                                               Ownership::Host);
                     }),
         "GetTabSheetControl");
    const struct
    {
        const char *name;
        QString Registry::TExportFile::*field;
    } texts[] = {{"Name", &Registry::TExportFile::Name},
                 {"FileName", &Registry::TExportFile::FileName},
                 {"FileType", &Registry::TExportFile::FileType},
                 {"Caption", &Registry::TExportFile::Caption}};
    // The four text fields share one getter and setter pattern through member pointers, and the
    // setters are guarded by writable.
    for (const auto &t : texts)
        must(e.addProperty(
                 cls, S(t.name), S("WideString"), PropertyAccess::ReadWrite,
                 [entryOf, f = t.field](CallContext &c) { c.setResult(entryOf(c).*f); },
                 [writable, f = t.field](CallContext &c) { writable(c).*f = c.toString(0); }),
             t.name);
    // Dropped by the engine: the page class is not part of the interface.
    e.addProperty(cls, S("TabSheet"), S("TTabSheet"), PropertyAccess::ReadWrite, {}, {});
    must(e.addProperty(
             cls, S("Parent"), S("TWinControl"), PropertyAccess::ReadWrite,
             [entryOf](CallContext &c) {
                 if (QObject *p = entryOf(c).Parent)
                     c.setResultObject(std::make_shared<ControlObject>(p), Ownership::Host);
             },
             [writable](CallContext &c) {
                 // A nil argument clears Parent. A control whose widget is already gone also
                 // stores null, through data().
                 const auto *control = c.objectAs<ControlObject>(0);
                 writable(c).Parent = control ? control->object.data() : nullptr;
             }),
         "Parent");
    must(e.addProperty(
             cls, S("PluginType"), S("TPluginType"), PropertyAccess::ReadWrite,
             [entryOf](CallContext &c) { c.setResult(int(entryOf(c).PluginType)); },
             [writable](CallContext &c) {
                 writable(c).PluginType = Registry::TPluginType(c.toInt(0));
             }),
         "PluginType");
    // One loop declares OnSaveFile and OnLoadFile; save picks which callable slot of the wrapper
    // is used.
    for (const bool save : {true, false})
        must(e.addProperty(
                 cls, save ? S("OnSaveFile") : S("OnLoadFile"), S("TDoSaveFileCallBackProc"),
                 PropertyAccess::ReadWrite,
                 [save](CallContext &c) {
                     ExportFileObject &o = self<ExportFileObject>(c);
                     c.setResultCallable(save ? o.onSaveFile : o.onLoadFile);
                 },
                 [save, writable](CallContext &c) {
                     // Called only for its handedOver check. The callable is stored on the
                     // wrapper, not in the registry entry.
                     writable(c);
                     ExportFileObject &o = self<ExportFileObject>(c);
                     (save ? o.onSaveFile : o.onLoadFile) = c.callable(0);
                 }),
             "OnSaveFile");
    // Both are stored as plain strings in the entry and guarded by writable like the other text
    // fields.
    for (const auto &[name, field] :
         {std::pair{"ProcessFileFunction", &Registry::TExportFile::ProcessFileFunction},
          {"OnShowFunction", &Registry::TExportFile::OnShowFunction}})
        must(e.addProperty(
                 cls, S(name), S("WideString"), PropertyAccess::ReadWrite,
                 [entryOf, f = field](CallContext &c) { c.setResult(entryOf(c).*f); },
                 [writable, f = field](CallContext &c) { writable(c).*f = c.toString(0); }),
             name);
    byteCode(S("ByteCode"));
}

void registerSubtitle(ScriptEngine &e)
{
    const QString cls = S("TSubtitle");
    // Unlike TExportFile, this class is registered with a creator function that returns a fresh
    // SubtitleObject.
    must(e.addClassFor<SubtitleObject>(cls, S("TObject"),
                                       [] { return std::make_shared<SubtitleObject>(); }),
         "TSubtitle");
    // Every member below edits the MQText held by the wrapper the call runs on.
    auto text = [](CallContext &c) -> Core::MQText & { return self<SubtitleObject>(c).text; };
    must(e.addMethod(cls, S("Procedure Clear( )"),
                     [text](CallContext &c) { text(c) = Core::InitMQText(); }),
         "Clear");
    must(e.addMethod(cls,
                     S("Procedure InsertLineAtBottom( sLine : WideString; Align : "
                       "SubtitleAlignment)"),
                     [text](CallContext &c) {
                         Core::MQText &t = text(c);
                         // Moves every line and alignment up one row, which drops row 0, then
                         // writes the new line into the last row. The subtitle keeps exactly
                         // MaxLines rows, and the cues are untouched.
                         for (int i = 0; i + 1 < MaxLines; ++i) {
                             t.Lines[size_t(i)] = t.Lines[size_t(i) + 1];
                             t.Alignment[size_t(i)] = t.Alignment[size_t(i) + 1];
                         }
                         t.Lines[MaxLines - 1] = c.toString(0);
                         t.Alignment[MaxLines - 1] = uint8_t(c.toInt(1));
                     }),
         "InsertLineAtBottom");
    must(e.addMethod(cls, S("Procedure AddTag( oStart, oEnd : TPoint; sTagName : WideString)"),
                     [text](CallContext &c) {
                         // A TPoint arrives as a variant list of x then y. A missing element reads
                         // as 0 through value(), so an empty point becomes (0, 0).
                         const QVariantList a = c.toVariant(0).toList(),
                                            b = c.toVariant(1).toList();
                         const QPoint start(a.value(0).toInt(), a.value(1).toInt());
                         const QPoint stop(b.value(0).toInt(), b.value(1).toInt());
                         // AddTagToLines reports false when the text has no room for another tag,
                         // and that becomes a script error.
                         if (!Core::TMemManager::AddTagToLines(text(c), start, stop, c.toString(2)))
                             throw ScriptException(
                                 QStringLiteral("TSubtitle.AddTag: no room for another tag"));
                     }),
         "AddTag");
    must(e.addMethod(cls, S("Function GetLineRaw( t : integer) : WideString"),
                     [text](CallContext &c) {
                         // The raw line keeps the tag markers that the Line getter strips.
                         checkRow("GetLineRaw", c.toInt(0));
                         c.setResult(text(c).Lines[size_t(c.toInt(0))]);
                     }),
         "GetLineRaw");
    must(e.addProperty(
             cls, S("Line"), S("WideString integer"), PropertyAccess::ReadWrite,
             [text](CallContext &c) {
                 checkRow("GetLine", c.toInt(0));
                 // Reading strips the tag markers, but the setter stores text as given, so writing
                 // back a line that was read through Line drops its tags.
                 c.setResult(Core::StripTagMarkers(text(c).Lines[size_t(c.toInt(0))]));
             },
             [text](CallContext &c) {
                 checkRow("SetLine", c.toInt(0));
                 text(c).Lines[size_t(c.toInt(0))] = c.toString(1);
             }),
         "Line");
    must(e.addProperty(
             cls, S("Alignment"), S("SubtitleAlignment integer"), PropertyAccess::ReadWrite,
             [text](CallContext &c) {
                 checkRow("GetAlignment", c.toInt(0));
                 c.setResult(int(text(c).Alignment[size_t(c.toInt(0))]));
             },
             [text](CallContext &c) {
                 checkRow("SetAlignment", c.toInt(0));
                 text(c).Alignment[size_t(c.toInt(0))] = uint8_t(c.toInt(1));
             }),
         "Alignment");
    // LineCount is always the fixed row count, whether or not the rows hold text.
    must(e.addProperty(cls, S("LineCount"), S("integer"), PropertyAccess::ReadOnly,
                       [](CallContext &c) { c.setResult(MaxLines); }, {}),
         "LineCount");
    // InTime and OutTime expose the cues as integers; writes are narrowed to int32_t.
    for (const auto &[name, field] :
         {std::pair{"InTime", &Core::MQText::InCue}, std::pair{"OutTime", &Core::MQText::OutCue}})
        must(e.addProperty(
                 cls, S(name), S("integer"), PropertyAccess::ReadWrite,
                 [text, f = field](CallContext &c) { c.setResult(int(text(c).*f)); },
                 [text, f = field](CallContext &c) { text(c).*f = int32_t(c.toInt(0)); }),
             name);
    must(e.addProperty(
             cls, S("Notes"), S("WideString"), PropertyAccess::ReadWrite,
             [text](CallContext &c) { c.setResult(text(c).Notes); },
             [text](CallContext &c) { text(c).Notes = c.toString(0); }),
         "Notes");
    // Unchecked: MQText is not declared as a script type, so the engine drops this property.
    e.addProperty(cls, S("Text"), S("MQText"), PropertyAccess::ReadWrite, {}, {});
    must(e.addProperty(
             cls, S("TextType"), S("MQTextType"), PropertyAccess::ReadWrite,
             [text](CallContext &c) { c.setResult(int(text(c).TextType)); },
             [text](CallContext &c) {
                 const qint64 v = c.toInt(0);
                 // Only 0 (Normal) and 1 (Teletext) are stored. Any other value is ignored
                 // silently and leaves TextType as it was.
                 if (v == 0 || v == 1)
                     text(c).TextType = Core::MQTextType(v);
             }),
         "TextType");
}

void registerMetaData(ScriptEngine &e)
{
    const QString cls = S("TMetaData");
    must(e.addClassFor<MetaDataObject>(cls, S("TObject"),
                                       [] { return std::make_shared<MetaDataObject>(); }),
         "TMetaData");
    auto meta = [](CallContext &c) -> MetaData & { return self<MetaDataObject>(c).data; };
    // text and number each declare one read-write property over a MetaData member pointer. The
    // calls below follow the interface's order, with oDate between iSubtitleCount and sComment.
    auto text = [&](const char *name, QString MetaData::*f) {
        must(e.addProperty(
                 cls, S(name), S("WideString"), PropertyAccess::ReadWrite,
                 [meta, f](CallContext &c) { c.setResult(meta(c).*f); },
                 [meta, f](CallContext &c) { meta(c).*f = c.toString(0); }),
             name);
    };
    auto number = [&](const char *name, int32_t MetaData::*f) {
        must(e.addProperty(
                 cls, S(name), S("integer"), PropertyAccess::ReadWrite,
                 [meta, f](CallContext &c) { c.setResult(int(meta(c).*f)); },
                 [meta, f](CallContext &c) { meta(c).*f = int32_t(c.toInt(0)); }),
             name);
    };
    text("sTitle", &MetaData::Title);
    text("sOriginalTitle", &MetaData::OriginalTitle);
    text("sEpisode", &MetaData::Episode);
    text("sOriginalEpisode", &MetaData::OriginalEpisode);
    text("sEditorName", &MetaData::EditorName);
    text("sEditorContactDetails", &MetaData::EditorContactDetails);
    text("sTranslatorName", &MetaData::TranslatorName);
    text("sTranslatorContactDetails", &MetaData::TranslatorContactDetails);
    text("sPublisherName", &MetaData::PublisherName);
    text("sLanguage", &MetaData::Language);
    text("sLanguageCode", &MetaData::LanguageCode);
    number("iSubtitleCount", &MetaData::SubtitleCount);
    must(e.addProperty(
             cls, S("oDate"), S("TDateTime"), PropertyAccess::ReadWrite,
             [meta](CallContext &c) { c.setResult(toDateTime(meta(c).Date)); },
             [meta](CallContext &c) { meta(c).Date = fromDateTime(c.toReal(0)); }),
         "oDate");
    text("sComment", &MetaData::Comment);
    number("iStartTimeCode", &MetaData::StartTimeCode);
    number("iRevisionNumber", &MetaData::RevisionNumber);
    text("sReferenceCode", &MetaData::ReferenceCode);
}

// The 17 values scripts see; the file name, video path and profile stay the document's.
void copyScriptFields(const MetaData &from, MetaData &to)
{
    for (QString MetaData::*f :
         {&MetaData::Title, &MetaData::OriginalTitle, &MetaData::Episode,
          &MetaData::OriginalEpisode, &MetaData::EditorName, &MetaData::EditorContactDetails,
          &MetaData::TranslatorName, &MetaData::TranslatorContactDetails, &MetaData::PublisherName,
          &MetaData::Language, &MetaData::LanguageCode, &MetaData::Comment,
          &MetaData::ReferenceCode})
        to.*f = from.*f;
    to.SubtitleCount = from.SubtitleCount;
    to.Date = from.Date;
    to.StartTimeCode = from.StartTimeCode;
    to.RevisionNumber = from.RevisionNumber;
}

void registerSubtitleList(ScriptEngine &e)
{
    const QString cls = S("TSubtitleList");
    must(e.addClassFor<SubtitleListObject>(cls), "TSubtitleList");
    // Every list member works on the document behind the wrapper.
    auto doc = [](CallContext &c) -> Core::TMemManager & {
        return self<SubtitleListObject>(c).document();
    };
    // Left unbound and unchecked: the declaration names TMemManager, so the engine drops it and
    // scripts cannot construct a list themselves.
    e.addMethod(cls, S("Constructor Create( var MemManager : TMemManager)"), {});
    must(e.addMethod(
             cls, S("Procedure Add( SubTitle : TSubtitle)"),
             [doc](CallContext &c) { doc(c).Add(arg<SubtitleObject>(c, 0, "SubTitle").text); }),
         "Add");
    must(e.addMethod(cls, S("Procedure Clear( )"), [doc](CallContext &c) { doc(c).Clear(); }),
         "Clear");
    must(e.addMethod(cls, S("Procedure SetMetaData( src : TMetaData)"),
                     [doc](CallContext &c) {
                         // Writes into the reference GetMetaData returns, so the document's own
                         // metadata changes rather than a copy.
                         copyScriptFields(arg<MetaDataObject>(c, 0, "src").data,
                                          doc(c).GetMetaData());
                     }),
         "SetMetaData");
    must(e.addMethod(cls, S("Function GetMetaData( ) : TMetaData"),
                     [doc](CallContext &c) {
                         auto m = std::make_shared<MetaDataObject>();
                         // Returns a script-owned snapshot; editing it leaves the document alone
                         // until it is passed back through SetMetaData.
                         copyScriptFields(doc(c).GetMetaData(), m->data);
                         c.setResultObject(m, Ownership::Script);
                     }),
         "GetMetaData");
    must(e.addMethod(cls,
                     S("Function GetStatistics( var iStartTime : integer; var iStopTime : "
                       "integer; bExportZeroSubtitle : boolean) : boolean"),
                     [doc](CallContext &c) {
                         // Both var arguments start at 0 and are written back whatever
                         // GetStatistics returns.
                         int32_t start = 0, stop = 0;
                         const bool ok = doc(c).GetStatistics(start, stop, c.toBool(2));
                         c.set(0, start);
                         c.set(1, stop);
                         c.setResult(ok);
                     }),
         "GetStatistics");
    must(e.addProperty(cls, S("Count"), S("integer"), PropertyAccess::ReadOnly,
                       [doc](CallContext &c) { c.setResult(doc(c).Count()); }, {}),
         "Count");
    // Whether subtitle 0 is still a new document's zero subtitle, so that a script leaves it out
    // by the same rule as the program; a file's first subtitle is subtitle 0.
    must(e.addProperty(cls, S("HasZeroSubtitle"), S("boolean"), PropertyAccess::ReadOnly,
                       [doc](CallContext &c) { c.setResult(doc(c).HasZeroSubtitle()); }, {}),
         "HasZeroSubtitle");
    must(e.addProperty(cls, S("Items"), S("TSubtitle integer"), PropertyAccess::ReadOnly,
                       [doc](CallContext &c) {
                           SubtitleListObject &list = self<SubtitleListObject>(c);
                           try {
                               // The list keeps one item object and refills it on each read, so an
                               // item fetched earlier shows the text of the most recent index
                               // read.
                               list.item()->text = doc(c).GetWithoutTags(int(c.toInt(0)), false);
                           } catch (const Core::ERangeError &error) {
                               // An out-of-range index comes back as a script error carrying the
                               // range error's own message.
                               throw ScriptException(QString::fromUtf8(error.what()));
                           }
                           // The list's one object: scripts may not free it.
                           c.setResultObject(list.item(), Ownership::Host);
                       },
                       {}),
         "Items");
}

void registerLocales(ScriptEngine &e)
{
    const QString info = S("TLocaleInfo");
    must(e.addClassFor<LocaleInfoObject>(info), "TLocaleInfo");
    auto loc = [](CallContext &c) -> const LocaleInfo & { return *self<LocaleInfoObject>(c).info; };
    // Each row gives a property name, its script type and how the value is computed from the table
    // entry. All of these properties are read-only.
    const struct
    {
        const char *name;
        const char *type;
        std::function<QVariant(const LocaleInfo &)> value;
    } props[] = {
        {"AbbreviatedCountryName", "string",
         [](const LocaleInfo &l) { return QString::fromLatin1(l.abbreviatedCountry); }},
        {"ISOAbbreviatedCountryName", "string", [](const LocaleInfo &l) { return l.iso3166(); }},
        {"CodePageANSI", "integer", [](const LocaleInfo &l) { return l.ansiCodePage; }},
        {"CountryCode", "integer", [](const LocaleInfo &l) { return l.countryCode; }},
        {"EnglishCountryName", "string",
         [](const LocaleInfo &l) { return QString::fromLatin1(l.englishCountry); }},
        {"ISOAbbreviatedLanguageName", "string", [](const LocaleInfo &l) { return l.iso639(); }},
        {"EnglishLanguageName", "string",
         [](const LocaleInfo &l) { return QString::fromLatin1(l.englishLanguage); }},
        {"LocalizedLanguageName", "string", [](const LocaleInfo &l) { return l.displayName(); }},
        {"AbbreviatedLangName", "string", [](const LocaleInfo &l) { return l.abbreviation(); }},
    };
    for (const auto &p : props)
        must(e.addProperty(info, S(p.name), S(p.type), PropertyAccess::ReadOnly,
                           [loc, v = p.value](CallContext &c) { c.setResult(v(loc(c))); }, {}),
             p.name);
    // Its result is not checked; if the engine drops the declaration, the property stays unknown
    // to scripts.
    e.addProperty(info, S("LocaleInfo"), S("TJclLocaleInfo"), PropertyAccess::ReadWrite, {}, {});

    const QString list = S("TLocaleList");
    must(e.addClassFor<LocaleListObject>(list), "TLocaleList");
    // A null entry sets no result. Otherwise each call hands the script a new wrapper that it
    // owns.
    auto newInfo = [](CallContext &c, const LocaleInfo *l) {
        if (l)
            c.setResultObject(std::make_shared<LocaleInfoObject>(*l), Ownership::Script);
    };
    must(e.addMethod(list, S("Constructor Create( AKind : TLocalesKind)"),
                     [](CallContext &c) {
                         // Installed and supported are the same list here: every locale the
                         // table knows, in the order of their numbers.
                         auto o = std::make_shared<LocaleListObject>();
                         // AKind is never read. The list holds pointers into the table that
                         // locales() returns.
                         for (const LocaleInfo &l : Platform::Locale::locales())
                             o->locales.append(&l);
                         c.setResultObject(o, Ownership::Script);
                     }),
         "TLocaleList.Create");
    // Each call returns a new wrapper for the system locale.
    must(e.addMethod(list, S("Function GetDefault( ) : TLocaleInfo"),
                     [newInfo](CallContext &c) { newInfo(c, &Platform::Locale::systemLocale()); }),
         "GetDefault");
    must(e.addMethod(list,
                     S("Function GetLocaleFromLanguageCode( sCode : WideString) : "
                       "TLocaleInfo"),
                     [newInfo](CallContext &c) {
                         const QString code = c.toString(0);
                         // A linear scan in which the first locale whose abbreviation equals the
                         // code exactly (case included) wins. With no match, no result is set.
                         for (const LocaleInfo *l : self<LocaleListObject>(c).locales)
                             if (l->abbreviation() == code)
                                 return newInfo(c, l);
                     }),
         "GetLocaleFromLanguageCode");
    must(e.addProperty(
             list, S("Count"), S("integer"), PropertyAccess::ReadOnly,
             [](CallContext &c) { c.setResult(int(self<LocaleListObject>(c).locales.size())); },
             {}),
         "Count");
    must(e.addProperty(list, S("Items"), S("TLocaleInfo integer"), PropertyAccess::ReadOnly,
                       [newInfo](CallContext &c) {
                           const auto &all = self<LocaleListObject>(c).locales;
                           const qint64 i = c.toInt(0);
                           // Indices run from 0 to Count - 1. Index -1, for example, raises "List
                           // index out of bounds (-1)".
                           if (i < 0 || i >= all.size())
                               throw ScriptException(
                                   QStringLiteral("List index out of bounds (%1)").arg(i));
                           newInfo(c, all[i]);
                       },
                       {}),
         "Items");
    // Makes Items the list's default property, so scripts can index the list without naming it.
    must(e.setDefaultProperty(list, S("Items")), "Items default");
}

void registerConfigManager(ScriptEngine &e)
{
    const QString cls = S("TConfigManager");
    must(e.addClassFor<ConfigManagerObject>(cls), "TConfigManager");
    e.addMethod(cls, S("Constructor Create( var RegistryManager : TRegistryManager)"), {});
    // Every method acts on the settings store behind the wrapper.
    auto st = [](CallContext &c) -> Core::TRegistryManager & {
        return self<ConfigManagerObject>(c).store();
    };
    const std::pair<const char *, HostFunction> methods[] = {
        {"Procedure CreateRegKey( ValueName, Value : WideString)",
         [st](CallContext &c) { st(c).CreateRegKey(c.toString(0), c.toString(1)); }},
        {"Function DeleteRegKey( sKey : WideString) : boolean",
         [st](CallContext &c) { c.setResult(st(c).DeleteRegKey(c.toString(0))); }},
        {"Function KeyExists( sKey : WideString) : boolean",
         [st](CallContext &c) { c.setResult(st(c).KeyExists(c.toString(0))); }},
        // Service keys are the user's: a plug-in neither reads nor replaces them.
        {"Function Read( sKey : WideString) : WideString",
         [st](CallContext &c) {
             // For a secret name, Read returns an empty string without touching the store, so an
             // empty result can also mean the key was withheld.
             c.setResult(Core::IsSecretSettingName(c.toString(0)) ? QString()
                                                                  : st(c).Read(c.toString(0)));
         }},
        {"Function ReadBoolean( sKey : WideString) : boolean",
         [st](CallContext &c) { c.setResult(st(c).ReadBoolean(c.toString(0))); }},
        {"Function ReadInt( sKey : WideString) : integer",
         [st](CallContext &c) { c.setResult(int(st(c).ReadInt(c.toString(0)))); }},
        {"Function Update( sKey, value : WideString) : WideString",
         [st](CallContext &c) {
             // For a secret name, Update neither reads nor writes the store and returns an empty
             // string.
             c.setResult(Core::IsSecretSettingName(c.toString(0))
                             ? QString()
                             : st(c).Update(c.toString(0), c.toString(1)));
         }},
        {"Function UpdateInteger( sKey : WideString; value : integer) : integer",
         [st](CallContext &c) {
             c.setResult(int(st(c).UpdateInteger(c.toString(0), int32_t(c.toInt(1)))));
         }},
        {"Function Updateboolean( sKey : WideString; value : boolean) : boolean",
         [st](CallContext &c) { c.setResult(st(c).Updateboolean(c.toString(0), c.toBool(1))); }},
        {"Procedure Write( sKey, value : WideString)",
         [st](CallContext &c) {
             // Write silently drops the value for a secret name.
             if (!Core::IsSecretSettingName(c.toString(0)))
                 st(c).Write(c.toString(0), c.toString(1));
         }},
        {"Procedure WriteInteger( sKey : WideString; value : integer)",
         [st](CallContext &c) { st(c).WriteInteger(c.toString(0), int32_t(c.toInt(1))); }},
        {"Procedure Writeboolean( sKey : WideString; value : boolean)",
         [st](CallContext &c) { st(c).Writeboolean(c.toString(0), c.toBool(1)); }},
    };
    // Methods are declared in table order, and each refusal is reported by its full declaration.
    for (const auto &[decl, fn] : methods)
        must(e.addMethod(cls, S(decl), fn), decl);
}

} // namespace

void registerWideStringList(ScriptEngine &e);
void registerUtilities(ScriptEngine &e);
void registerFactory(ScriptEngine &e, const std::shared_ptr<PluginFactory> &factory,
                     const ScantitlingLookups &scantitling);

// Declares the interface in dependency order. The callback and enum types come before
// registerExportFile, TPluginTool and TImportFile are aliases declared after TExportFile, and
// registerFactory runs near the end because it names export files, subtitle lists, locales and
// controls.
void RegisterObjectModel(ScriptEngine &e, const std::shared_ptr<PluginFactory> &factory,
                         const ScantitlingLookups &scantitling)
{
    registerBaseClasses(e);
    RegisterStreamClasses(e);
    must(e.addConstant(S("WC_NO_BEST_FIT_CHARS"), S("LongWord"), 1024), "WC_NO_BEST_FIT_CHARS");
    const std::pair<const char *, const char *> types[] = {
        {"TDoSaveFileCallBackProc", "Function ( sFileName : WideString) : boolean"},
        {"TPluginType", "( ptTool, ptExportFile, ptImportFile )"},
        {"TCharArray", "array of char"},
        {"TByteArray", "array of byte"},
        {"TLocalesKind", "( lkInstalled, lkSupported )"},
    };
    for (const auto &[name, decl] : types)
        must(e.addType(S(name), S(decl)), name);
    registerExportFile(e);
    // Both aliases share TExportFile's members, so tool, export and import entries are all
    // ExportFileObject wrappers.
    must(e.addType(S("TPluginTool"), S("TExportFile")), "TPluginTool");
    must(e.addType(S("TImportFile"), S("TExportFile")), "TImportFile");
    must(e.addType(S("TDoAddExportCallBackProc"), S("Procedure ( pExportFile : TExportFile)")),
         "TDoAddExportCallBackProc");
    must(e.addType(S("SubtitleAlignment"),
                   S("( subDummy, subLeft, subCenter, subRight, subCenteredLeft )")),
         "SubtitleAlignment");
    must(e.addType(S("MQTextType"), S("( Normal, Teletext )")), "MQTextType");
    registerSubtitle(e);
    registerMetaData(e);
    registerSubtitleList(e);
    registerWideStringList(e);
    registerUtilities(e);
    registerLocales(e);
    registerConfigManager(e);
    registerXmlUtility(e);
    registerZipPlugin(e);
    RegisterRicheditPlugin(e);
    registerFactory(e, factory, scantitling);
    registerFactoryXmlUtility(e);
    RegisterMemoryStreamEx(e);
}

namespace Registration {

void must(bool ok, const char *what)
{
    // Any refused declaration checked through must ends the process via qFatal, with what naming
    // the declaration.
    if (!ok)
        qFatal("plug-in interface: declaration refused: %s", what);
}

} // namespace Registration

} // namespace Mq::Formats::Plugins
