// SPDX-License-Identifier: GPL-3.0-or-later
// TXMLUtility's declarations, in the order plug-in scripts were written against, each bound to the
// object model of xmlutility.cpp; and the factory's XMLUtility, a new one at every read.
#include "objectmodel.h"
#include "registration.h"
#include "streams.h"
#include "xmlutility.h"

#include <core/logging.h>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

using namespace Registration;

XmlUtilityObject &xml(CallContext &c)
{
    return self<XmlUtilityObject>(c);
}

// Gives argument 0 as the in-memory stream object. A nil argument, or one objectAs does not give
// as a MemoryStreamObject, is a run-time error before the utility is touched, so LoadStream and
// SaveToStream never work on a null stream.
MemoryStreamObject &stream(CallContext &c)
{
    auto *s = c.objectAs<MemoryStreamObject>(0);
    if (!s)
        throw ScriptException(QStringLiteral("oStream is nil"));
    return *s;
}

// Wraps a host object in a QVariant so it can go into a callback's argument list;
// ParseWithCallbacks passes the parser this way as oOwner.
QVariant objectArg(const std::shared_ptr<HostObject> &o)
{
    return QVariant::fromValue(o);
}

// The script procedure a parse event goes to; a run-time error in it ends the parse and is
// raised again in the script that called ParseDataSource.
bool ParseWithCallbacks(CallContext &c, XmlUtilityObject &o, const QString &fileName)
{
    // Copies: a callback may set the properties again while the parse runs.
    const Callable charData = o.charData, attribute = o.attribute, start = o.startElement,
                   end = o.endElement;
    // Shared, because the same object is both the oOwner argument of every event and the parser
    // ParseDataSource is handed. GetCurrentElement, called from a callback with oOwner, therefore
    // reads the openElements of the parse in progress.
    auto parser = std::make_shared<XmlParserObject>();
    // Made once, so every event of one parse passes the same oOwner.
    const QVariant owner = objectArg(parser);
    // Holds the error text of the last callback that ran. A failed call makes the sink return
    // false, which stops the parse, so the last value written is the failing callback's message.
    QString failure;
    // An unassigned callback property counts as success, so events that have no handler keep the
    // parse going.
    auto call = [&](const Callable &fn, const QVariantList &args) {
        if (fn.isNull())
            return true;
        const auto ran = fn.call(args);
        failure = ran.error();
        return ran.ok();
    };
    // checkInterrupt runs before each event, so a long parse answers a script interrupt between
    // callbacks. For <a x="1">hi</a> the events are Attribute(x, 1), StartElement(a),
    // CharData(hi), EndElement(a). bSpecified is always True.
    const XmlEventSink sink = [&](XmlEvent kind, const QString &name, const QString &value) {
        c.checkInterrupt();
        switch (kind) {
        case XmlEvent::CharData:
            return call(charData, {owner, value});
        case XmlEvent::Attribute:
            return call(attribute, {owner, name, value, true});
        case XmlEvent::StartElement:
            return call(start, {owner, name});
        case XmlEvent::EndElement:
            return call(end, {owner, name});
        }
        // Not reached for the four kinds; it gives the lambda a return value for any other
        // enumerator value.
        return true;
    };
    // False here has two causes: a callback that stopped the parse, or ParseDataSource's own
    // failure (an unreadable or malformed file). Only the first one sets failure.
    const bool ok = o.ParseDataSource(fileName, *parser, sink);
    // Raised only after ParseDataSource has returned, so the parse has ended before the script
    // sees the callback's error.
    if (!failure.isEmpty())
        throw ScriptException(failure);
    return ok;
}

} // namespace

