// SPDX-License-Identifier: GPL-3.0-or-later
// TXMLUtility's object model, XSL processor and output filters on libxml2 and libxslt.
#include "xmlutility.h"
#include "xmlforwards.h"
#include "xmltext.h"

#include "objectmodel.h"

#include <core/atomicfile.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <formats/usf/usfwriter.h>
#include <platform/locale/localetable.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

#include <cstdarg>
#include <mutex>

namespace Mq::Formats::Plugins {

using Platform::Script::ScriptException;

namespace {

// The file a script names (a path with either separator, or a "file:" address); its path, as
// the document's own address, goes to *resolved.
QByteArray readLocalFile(const QString &source, QStringList &errors, bool *ok,
                         QString *resolved = nullptr)
{
    *ok = false;
    QString path = source;
    const QUrl url(source);
    if (url.isValid() && url.scheme().size() > 1) { // "C:/..." has a one-letter scheme
        if (!url.isLocalFile())
            throw ScriptException(
                QStringLiteral("\"%1\": only local files can be read, not addresses").arg(source));
        path = url.toLocalFile();
    }
    // The path after ScriptPath is the one that is opened and the one reported through *resolved,
    // so callers name the document by the same path that was read.
    path = ScriptPath(path);
    if (resolved)
        *resolved = path;
    QFile f(path);
    // On failure the reason is appended and *ok stays false. An empty file, by contrast, returns
    // empty bytes with *ok true, so callers must test ok rather than the bytes.
    if (!f.open(QIODevice::ReadOnly)) {
        errors.append(QStringLiteral("Cannot open \"%1\": %2").arg(path, f.errorString()));
        return {};
    }
    *ok = true;
    return f.readAll();
}

// libxslt and libxml2 report some errors through printf-like callbacks: collected into the list
// of the operation running (main thread only, one at a time).
QStringList *g_collect = nullptr;

// When no operation is collecting (g_collect is null), the message is dropped.
void collectGeneric(void *, const char *format, ...)
{
    if (!g_collect)
        return;
    // vsnprintf truncates a longer message to fit the 1024-byte buffer, so the message is never
    // cut off in mid-buffer.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const QString text = QString::fromUtf8(buffer).trimmed();
    // A message that is only white space after trimming is not recorded.
    if (!text.isEmpty())
        g_collect->append(text);
}

// The list arrives through the validation context's userData, set in ValidateDocument. Unlike
// collectGeneric, this keeps every line, even empty ones.
void collectValidity(void *list, const char *format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    static_cast<QStringList *>(list)->append(QString::fromUtf8(buffer).trimmed());
}

// Scope guard for one operation. While it lives, both libraries' generic errors land in the given
// list. On destruction the previous list pointer comes back, and passing nullptr returns both
// libraries to their default handlers.
struct Collecting
{
    explicit Collecting(QStringList &errors) : previous(g_collect)
    {
        g_collect = &errors;
        xsltSetGenericErrorFunc(nullptr, collectGeneric);
        xmlSetGenericErrorFunc(nullptr, collectGeneric);
    }
    ~Collecting()
    {
        g_collect = previous;
        xsltSetGenericErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    QStringList *previous;
};

// Style sheets and the documents they read (imports, document()) are parsed like any outside
// XML; addresses other than local files are not fetched.
xmlDocPtr loadForStyle(const xmlChar *uri, xmlDictPtr dict, int, void *, xsltLoadType)
{
    // Errors are gathered locally and then appended to the running operation's list, if one is
    // collecting.
    QStringList errors;
    bool ok = false;
    try {
        // The library hands over a reference resolved against the sheet's path, percent-escaped.
        QString name = fromXml(uri);
        // Only plain paths are percent-decoded here; for example "my%20sheet.xsl" becomes "my
        // sheet.xsl". Addresses with a scheme keep their escapes, and QUrl in readLocalFile
        // decodes them.
        if (!name.contains(QLatin1String("://")))
            name = QUrl::fromPercentEncoding(name.toUtf8());
        const QByteArray bytes = readLocalFile(name, errors, &ok);
        // Parsing with the style sheet's dictionary lets the loaded document share its interned
        // names.
        XmlDocPtr doc = ok ? ParseXmlSafely(bytes, name, errors, dict) : XmlDocPtr();
        if (g_collect)
            g_collect->append(errors);
        // Ownership passes to libxslt. A failed read or parse hands back null.
        return doc.release();
    } catch (const ScriptException &e) {
        if (g_collect)
            g_collect->append(e.message());
        return nullptr;
    }
}

// Built once for the process. It forbids writing files, creating directories, and reading or
// writing over the network; reading local files is not forbidden.
xsltSecurityPrefsPtr securityPrefs()
{
    static xsltSecurityPrefsPtr prefs = [] {
        xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
        for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(p, option, xsltSecurityForbid);
        // The loader is process-wide, so from the first call on, every import, include and
        // document() load goes through loadForStyle.
        xsltSetLoaderFunc(loadForStyle);
        return p;
    }();
    return prefs;
}

// Called with int(f->encoding), so these numbers follow the Encoding values. Any other value falls
// back to UTF-8.
const char *libxmlName(int encoding)
{
    switch (encoding) {
    case 1:
        return "UTF-16LE";
    case 2:
        return "UTF-16BE";
    case 3:
        return "ISO-8859-1";
    default:
        return "UTF-8";
    }
}

// Walks node and its following siblings in document order. Text and CDATA are appended, elements
// and the document node are descended into, and comments and processing instructions contribute
// nothing.
void collectText(xmlNodePtr node, QString &out)
{
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            out += fromXml(n->content);
        else if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE)
            collectText(n->children, out);
    }
}

// Characters outside printable ASCII (tab excepted) as decimal references, as the USF document
// keeps them when saved again. Only text and attribute values hold such characters.
QByteArray asciiReferences(const QByteArray &utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    const QString text = QString::fromUtf8(utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each UTF-16 unit is taken on its own unless it starts a valid surrogate pair, which is
        // combined so that one reference stands for one code point.
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1)), ++i;
        // Everything below 0x7F is kept as a byte. For example, "é" (U+00E9) becomes "&#233;", and
        // U+1F600 becomes "&#128512;".
        if (c < 0x7F)
            out += char(c);
        else
            out += "&#" + QByteArray::number(uint(c)) + ';';
    }
    return out;
}

} // namespace

