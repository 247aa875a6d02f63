// SPDX-License-Identifier: GPL-3.0-or-later
// libxml2's functions that the XML utility calls, forwarded to the library loaded when a plug-in
// first takes an XML utility (core/latelibrary.h).
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include "xmlforwards.h"

// Every libxml2 function the XML utility calls: return type, name, parameters, arguments.
#define MQ_XML_FUNCTIONS(X)                                                                        \
    X(xmlElementPtr, xmlAddElementDecl,                                                            \
      (xmlValidCtxtPtr c, xmlDtdPtr dtd, const xmlChar *name, xmlElementTypeVal type,              \
       xmlElementContentPtr content),                                                              \
      (c, dtd, name, type, content))                                                               \
    X(const xmlChar *, xmlBufferContent, (const xmlBuffer *b), (b))                                \
    X(xmlBufferPtr, xmlBufferCreate, (), ())                                                       \
    X(void, xmlBufferFree, (xmlBufferPtr b), (b))                                                  \
    X(int, xmlBufferLength, (const xmlBuffer *b), (b))                                             \
    X(xmlDtdPtr, xmlCreateIntSubset,                                                               \
      (xmlDocPtr doc, const xmlChar *name, const xmlChar *externalId, const xmlChar *systemId),    \
      (doc, name, externalId, systemId))                                                           \
    X(xmlDocPtr, xmlCtxtReadMemory,                                                                \
      (xmlParserCtxtPtr c, const char *buffer, int size, const char *url, const char *encoding,    \
       int options),                                                                               \
      (c, buffer, size, url, encoding, options))                                                   \
    X(void, xmlDictFree, (xmlDictPtr dict), (dict))                                                \
    X(int, xmlDictReference, (xmlDictPtr dict), (dict))                                            \
    X(void, xmlDocDumpFormatMemoryEnc,                                                             \
      (xmlDocPtr doc, xmlChar * *text, int *size, const char *encoding, int format),               \
      (doc, text, size, encoding, format))                                                         \
    X(xmlNodePtr, xmlDocGetRootElement, (const xmlDoc *doc), (doc))                                \
    X(void, xmlFreeDoc, (xmlDocPtr doc), (doc))                                                    \
    X(void, xmlFreeDtd, (xmlDtdPtr dtd), (dtd))                                                    \
    X(void, xmlFreeNode, (xmlNodePtr node), (node))                                                \
    X(void, xmlFreeParserCtxt, (xmlParserCtxtPtr c), (c))                                          \
    X(void, xmlFreeValidCtxt, (xmlValidCtxtPtr c), (c))                                            \
    X(xmlEntityPtr, xmlGetDocEntity, (const xmlDoc *doc, const xmlChar *name), (doc, name))        \
    X(xmlDtdPtr, xmlGetIntSubset, (const xmlDoc *doc), (doc))                                      \
    X(xmlEntityPtr, xmlGetPredefinedEntity, (const xmlChar *name), (name))                         \
    X(void, xmlHashScan, (xmlHashTablePtr table, xmlHashScanner f, void *data), (table, f, data))  \
    X(void, xmlInitParser, (), ())                                                                 \
    X(int, xmlIsBlankNode, (const xmlNode *node), (node))                                          \
    X(xmlDocPtr, xmlNewDoc, (const xmlChar *version), (version))                                   \
    X(xmlParserCtxtPtr, xmlNewParserCtxt, (), ())                                                  \
    X(xmlValidCtxtPtr, xmlNewValidCtxt, (), ())                                                    \
    X(void, xmlSAX2Reference, (void *c, const xmlChar *name), (c, name))                           \
    X(int, xmlSaveClose, (xmlSaveCtxtPtr c), (c))                                                  \
    X(long, xmlSaveDoc, (xmlSaveCtxtPtr c, xmlDocPtr doc), (c, doc))                               \
    X(xmlSaveCtxtPtr, xmlSaveToBuffer, (xmlBufferPtr b, const char *encoding, int options),        \
      (b, encoding, options))                                                                      \
    X(void, xmlSetExternalEntityLoader, (xmlExternalEntityLoader f), (f))                          \
    X(void, xmlSetGenericErrorFunc, (void *c, xmlGenericErrorFunc f), (c, f))                      \
    X(void, xmlStopParser, (xmlParserCtxtPtr c), (c))                                              \
    X(int, xmlStrlen, (const xmlChar *text), (text))                                               \
    X(void, xmlUnlinkNode, (xmlNodePtr node), (node))                                              \
    X(int, xmlValidateDocument, (xmlValidCtxtPtr c, xmlDocPtr doc), (c, doc))

// The library's one variable the XML utility uses: its free function.
#define MQ_XML_VARIABLES(X) X(xmlFree)

// Each X entry gives return type, name, parameter list and argument list, so a function with
// libxml2's own signature can pass its arguments on. A new libxml2 call in the XML utility needs
// an entry here, with parameters and arguments in the same order. freeWithTheLibrary below reaches
// xmlFree through mqLateLibrary() and MqLate_xmlFree.
MQ_LATE_FORWARDS(Mq::Formats::Plugins::XmlLibrary, "libxml2", MQ_XML_FUNCTIONS, MQ_XML_VARIABLES)

namespace Mq::Formats::Plugins {

// Loads libxml2 first, then the XSLT library. The first failure is returned unchanged, so XSLT is
// not tried when libxml2 fails, and success means both loaded.
Core::Result<void> LoadXmlLibraries()
{
    if (auto loaded = XmlLibrary().load(); !loaded)
        return loaded;
    return XsltLibrary().load();
}

} // namespace Mq::Formats::Plugins

namespace {
// The symbol found is the address of the library's xmlFree variable, not a function. It is
// therefore cast to a pointer to xmlFreeFunc and dereferenced, and the function stored there is
// called, so memory goes back through whatever free function the loaded library holds.
void freeWithTheLibrary(void *memory)
{
    (*reinterpret_cast<xmlFreeFunc *>(mqLateLibrary().symbol(MqLate_xmlFree)))(memory);
}
} // namespace

// What the library allocated is freed by the library's own function, whatever it is set to.
extern "C" {
// Defined here with C linkage and set statically, so code built against libxml2's headers finds
// xmlFree already set. Because the lookup happens on each call, it follows the library's current
// value rather than one copied earlier.
xmlFreeFunc xmlFree = freeWithTheLibrary;
}