// The callback types are declared before the class, so the four callback properties at the end can
// name them as their types.
void registerXmlUtility(ScriptEngine &e)
{
    const QString cls = S("TXMLUtility");
    // Name and declaration pairs. The start and end element procedures get the element's name in
    // sValue, as the sink passes it.
    const std::pair<const char *, const char *> callbackTypes[] = {
        {"TParserCharDataCallBack", "Procedure ( oOwner : TObject; sValue : WideString)"},
        {"TParserAttributeCallBack",
         "Procedure ( oOwner : TObject; sName, sValue : WideString; bSpecified : Boolean)"},
        {"TParserStartElementCallBack", "Procedure ( oOwner : TObject; sValue : WideString)"},
        {"TParserEndElementCallBack", "Procedure ( oOwner : TObject; sValue : WideString)"},
    };
    for (const auto &[name, decl] : callbackTypes)
        must(e.addType(S(name), S(decl)), name);
    must(e.addClassFor<XmlUtilityObject>(cls), "TXMLUtility");
    // Dropped by the engine: the document and the settings store are not part of the interface.
    e.addMethod(cls,
                S("Constructor Create( var MemManager : TMemManager; var RegistryManager : "
                  "TRegistryManager)"),
                {});
    // Each entry is a declaration and the function bound to it. Arguments are read by position, so
    // c.toBool(1) is bExportZeroSubtitle.
    const std::pair<const char *, HostFunction> methods[] = {
        {"Procedure ClearDocument", [](CallContext &c) { xml(c).ClearDocument(); }},
        {"Procedure CreateUSFDocument( sTitle : WideString; bExportZeroSubtitle : boolean; "
         "bAddSpacing : boolean)",
         [](CallContext &c) { xml(c).CreateUSFDocument(c.toString(0), c.toBool(1), c.toBool(2)); }},
        {"Function GetErrorMsg( wIdx : Integer) : WideString",
         [](CallContext &c) { c.setResult(xml(c).GetErrorMsg(c.toInt(0))); }},
        {"Procedure CreateTextFilter( )", [](CallContext &c) { xml(c).CreateTextFilter(); }},
        {"Procedure CreateXmlFilter( bOmitXMLDeclaration : boolean; bFormattedOutput : boolean)",
         [](CallContext &c) { xml(c).CreateXmlFilter(c.toBool(0), c.toBool(1)); }},
    };
    for (const auto &[decl, fn] : methods)
        must(e.addMethod(cls, S(decl), fn), decl);
    // Dropped by the engine: the library's text node class is not part of the interface.
    e.addMethod(cls, S("Procedure XpXSLProcessorText( oOwner : TObject; oNode : TXpText)"), {});
    const std::pair<const char *, HostFunction> more[] = {
        {"Procedure CreateDocumentType( sType : WideString; sName : WideString)",
         [](CallContext &c) { xml(c).CreateDocumentType(c.toString(0), c.toString(1)); }},
        {"Procedure SetFilterEncoding( sEncoding : WideString)",
         [](CallContext &c) { xml(c).SetFilterEncoding(c.toString(0)); }},
        {"Function LoadDataSource( const sSource : WideString) : Boolean",
         [](CallContext &c) { c.setResult(xml(c).LoadDataSource(c.toString(0))); }},
    };
    for (const auto &[decl, fn] : more)
        must(e.addMethod(cls, S(decl), fn), decl);
    const std::pair<const char *, HostFunction> rest[] = {
        // Streams are read from their position to the end and written at their position.
        {"Function LoadStream( oStream : TStream) : Boolean",
         [](CallContext &c) {
             MemoryStreamObject &s = stream(c);
             // Passes size minus position bytes; qMax keeps the count at zero when the position is
             // past the end. Example: a 100-byte stream at position 40 gives 60 bytes, loaded
             // under the name "stream".
             c.setResult(xml(c).LoadBytes(s.read(qMax<qint64>(0, s.data.size() - s.position)),
                                          QStringLiteral("stream")));
         }},
        {"Function SaveToFile( sFile : WideString) : Boolean",
         [](CallContext &c) { c.setResult(xml(c).SaveToFile(c.toString(0))); }},
        {"Function FilterSaveToFile( sFileName : WideString) : Boolean",
         [](CallContext &c) { c.setResult(xml(c).FilterSaveToFile(c.toString(0))); }},
        {"Function SaveToStream( oStream : TStream) : Boolean",
         [](CallContext &c) {
             MemoryStreamObject &s = stream(c);
             // An empty serialization counts as failure. Nothing is then written, so the stream
             // and its position are left as they were.
             const QByteArray bytes = xml(c).Serialize();
             if (!bytes.isEmpty())
                 s.write(bytes);
             c.setResult(!bytes.isEmpty());
         }},
    };
    for (const auto &[decl, fn] : rest)
        must(e.addMethod(cls, S(decl), fn), decl);
    const std::pair<const char *, HostFunction> last[] = {
        {"Function ValidateDocument : Boolean",
         [](CallContext &c) { c.setResult(xml(c).ValidateDocument()); }},
        {"Procedure SetStyleURL( const Value : WideString)",
         [](CallContext &c) { xml(c).SetStyleURL(c.toString(0)); }},
        {"Function GetStyleURL( ) : WideString",
         [](CallContext &c) { c.setResult(xml(c).StyleURL()); }},
        {"Function ApplyStyle( var sTextOut : WideString) : Boolean",
         [](CallContext &c) {
             // sTextOut is a var parameter. c.set(0, out) replaces the script's variable even when
             // ApplyStyle returns False.
             QString out;
             const bool ok = xml(c).ApplyStyle(out);
             c.set(0, out);
             c.setResult(ok);
         }},
        {"Procedure SetStyleVariable( const sName, sValue : WideString)",
         [](CallContext &c) { xml(c).SetStyleVariable(c.toString(0), c.toString(1)); }},
        {"Function GetStyleVariable( const sName : WideString) : WideString",
         [](CallContext &c) { c.setResult(xml(c).GetStyleVariable(c.toString(0))); }},
        {"Function GetCurrentElement( obj : TObject) : WideString",
         [](CallContext &c) {
             const auto *parser = c.objectAs<XmlParserObject>(0);
             // A nil argument, an object that is not a parser, or a parser with no open element
             // gives an empty string. Otherwise the result is the last entry of openElements.
             c.setResult(parser && !parser->openElements.isEmpty() ? parser->openElements.last()
                                                                   : QString());
         }},
        {"Function ParseDataSource( const sXmlFileName : WideString) : Boolean",
         [](CallContext &c) {
             // A callback may Free this object: it stays alive until its parse is over.
             const std::shared_ptr<HostObject> keep = c.self();
             // When a callback failed, ParseWithCallbacks throws before setResult runs, so the
             // script gets the run-time error and no result.
             c.setResult(ParseWithCallbacks(c, xml(c), c.toString(0)));
         }},
    };
    for (const auto &[decl, fn] : last)
        must(e.addMethod(cls, S(decl), fn), decl);
    // A pointer to member lets one getter and setter pair of lambdas serve all four callback
    // properties. Each pair captures its own field.
    const struct
    {
        const char *name, *type;
        Callable XmlUtilityObject::*field;
    } callbacks[] = {
        {"ParserCharDataCallBack", "TParserCharDataCallBack", &XmlUtilityObject::charData},
        {"ParserAttributeCallBack", "TParserAttributeCallBack", &XmlUtilityObject::attribute},
        {"ParserStartElementCallBack", "TParserStartElementCallBack",
         &XmlUtilityObject::startElement},
        {"ParserEndElementCallBack", "TParserEndElementCallBack", &XmlUtilityObject::endElement},
    };
    // The getter returns the stored Callable and the setter replaces it. A set made during a parse
    // does not reach that parse, which works on its own copies.
    for (const auto &cb : callbacks)
        must(e.addProperty(
                 cls, S(cb.name), S(cb.type), PropertyAccess::ReadWrite,
                 [f = cb.field](CallContext &c) { c.setResultCallable(xml(c).*f); },
                 [f = cb.field](CallContext &c) { xml(c).*f = c.callable(0); }),
             cb.name);
    // The property and the GetStyleURL/SetStyleURL methods go through the same accessors, so each
    // sees a value set by the other.
    must(e.addProperty(
             cls, S("StyleURL"), S("WideString"), PropertyAccess::ReadWrite,
             [](CallContext &c) { c.setResult(xml(c).StyleURL()); },
             [](CallContext &c) { xml(c).SetStyleURL(c.toString(0)); }),
         "StyleURL");
}

void registerFactoryXmlUtility(ScriptEngine &e)
{
    must(e.addProperty(S("TPluginFactory"), S("XMLUtility"), S("TXMLUtility"),
                       PropertyAccess::ReadOnly,
                       [](CallContext &c) {
                           // The getter must run on a TPluginFactory; any other receiver is a
                           // run-time error.
                           auto *factory = c.selfAs<PluginFactory>();
                           if (!factory)
                               throw ScriptException(QStringLiteral("Invalid object"));
                           // The new utility is given the factory's MemManager and RegistryManager
                           // pointers.
                           auto o = std::make_shared<XmlUtilityObject>(factory->MemManager(),
                                                                       factory->RegistryManager());
                           // The errors of CreateUSFDocument's load go to the program log.
                           o->showMessage = [](const QString &text) { Core::LogLine(text); };
                           // Each read makes a fresh utility, so a script has to keep one read in
                           // a variable for its settings, document and callbacks to persist
                           // between calls.
                           c.setResultObject(o, Ownership::Script);
                       },
                       {}),
         "XMLUtility");
}

} // namespace Mq::Formats::Plugins