XmlUtilityObject::XmlUtilityObject(Core::TMemManager *document, Core::TRegistryManager *store)
    : m_document(document), m_store(store)
{
    // Every XML use of a plug-in starts with its utility: the libraries are loaded with the first.
    if (const Core::Result<void> loaded = LoadXmlLibraries(); !loaded)
        throw ScriptException(QStringLiteral("TXMLUtility: ") + loaded.error());
    // A default that does nothing, so CreateUSFDocument can report errors even if no display was
    // attached.
    showMessage = [](const QString &) {};
}

XmlUtilityObject::~XmlUtilityObject() = default;

// Every replacement clears the reference flag. Only CreateUSFDocument sets it again, so only its
// document is written with decimal references.
void XmlUtilityObject::replaceDocument(XmlDocPtr doc)
{
    m_doc = std::move(doc);
    m_asciiReferences = false;
}

void XmlUtilityObject::ClearDocument()
{
    replaceDocument({});
    m_errors.clear();
}

bool XmlUtilityObject::LoadDataSource(const QString &source)
{
    m_errors.clear();
    bool ok = false;
    QString path;
    const QByteArray bytes = readLocalFile(source, m_errors, &ok, &path);
    // A read failure returns with its message kept. LoadBytes clears the list again before
    // parsing.
    return ok && LoadBytes(bytes, path);
}

bool XmlUtilityObject::LoadBytes(const QByteArray &bytes, const QString &name)
{
    m_errors.clear();
    // On a failed parse the previous document stays in place; only a successful parse replaces it.
    XmlDocPtr doc = ParseXmlSafely(bytes, name, m_errors);
    if (!doc)
        return false;
    replaceDocument(std::move(doc));
    return true;
}

QByteArray XmlUtilityObject::Serialize()
{
    // With no document, an empty version "1.0" document is created and kept, so later calls see it
    // too.
    if (!m_doc)
        m_doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    xmlChar *text = nullptr;
    int size = 0;
    // A format argument of 0 writes the tree as it is, without added indentation.
    xmlDocDumpFormatMemoryEnc(m_doc.get(), &text, &size, "UTF-8", 0);
    if (!text) {
        m_errors.append(QStringLiteral("The document could not be written as XML"));
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char *>(text), size);
    xmlFree(text);
    return m_asciiReferences ? asciiReferences(bytes) : bytes;
}

