// SPDX-License-Identifier: GPL-3.0-or-later
// Reading outside XML with libxml2, safely. The parser never substitutes entities in the tree and
// never loads a document type or an entity from outside; right after the internal subset, before
// any content, every declared entity is checked: an external one is refused, as is one whose
// replacement text would grow beyond the limit the USF reader allows one entity. References in the
// content count against a budget for the whole document.
#include "xmltext.h"
#include "xmlutility.h"

#include <formats/usf/safexml.h>

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <QHash>
#include <QSet>

#include <mutex>

namespace Mq::Formats::Plugins {

using Platform::Script::ScriptException;

void XmlDocDeleter::operator()(xmlDoc *doc) const
{
    xmlFreeDoc(doc);
}

namespace {

// Whatever asks libxml2 for an outside resource gets nothing: documents come from memory only.
xmlParserInputPtr refuseLoad(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

struct ParseState
{
    QStringList *errors = nullptr;
    void *outer = nullptr; // the document's parser; entity bodies are parsed by inner ones
    QString refusal;       // set when the document is unsafe
    qint64 expanded = 0;   // characters of the references met so far
    XmlParserObject *parser = nullptr;
    const XmlEventSink *sink = nullptr;
    bool stoppedBySink = false;
    QHash<const xmlEntity *, qint64> sizes;
};

ParseState &stateOf(void *ctx)
{
    return *static_cast<ParseState *>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void refuse(xmlParserCtxtPtr ctxt, const QString &why)
{
    ParseState &s = stateOf(ctxt);
    if (s.refusal.isEmpty())
        s.refusal = why;
    xmlStopParser(ctxt);
}

void collectError(void *ctx, xmlErrorPtr error)
{
    if (!error || error->level < XML_ERR_ERROR)
        return;
    ParseState &s = stateOf(ctx);
    if (!s.errors || !s.refusal.isEmpty() || s.stoppedBySink)
        return;
    QString text = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0)
        text = QStringLiteral("Line %1: %2").arg(error->line).arg(text);
    s.errors->append(text);
}

// Characters an entity's replacement text expands to; -1 once the document was refused.
qint64 expandedSize(xmlParserCtxtPtr ctxt, xmlEntityPtr entity, QSet<const xmlEntity *> &open)
{
    ParseState &s = stateOf(ctxt);
    if (auto known = s.sizes.constFind(entity); known != s.sizes.constEnd())
        return *known;
    const QString name = fromXml(entity->name);
    if (entity->etype != XML_INTERNAL_GENERAL_ENTITY &&
        entity->etype != XML_INTERNAL_PREDEFINED_ENTITY) {
        refuse(ctxt, QStringLiteral("External entity '%1' is not allowed").arg(name));
        return -1;
    }
    if (open.contains(entity)) {
        refuse(ctxt, QStringLiteral("Entity '%1' refers to itself").arg(name));
        return -1;
    }
    open.insert(entity);
    const QByteArray text(reinterpret_cast<const char *>(entity->content),
                          entity->content ? qsizetype(xmlStrlen(entity->content)) : 0);
    qint64 size = 0;
    for (qsizetype i = 0; i < text.size() && size <= Usf::MaxEntityExpansion; ++i) {
        const qsizetype end = text.at(i) == '&' ? text.indexOf(';', i) : -1;
        if (end < 0 || text.at(i + 1) == '#') {
            ++size;
            continue;
        }
        const QByteArray ref = text.mid(i + 1, end - i - 1);
        xmlEntityPtr inner = xmlGetDocEntity(ctxt->myDoc, BAD_CAST ref.constData());
        if (!inner)
            inner = xmlGetPredefinedEntity(BAD_CAST ref.constData());
        const qint64 innerSize = inner ? expandedSize(ctxt, inner, open) : end - i + 1;
        if (innerSize < 0)
            return -1;
        size += innerSize;
        i = end;
    }
    open.remove(entity);
    if (size > Usf::MaxEntityExpansion) {
        refuse(ctxt, QStringLiteral("Entity '%1' expands to more than %2 characters")
                         .arg(name)
                         .arg(Usf::MaxEntityExpansion));
        return -1;
    }
    s.sizes.insert(entity, size);
    return size;
}

// Called once the internal subset is read and before any content: the moment to check every
// declaration. The outside subset itself is never loaded.
void checkDeclarations(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    xmlDtdPtr dtd = ctxt->myDoc ? ctxt->myDoc->intSubset : nullptr;
    if (!dtd)
        return;
    auto scan = [](void *payload, void *data, const xmlChar *) {
        auto *c = static_cast<xmlParserCtxtPtr>(data);
        if (!stateOf(c).refusal.isEmpty())
            return;
        QSet<const xmlEntity *> open;
        expandedSize(c, static_cast<xmlEntityPtr>(payload), open);
    };
    if (dtd->pentities)
        xmlHashScan(
            static_cast<xmlHashTablePtr>(dtd->pentities),
            [](void *payload, void *data, const xmlChar *) {
                auto *entity = static_cast<xmlEntityPtr>(payload);
                if (entity->etype == XML_EXTERNAL_PARAMETER_ENTITY)
                    refuse(static_cast<xmlParserCtxtPtr>(data),
                           QStringLiteral("External entity '%1' is not allowed")
                               .arg(fromXml(entity->name)));
            },
            ctxt);
    if (dtd->entities)
        xmlHashScan(static_cast<xmlHashTablePtr>(dtd->entities), scan, ctxt);
}

xmlParserInputPtr refuseEntity(void *ctx, const xmlChar *, const xmlChar *systemId)
{
    refuse(static_cast<xmlParserCtxtPtr>(ctx),
           QStringLiteral("External entity '%1' is not allowed").arg(fromXml(systemId)));
    return nullptr;
}

// A reference in the content: counted against the document's budget; the event parser also
// delivers its text.
void reference(void *ctx, const xmlChar *name)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ParseState &s = stateOf(ctx);
    xmlEntityPtr entity = ctxt->myDoc ? xmlGetDocEntity(ctxt->myDoc, name) : nullptr;
    // Inside an entity's body: the reference to that entity counts (and delivers) the whole.
    if (!entity || ctx != s.outer) {
        if (!s.sink)
            xmlSAX2Reference(ctx, name);
        return;
    }
    QSet<const xmlEntity *> open;
    const qint64 size = expandedSize(ctxt, entity, open);
    if (size < 0)
        return;
    s.expanded += size;
    if (s.expanded > MaxTotalExpansion) {
        refuse(ctxt, QStringLiteral("The entity references expand to more than %1 characters")
                         .arg(MaxTotalExpansion));
        return;
    }
    if (!s.sink) {
        xmlSAX2Reference(ctx, name);
        return;
    }
    // The event parser gets the replacement text with its references resolved.
    std::function<QString(xmlEntityPtr, int)> expand = [&](xmlEntityPtr e, int depth) {
        const QString text = fromXml(e->content);
        if (depth > 64)
            return text;
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype end = text.at(i) == u'&' ? text.indexOf(u';', i) : -1;
            if (end < 0) {
                out += text.at(i);
                continue;
            }
            const QByteArray ref = text.mid(i + 1, end - i - 1).toUtf8();
            xmlEntityPtr inner = xmlGetDocEntity(ctxt->myDoc, BAD_CAST ref.constData());
            if (!inner)
                inner = xmlGetPredefinedEntity(BAD_CAST ref.constData());
            out += inner ? expand(inner, depth + 1) : text.mid(i, end - i + 1);
            i = end;
        }
        return out;
    };
    const QString text = expand(entity, 0);
    if (!(*s.sink)(XmlEvent::CharData, {}, text)) {
        s.stoppedBySink = true;
        xmlStopParser(ctxt);
    }
}

void deliver(void *ctx, XmlEvent kind, const QString &name, const QString &value)
{
    ParseState &s = stateOf(ctx);
    // An entity's body is parsed once on its own to check it; its text reaches the sink with
    // each reference instead.
    if (s.stoppedBySink || !s.refusal.isEmpty() || ctx != s.outer)
        return;
    if (!(*s.sink)(kind, name, value)) {
        s.stoppedBySink = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
    }
}

QString qualified(const xmlChar *prefix, const xmlChar *local)
{
    return prefix ? fromXml(prefix) + QLatin1Char(':') + fromXml(local) : fromXml(local);
}

void startElement(void *ctx, const xmlChar *local, const xmlChar *prefix, const xmlChar *, int,
                  const xmlChar **, int attributeCount, int defaulted, const xmlChar **attributes)
{
    ParseState &s = stateOf(ctx);
    if (ctx != s.outer)
        return;
    const QString name = qualified(prefix, local);
    s.parser->openElements.append(name);
    // Attributes come before their element's start; defaulted ones (none without a loaded
    // document type) would be the last `defaulted` entries.
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar **a = attributes + 5 * i;
        const QString value =
            QString::fromUtf8(reinterpret_cast<const char *>(a[3]), qsizetype(a[4] - a[3]));
        Q_UNUSED(defaulted);
        deliver(ctx, XmlEvent::Attribute, qualified(a[1], a[0]), value);
    }
    deliver(ctx, XmlEvent::StartElement, name, {});
}

