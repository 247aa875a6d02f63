// SPDX-License-Identifier: GPL-3.0-or-later
// TXMLUtility: an XML object model on libxml2 with an XSL processor, the text and XML output
// filters, and an event parser that calls script procedures.
//
// Outside XML is read safely: nothing is fetched from the network, external entities and external
// document types are never loaded (a document declaring an external entity is refused), and an
// entity reference may expand to at most MaxEntityExpansion characters, the whole document's
// references to at most MaxTotalExpansion. Refusals are run-time errors (ScriptException);
// ordinary failures (a malformed file, a style sheet that does not load) give False with the
// reasons in the error list. Style sheets may read files but never write files, make folders or
// reach the network. Main thread.
#pragma once

#include <platform/script/scriptengine.h>

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

struct _xmlDoc;
struct _xmlDict;
using xmlDoc = struct _xmlDoc;

namespace Mq::Core {
class TMemManager;
class TRegistryManager;
} // namespace Mq::Core

namespace Mq::Formats::Plugins {

// Characters all entity references of one document may expand to.
constexpr qint64 MaxTotalExpansion = 8 * 1024 * 1024;

// A libxml2 document freed with it.
struct XmlDocDeleter
{
    void operator()(xmlDoc *doc) const;
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// Parses outside XML with the safe settings. A well-formedness error gives null with the
// library's messages appended to errors; an unsafe document throws ScriptException.
// With a dictionary, the document's names are shared with it (style sheets and their imports).
XmlDocPtr ParseXmlSafely(const QByteArray &bytes, const QString &name, QStringList &errors,
                         ::_xmlDict *dict = nullptr);

// The parser a ParseDataSource call makes; scripts receive it as oOwner.
class XmlParserObject final : public Platform::Script::HostObject
{
public:
    QStringList openElements;
};

// Called for each parse event: (kind, name, value, specified). Kinds as below.
enum class XmlEvent { CharData, Attribute, StartElement, EndElement };
using XmlEventSink = std::function<bool(XmlEvent kind, const QString &name, const QString &value)>;
// Reads bytes as events: each element's attributes before its start, then its character data and
// its end. Entity references are delivered expanded (within the same limits). A sink returning
// false stops the parse (result false, no message added). False with the reasons in errors for a
// malformed document; ScriptException for an unsafe one.
bool ParseXmlEvents(const QByteArray &bytes, const QString &name, XmlParserObject &parser,
                    const XmlEventSink &sink, QStringList &errors);

class XmlUtilityObject final : public Platform::Script::HostObject
{
public:
    XmlUtilityObject(Core::TMemManager *document, Core::TRegistryManager *store);
    ~XmlUtilityObject() override;

    void ClearDocument();
    bool LoadDataSource(const QString &source);
    bool LoadBytes(const QByteArray &bytes, const QString &name);
    bool SaveToFile(const QString &fileName);
    // The object model as XML (UTF-8); empty on failure (reason in the error list).
    QByteArray Serialize();
    bool ValidateDocument();
    QString GetErrorMsg(qint64 index) const;
    const QStringList &Errors() const { return m_errors; }
    void CreateUSFDocument(const QString &title, bool exportZeroSubtitle, bool addSpacing);
    void CreateTextFilter();
    void CreateXmlFilter(bool omitXmlDeclaration, bool formattedOutput);
    void CreateDocumentType(const QString &type, const QString &name);
    void SetFilterEncoding(const QString &encoding);
    bool FilterSaveToFile(const QString &fileName);
    QString StyleURL() const { return m_styleUrl; }
    void SetStyleURL(const QString &url) { m_styleUrl = url; }
    void SetStyleVariable(const QString &name, const QString &value);
    QString GetStyleVariable(const QString &name) const { return m_variables.value(name); }
    bool ApplyStyle(QString &textOut);
    // Runs the event parser over a file; false with the reason in the error list when the file
    // cannot be read or is malformed.
    bool ParseDataSource(const QString &fileName, XmlParserObject &parser,
                         const XmlEventSink &sink);

    Platform::Script::Callable charData, attribute, startElement, endElement;
    // Where CreateUSFDocument reports the errors of its load.
    std::function<void(const QString &)> showMessage;

private:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Latin1 };
    struct Filter
    {
        bool made = false;
        Encoding encoding = Encoding::Utf8;
        QByteArray output; // the last transformation's result, encoded
    };
    static QByteArray encode(const QString &text, Encoding encoding);
    static QString decode(const QByteArray &bytes, Encoding encoding);
    Filter *current();
    void replaceDocument(XmlDocPtr doc);

    Core::TMemManager *m_document;
    Core::TRegistryManager *m_store;
    XmlDocPtr m_doc;
    QStringList m_errors;
    QString m_styleUrl;
    QMap<QString, QString> m_variables;
    Filter m_text, m_xml;
    bool m_xmlCurrent = false; // which filter was made last
    bool m_omitDeclaration = false, m_formatted = false;
    bool m_asciiReferences = false; // CreateUSFDocument's save option
};

// Registration of TXMLUtility and of the factory's XMLUtility property.
void registerXmlUtility(Platform::Script::ScriptEngine &engine);
void registerFactoryXmlUtility(Platform::Script::ScriptEngine &engine);

} // namespace Mq::Formats::Plugins