bool XmlUtilityObject::SaveToFile(const QString &fileName)
{
    const QByteArray bytes = Serialize();
    // An empty result means Serialize failed and has already appended its error. Errors here are
    // appended, not cleared.
    if (bytes.isEmpty())
        return false;
    const QString path = ScriptPath(fileName);
    if (auto written = Core::WriteFileAtomically(path, bytes); !written) {
        m_errors.append(QStringLiteral("Cannot write \"%1\": %2").arg(path, written.error()));
        return false;
    }
    return true;
}

bool XmlUtilityObject::ValidateDocument()
{
    m_errors.clear();
    if (!m_doc || !xmlDocGetRootElement(m_doc.get())) {
        m_errors.append(QStringLiteral("The document is empty"));
        return false;
    }
    xmlDtdPtr dtd = m_doc->intSubset;
    if (!dtd) {
        m_errors.append(QStringLiteral("The document has no document type to validate against"));
        return false;
    }
    // Only the declarations inside the document count: the outside subset it names is never
    // loaded, so it is hidden from the validator for the call.
    const xmlChar *systemId = dtd->SystemID, *publicId = dtd->ExternalID;
    dtd->SystemID = dtd->ExternalID = nullptr;
    // The validation context's userData is what collectValidity receives as its list; warnings are
    // dropped.
    xmlValidCtxtPtr v = xmlNewValidCtxt();
    v->userData = &m_errors;
    v->error = collectValidity;
    v->warning = nullptr;
    // xmlValidateDocument returns 1 only for a valid document.
    const bool valid = xmlValidateDocument(v, m_doc.get()) == 1;
    xmlFreeValidCtxt(v);
    // The identifiers are put back, so a later Serialize still writes the DOCTYPE's external
    // identifiers.
    dtd->SystemID = systemId;
    dtd->ExternalID = publicId;
    return valid;
}

QString XmlUtilityObject::GetErrorMsg(qint64 index) const
{
    // Indexes are zero-based: with two errors, 0 and 1 are valid. With none, every index throws
    // and the message reads "0..-1".
    if (index < 0 || index >= m_errors.size())
        throw ScriptException(QStringLiteral("Error index %1 is not within 0..%2")
                                  .arg(index)
                                  .arg(m_errors.size() - 1));
    return m_errors.at(index);
}

void XmlUtilityObject::CreateUSFDocument(const QString &title, bool exportZeroSubtitle,
                                         bool addSpacing)
{
    // The old document is dropped before any check, so even when this throws, no document is left.
    replaceDocument({});
    if (!m_document)
        throw ScriptException(QStringLiteral("TXMLUtility.CreateUSFDocument: no document"));
    Usf::UsfWriteSettings settings;
    if (m_store)
        settings.FontName = m_store->FontName;
    const Platform::Locale::LocaleInfo &locale = Platform::Locale::systemLocale();
    settings.LocaleLanguageName = QString::fromLatin1(locale.englishLanguage);
    settings.LocaleLanguageCode = locale.abbreviation();
    settings.IncludeZeroSubtitle = exportZeroSubtitle;
    settings.SpacedItalics = addSpacing;
    FormatOperation op;
    // The program's subtitle document is written as USF text, then read back through the safe
    // parser into a tree.
    const QByteArray bytes = Usf::BuildUSFDocument(*m_document, title, settings, op);
    m_errors.clear();
    XmlDocPtr doc = ParseXmlSafely(bytes, title, m_errors);
    if (doc) {
        // White space between elements goes; inside the text elements it is the text.
        static const QStringList keep = {QStringLiteral("n"),      QStringLiteral("i"),
                                         QStringLiteral("b"),      QStringLiteral("u"),
                                         QStringLiteral("text"),   QStringLiteral("br"),
                                         QStringLiteral("comment")};
        // The next sibling is saved before a node is freed. Preservation applies only to the
        // direct children of the kept elements. For example, in <subtitle>\n <text>
        // </text></subtitle> the newline text under subtitle goes, while the blank inside text
        // stays.
        std::function<void(xmlNodePtr)> strip = [&](xmlNodePtr parent) {
            const bool preserve = keep.contains(fromXml(parent->name));
            for (xmlNodePtr n = parent->children; n;) {
                xmlNodePtr next = n->next;
                if (n->type == XML_ELEMENT_NODE)
                    strip(n);
                else if (!preserve && n->type == XML_TEXT_NODE && xmlIsBlankNode(n)) {
                    xmlUnlinkNode(n);
                    xmlFreeNode(n);
                }
                n = next;
            }
        };
        if (xmlNodePtr root = xmlDocGetRootElement(doc.get()))
            strip(root);
        replaceDocument(std::move(doc));
        m_asciiReferences = true;
    }
    // Errors are shown whether or not a document was built, each on its own line ending in a
    // carriage return.
    if (!m_errors.isEmpty()) {
        QString message = QStringLiteral("TXMLUtility.CreateUSFDocument had the following errors "
                                         "when trying to parse xml: \r");
        for (const QString &e : m_errors)
            message += e + QLatin1Char('\r');
        showMessage(message);
    }
}