void endElement(void *ctx, const xmlChar *local, const xmlChar *prefix, const xmlChar *)
{
    ParseState &s = stateOf(ctx);
    if (ctx != s.outer)
        return;
    deliver(ctx, XmlEvent::EndElement, qualified(prefix, local), {});
    if (!s.parser->openElements.isEmpty())
        s.parser->openElements.removeLast();
}

void characters(void *ctx, const xmlChar *text, int length)
{
    deliver(ctx, XmlEvent::CharData, {},
            QString::fromUtf8(reinterpret_cast<const char *>(text), length));
}

void installLoaderOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseLoad);
    });
}

// One parse with the safe handlers; the sink (when given) turns it into the event parser.
XmlDocPtr parse(const QByteArray &bytes, const QString &name, QStringList &errors,
                XmlParserObject *parser, const XmlEventSink *sink, bool *stopped,
                xmlDictPtr dict = nullptr)
{
    installLoaderOnce();
    if (bytes.size() > INT_MAX)
        throw ScriptException(QStringLiteral("\"%1\" is too large to parse").arg(name));
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw ScriptException(QStringLiteral("Out of memory"));
    if (dict) {
        xmlDictFree(ctxt->dict);
        ctxt->dict = dict;
        xmlDictReference(dict);
    }
    ParseState state;
    state.errors = &errors;
    state.parser = parser;
    state.sink = sink;
    ctxt->_private = &state;
    state.outer = ctxt;
    ctxt->sax->serror = collectError;
    ctxt->sax->externalSubset = checkDeclarations;
    ctxt->sax->resolveEntity = refuseEntity;
    ctxt->sax->reference = reference;
    if (sink) {
        ctxt->sax->startElementNs = startElement;
        ctxt->sax->endElementNs = endElement;
        ctxt->sax->characters = characters;
        ctxt->sax->ignorableWhitespace = characters;
        ctxt->sax->cdataBlock = characters;
        ctxt->sax->comment = nullptr;
        ctxt->sax->processingInstruction = nullptr;
    }
    const QByteArray url = name.toUtf8();
    XmlDocPtr doc(xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), url.constData(),
                                    nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING));
    const bool wellFormed = ctxt->wellFormed && !ctxt->disableSAX;
    xmlFreeParserCtxt(ctxt);
    if (!state.refusal.isEmpty())
        throw ScriptException(QStringLiteral("\"%1\" was refused: %2").arg(name, state.refusal));
    if (stopped)
        *stopped = state.stoppedBySink;
    if (!state.stoppedBySink && (!doc || !wellFormed)) {
        if (errors.isEmpty())
            errors.append(QStringLiteral("\"%1\" is not a well-formed XML document").arg(name));
        return {};
    }
    return doc;
}

} // namespace

XmlDocPtr ParseXmlSafely(const QByteArray &bytes, const QString &name, QStringList &errors,
                         xmlDictPtr dict)
{
    return parse(bytes, name, errors, nullptr, nullptr, nullptr, dict);
}

bool ParseXmlEvents(const QByteArray &bytes, const QString &name, XmlParserObject &parser,
                    const XmlEventSink &sink, QStringList &errors)
{
    bool stopped = false;
    parser.openElements.clear();
    const XmlDocPtr doc = parse(bytes, name, errors, &parser, &sink, &stopped);
    parser.openElements.clear();
    return doc && !stopped;
}

} // namespace Mq::Formats::Plugins