void XmlUtilityObject::CreateTextFilter()
{
    // Only the text filter is reset and made current; the XML filter and its output stay.
    m_text = Filter();
    m_text.made = true;
    m_xmlCurrent = false;
}

void XmlUtilityObject::CreateXmlFilter(bool omitXmlDeclaration, bool formattedOutput)
{
    m_xml = Filter();
    m_xml.made = true;
    // The declaration and formatting choices belong to the object, not to the filter, so they
    // apply whenever the XML filter is current.
    m_omitDeclaration = omitXmlDeclaration;
    m_formatted = formattedOutput;
    m_xmlCurrent = true;
}

XmlUtilityObject::Filter *XmlUtilityObject::current()
{
    // The filter chosen by the most recent Create…Filter call, or null if neither was ever made.
    Filter *f = m_xmlCurrent ? &m_xml : &m_text;
    return f->made ? f : nullptr;
}

void XmlUtilityObject::CreateDocumentType(const QString &type, const QString &name)
{
    if (!m_doc)
        m_doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    // Any earlier internal subset is unlinked and freed, so the document holds exactly one.
    if (xmlDtdPtr old = xmlGetIntSubset(m_doc.get())) {
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(old));
        xmlFreeDtd(old);
    }
    const QByteArray n = name.toUtf8(), t = type.toUtf8();
    // The DOCTYPE is named by name, and type is declared as an element with ANY content. For
    // example, type "a" and name "b" give <!DOCTYPE b [<!ELEMENT a ANY>]>.
    xmlDtdPtr dtd = xmlCreateIntSubset(m_doc.get(), BAD_CAST n.constData(), nullptr, nullptr);
    if (!dtd ||
        !xmlAddElementDecl(nullptr, dtd, BAD_CAST t.constData(), XML_ELEMENT_TYPE_ANY, nullptr))
        throw ScriptException(
            QStringLiteral("Cannot make the document type \"%1\" for \"%2\"").arg(name, type));
}

void XmlUtilityObject::SetFilterEncoding(const QString &encoding)
{
    // The XML filter is chosen whenever it was made, whichever filter is current. With no filter
    // the call does nothing.
    Filter *f = m_xml.made ? &m_xml : m_text.made ? &m_text : nullptr;
    if (!f)
        return;
    // Matching ignores case but not hyphens: "utf16le" matches, "UTF-16LE" does not. An unknown
    // name leaves the encoding unchanged.
    const QString e = encoding.toUpper();
    if (e == QLatin1String("UTF16LE"))
        f->encoding = Encoding::Utf16LE;
    else if (e == QLatin1String("UTF16BE"))
        f->encoding = Encoding::Utf16BE;
    else if (e == QLatin1String("UTF8"))
        f->encoding = Encoding::Utf8;
    else if (e == QLatin1String("ISO88591"))
        f->encoding = Encoding::Latin1;
}

QByteArray XmlUtilityObject::encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case Encoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case Encoding::Latin1: {
        QByteArray out;
        out.reserve(text.size());
        for (const QChar c : text)
            out += c.unicode() < 256 ? char(c.unicode()) : '?';
        return out;
    }
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
}

QString XmlUtilityObject::decode(const QByteArray &bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    case Encoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);
    case Encoding::Latin1:
        return QString::fromLatin1(bytes);
    case Encoding::Utf8:
        break;
    }
    return QString::fromUtf8(bytes);
}

bool XmlUtilityObject::FilterSaveToFile(const QString &fileName)
{
    Filter *f = current();
    if (!f)
        throw ScriptException(
            QStringLiteral("TXMLUtility.FilterSaveToFile: make a filter first (CreateTextFilter or "
                           "CreateXmlFilter)"));
    // Writes the output of the last ApplyStyle through the current filter; a freshly made filter
    // writes empty output.
    const QString path = ScriptPath(fileName);
    if (auto written = Core::WriteFileAtomically(path, f->output); !written) {
        m_errors.append(QStringLiteral("Cannot write \"%1\": %2").arg(path, written.error()));
        return false;
    }
    return true;
}

void XmlUtilityObject::SetStyleVariable(const QString &name, const QString &value)
{
    // A repeated name replaces its value. Variables stay for every later ApplyStyle.
    m_variables.insert(name, value);
}

bool XmlUtilityObject::ApplyStyle(QString &textOut)
{
    Filter *f = current();
    if (!f)
        throw ScriptException(QStringLiteral(
            "TXMLUtility.ApplyStyle: make a filter first (CreateTextFilter or CreateXmlFilter)"));
    m_errors.clear();
    // Fetched before the sheet is compiled, so the safe loader is already installed when
    // xsltParseStylesheetDoc resolves imports and includes.
    xsltSecurityPrefsPtr prefs = securityPrefs();
    // Guards the whole call, so the error routing is undone on every return and on exceptions.
    Collecting collecting(m_errors);
    bool ok = false;
    QString sheetPath;
    const QByteArray sheetBytes = readLocalFile(m_styleUrl, m_errors, &ok, &sheetPath);
    XmlDocPtr sheetDoc = ok ? ParseXmlSafely(sheetBytes, sheetPath, m_errors) : XmlDocPtr();
    if (!sheetDoc)
        return false;
    // Ownership moves to the sheet only after compiling succeeds. On failure sheetDoc still frees
    // the tree.
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(sheetDoc.get());
    if (!sheet) {
        if (m_errors.isEmpty())
            m_errors.append(QStringLiteral("\"%1\" is not a style sheet").arg(m_styleUrl));
        return false;
    }
    (void)sheetDoc.release(); // the style sheet owns it now
    if (!m_doc)
        m_doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    xsltTransformContextPtr context = xsltNewTransformContext(sheet, m_doc.get());
    xsltSetCtxtSecurityPrefs(prefs, context);
    // Values are quoted as strings: a quote in a value cannot change the expression.
    QList<QByteArray> keep;
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it) {
        keep << it.key().toUtf8() << it.value().toUtf8();
        xsltQuoteOneUserParam(context, BAD_CAST keep[keep.size() - 2].constData(),
                              BAD_CAST keep.last().constData());
    }
    XmlDocPtr result(
        xsltApplyStylesheetUser(sheet, m_doc.get(), nullptr, nullptr, nullptr, context));
    // A result can exist while the context reports an error, for example after a terminating
    // message; both cases count as failure.
    const bool failed = !result || context->state != XSLT_STATE_OK;
    xsltFreeTransformContext(context);
    xsltFreeStylesheet(sheet);
    if (failed) {
        if (m_errors.isEmpty())
            m_errors.append(QStringLiteral("The transformation failed"));
        return false;
    }
    // The text filter keeps only the result's character content, in document order, encoded as
    // set.
    if (f == &m_text) {
        QString text;
        collectText(reinterpret_cast<xmlNodePtr>(result.get()), text);
        f->output = encode(text, f->encoding);
    } else {
        xmlBufferPtr buffer = xmlBufferCreate();
        int options =
            (m_omitDeclaration ? XML_SAVE_NO_DECL : 0) | (m_formatted ? XML_SAVE_FORMAT : 0);
        // The XML filter serializes the whole result tree in its encoding, with the declaration
        // and indentation options chosen in CreateXmlFilter.
        xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, libxmlName(int(f->encoding)), options);
        xmlSaveDoc(save, result.get());
        xmlSaveClose(save);
        f->output = QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                               xmlBufferLength(buffer));
        xmlBufferFree(buffer);
    }
    // textOut comes from the text filter whenever one was made, otherwise from the XML filter,
    // decoded with that filter's encoding.
    const Filter &shown = m_text.made ? m_text : m_xml;
    textOut = decode(shown.output, shown.encoding);
    return true;
}

bool XmlUtilityObject::ParseDataSource(const QString &fileName, XmlParserObject &parser,
                                       const XmlEventSink &sink)
{
    m_errors.clear();
    bool ok = false;
    const QByteArray bytes = readLocalFile(fileName, m_errors, &ok);
    // The unresolved name labels the events' errors. False means a failed read or parse, or a sink
    // that stopped the parse.
    return ok && ParseXmlEvents(bytes, fileName, parser, sink, m_errors);
}

} // namespace Mq::Formats::Plugins
