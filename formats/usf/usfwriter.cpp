// SPDX-License-Identifier: GPL-3.0-or-later
#include "usfwriter.h"

#include "tagtext.h"

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <core/unicodeutils.h>
#include <formats/common/atomicfile.h>

#include <QBuffer>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace Mq::Formats::Usf {

using Core::MQText;

namespace {

// Warning text sent through m_op.warn when a stored tag marker cannot be written. This happens
// when its index is past the record's Tags or its tag text does not parse. The marker is then
// dropped and the text around it is kept.
const QString BadTagName = QStringLiteral(
    "A tag that is not a valid XML element could not be saved in USF format and was removed.");

// True for the code points XML 1.0 allows: tab, line feed, carriage return and the three listed
// ranges. Other control characters, surrogate halves, U+FFFE and U+FFFF fall outside. For example,
// 0x1 gives false and 0x20 gives true.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters XML 1.0 cannot hold are dropped.
QString xmlText(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A well-formed surrogate pair is copied whole without a range test, since a pair always
        // encodes 0x10000–0x10FFFF, which isXmlChar accepts. A lone high or low half fails both
        // branches and is dropped, so "a", U+D800, "b" becomes "ab".
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.append(c).append(s[++i]);
        } else if (!c.isSurrogate() && isXmlChar(c.unicode())) {
            out.append(c);
        }
    }
    return out;
}

// Every USF alignment written is a bottom one. Any value other than centre, right or
// centered-left, subLeft included, gives BottomLeft.
QString alignmentName(uint8_t justification)
{
    switch (justification) {
    case Core::subCenter:
        return QStringLiteral("BottomCenter");
    case Core::subRight:
        return QStringLiteral("BottomRight");
    case Core::subCenteredLeft:
        return QStringLiteral("BottomCenteredLeft");
    default:
        return QStringLiteral("BottomLeft");
    }
}

// Values inside subLeft..subCenteredLeft, by their numeric order, pass through and anything else
// becomes subLeft. Because of this, subtitle() groups an out-of-range row with left rows, and
// alignmentName sees only known values.
uint8_t normalised(uint8_t justification)
{
    return justification >= Core::subLeft && justification <= Core::subCenteredLeft
               ? justification
               : uint8_t(Core::subLeft);
}

// Builds one USF document into the caller's byte array through a QBuffer, with m_xml writing to
// that buffer. document() is the entry point and is called once per Writer. The other methods
// write one element each at a nesting level. The op receives progress and tag warnings.
class Writer
{
public:
    // The output byte array must outlive the Writer, because the buffer writes into it as the XML
    // writer produces text.
    Writer(QByteArray &out, FormatOperation &op) : m_buffer(&out), m_op(op)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_xml.setDevice(&m_buffer);
    }

    // The layout whitespace is written as character data, a newline plus two spaces per level. For
    // example, indent(2) writes "\n" followed by four spaces. It therefore becomes part of the
    // document rather than formatter output.
    void indent(int level) { m_xml.writeCharacters(u'\n' + QString(level * 2, u' ')); }
    void open(int level, const QString &name)
    {
        indent(level);
        m_xml.writeStartElement(name);
    }
    void close(int level)
    {
        indent(level);
        m_xml.writeEndElement();
    }
    // A value that is empty still gives an element, "<name></name>" or its short form. Because of
    // this, every metadata field appears whether it is set or not.
    void text(int level, const QString &name, const QString &value)
    {
        indent(level);
        m_xml.writeStartElement(name);
        m_xml.writeCharacters(xmlText(value));
        m_xml.writeEndElement();
    }

    void document(const Core::TMemManager &doc, const Core::MetaData &meta,
                  const UsfWriteSettings &settings);

private:
    void metadata(const Core::TMemManager &doc, const Core::MetaData &meta,
                  const UsfWriteSettings &settings);
    void subtitle(const MQText &record, const UsfWriteSettings &settings);
    void textElement(const MQText &record, int first, int last, bool spaced);
    // Pending characters go out in one writeCharacters call. An empty run writes nothing, which
    // leaves an element with no content free to be written in its short form.
    void flush(QString &pending)
    {
        if (!pending.isEmpty())
            m_xml.writeCharacters(pending);
        pending.clear();
    }

    QBuffer m_buffer;
    QXmlStreamWriter m_xml;
    FormatOperation &m_op;
};

// Writes the prolog, the doctype and the root with version 1.0, then the metadata. Next comes one
// fixed Default style whose face is settings.FontName, or "arial" when it is empty. The subtitles
// are written last.
void Writer::document(const Core::TMemManager &doc, const Core::MetaData &meta,
                      const UsfWriteSettings &settings)
{
    m_xml.writeStartDocument(QStringLiteral("1.0"));
    m_xml.writeCharacters(QStringLiteral("\n"));
    m_xml.writeDTD(QStringLiteral("<!DOCTYPE USFSubtitles SYSTEM \"USFV100.dtd\">"));
    m_xml.writeCharacters(QStringLiteral("\n"));
    m_xml.writeStartElement(QStringLiteral("USFSubtitles"));
    m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    metadata(doc, meta, settings);

    open(1, QStringLiteral("styles"));
    open(2, QStringLiteral("style"));
    m_xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Default"));
    open(3, QStringLiteral("fontstyle"));
    m_xml.writeAttribute(QStringLiteral("color"), QStringLiteral("#FFFFFF"));
    m_xml.writeAttribute(
        QStringLiteral("face"),
        xmlText(settings.FontName.isEmpty() ? QStringLiteral("arial") : settings.FontName));
    m_xml.writeAttribute(QStringLiteral("outline-color"), QStringLiteral("#FFFFFF"));
    m_xml.writeAttribute(QStringLiteral("size"), QStringLiteral("14"));
    m_xml.writeEndElement();
    close(2);
    close(1);

    open(1, QStringLiteral("subtitles"));
    const int count = doc.Count();
    for (int i = 0; i < count; ++i) {
        const MQText &record = doc.At(i);
        if (!settings.IncludeZeroSubtitle && Core::TMemManager::IsZeroSubtitle(record))
            continue;
        subtitle(record, settings);
        // Progress is skipped for a single record so that the total passed is never zero. For 5
        // records it runs progressOf(0, 4) to progressOf(4, 4). A zero subtitle that is left out
        // reports no progress.
        if (count != 1)
            m_op.progressOf(i, count - 1);
    }
    close(1);
    // The root's end tag goes on its own line before the document is closed.
    indent(0);
    m_xml.writeEndElement();
    m_xml.writeEndDocument();
}

void Writer::metadata(const Core::TMemManager &doc, const Core::MetaData &meta,
                      const UsfWriteSettings &settings)
{
    open(1, QStringLiteral("metadata"));
    text(2, QStringLiteral("title"), meta.Title);
    text(2, QStringLiteral("translatedepisode"), meta.Episode);
    text(2, QStringLiteral("originaltitle"), meta.OriginalTitle);
    text(2, QStringLiteral("originalepisode"), meta.OriginalEpisode);
    open(2, QStringLiteral("additional"));
    text(3, QStringLiteral("programstarttime"), Core::ConvertMilisecToISOStr(meta.StartTimeCode));
    text(3, QStringLiteral("revisionnumber"), QString::number(meta.RevisionNumber));
    text(3, QStringLiteral("referencecode"), meta.ReferenceCode);
    text(3, QStringLiteral("profile"), meta.Profile);
    close(2);
    // The author's name is TranslatorName, the same value written under translator below.
    open(2, QStringLiteral("author"));
    text(3, QStringLiteral("name"), meta.TranslatorName);
    close(2);
    open(2, QStringLiteral("editor"));
    text(3, QStringLiteral("name"), meta.EditorName);
    text(3, QStringLiteral("contactdetails"), meta.EditorContactDetails);
    close(2);
    open(2, QStringLiteral("translator"));
    text(3, QStringLiteral("name"), meta.TranslatorName);
    text(3, QStringLiteral("contactdetails"), meta.TranslatorContactDetails);
    close(2);
    open(2, QStringLiteral("publisher"));
    text(3, QStringLiteral("name"), meta.PublisherName);
    close(2);
    open(2, QStringLiteral("language"));
    m_xml.writeAttribute(QStringLiteral("code"), xmlText(meta.LanguageCode));
    m_xml.writeCharacters(xmlText(meta.Language));
    m_xml.writeEndElement();

    // When GetStatistics returns false, start, stop and length all stay ZeroClockText. Otherwise
    // Length is the stop minus the start counted in whole frames and converted back to
    // milliseconds, not the raw millisecond difference.
    int32_t start = 0, stop = 0;
    QString startText = Core::ZeroClockText, stopText = Core::ZeroClockText,
            lengthText = Core::ZeroClockText;
    if (doc.GetStatistics(start, stop, settings.IncludeZeroSubtitle)) {
        startText = Core::ConvertMilisecToISOStr(start);
        stopText = Core::ConvertMilisecToISOStr(stop);
        lengthText = Core::ConvertMilisecToISOStr(
            Core::FramesToMs(Core::MsToFrames(stop) - Core::MsToFrames(start)));
    }
    open(2, QStringLiteral("statistics"));
    text(3, QStringLiteral("SubtitleCount"), QString::number(doc.Count()));
    text(3, QStringLiteral("StartTime"), startText);
    text(3, QStringLiteral("StopTime"), stopText);
    text(3, QStringLiteral("Length"), lengthText);
    close(2);
    open(2, QStringLiteral("video"));
    text(3, QStringLiteral("path"), meta.VideoPath);
    close(2);
    // The date is the moment of building, taken from MetaData's clock, not a stored metadata
    // value.
    text(2, QStringLiteral("date"), Core::DateTimeToISOStr(Core::MetaData::Clock()()));
    text(2, QStringLiteral("comment"), meta.Comment);
    if (!settings.SourceFile.isEmpty())
        text(2, QStringLiteral("sourcefile"), settings.SourceFile);
    close(1);
}

void Writer::subtitle(const MQText &record, const UsfWriteSettings &settings)
{
    open(2, QStringLiteral("subtitle"));
    m_xml.writeAttribute(QStringLiteral("start"), Core::ConvertMilisecToISOStr(record.InCue));
    m_xml.writeAttribute(QStringLiteral("stop"), Core::ConvertMilisecToISOStr(record.OutCue));
    if (record.TextType == Core::MQTextType::Teletext)
        m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("closed"));
    // Leading empty rows are skipped, so the first text element starts at the first non-empty row.
    // Every later row, empty ones included, is written and gets its own br. A record whose rows
    // are all empty gets no text element.
    int row = 0;
    while (row < Core::MaxLines && record.Lines[size_t(row)].isEmpty())
        ++row;
    // One text element per run of rows with the same justification.
    while (row < Core::MaxLines) {
        const uint8_t justification = normalised(record.Alignment[size_t(row)]);
        int last = row;
        // Extends the run while the next row's normalised justification matches. For example, rows
        // aligned left, left, centre from the first row give a BottomLeft element for the first
        // two rows and a BottomCenter element for the third.
        while (last + 1 < Core::MaxLines &&
               normalised(record.Alignment[size_t(last + 1)]) == justification)
            ++last;
        textElement(record, row, last, settings.SpacedItalics);
        row = last + 1;
    }
    // The notes follow the text elements as a comment child, written only when they are not empty.
    if (!record.Notes.isEmpty())
        text(3, QStringLiteral("comment"), record.Notes);
    close(2);
}

// In the stored line text, '<' and '>' start and end italics, which become i elements. Stored tag
// markers index record.Tags and become the elements their tag text parses to. openElements mirrors
// the writer's element stack inside this text element, so every element can be closed innermost
// first.
void Writer::textElement(const MQText &record, int first, int last, bool spaced)
{
    open(3, QStringLiteral("text"));
    m_xml.writeAttribute(QStringLiteral("alignment"),
                         alignmentName(normalised(record.Alignment[size_t(first)])));
    QStringList openElements;
    QString pending;
    for (int row = first; row <= last; ++row) {
        const QString &line = record.Lines[size_t(row)];
        const qsizetype n = line.size();
        for (qsizetype p = 0; p < n; ++p) {
            const QChar c = line[p];
            if (c == u'<') {
                // With spaced italics, a space is written before an italic start that is not at
                // the start of its row. Likewise, one follows an italic end that is not at the end
                // of its row. For example, "a<b>c" becomes "a <i>b</i> c".
                if (spaced && p > 0)
                    pending += u' ';
                flush(pending);
                m_xml.writeStartElement(QStringLiteral("i"));
                openElements.append(QStringLiteral("i"));
            } else if (c == u'>') {
                // An italic end closes whatever was opened inside the italic run; a stray one
                // has nothing to close.
                const qsizetype italic = openElements.lastIndexOf(QStringLiteral("i"));
                if (italic < 0)
                    continue;
                flush(pending);
                // Closes everything opened after the last i, then the i itself. For example, a
                // stack of i then font closes font and then i, keeping the nesting well-formed.
                while (openElements.size() > italic) {
                    m_xml.writeEndElement();
                    openElements.removeLast();
                }
                if (spaced && p < n - 1)
                    pending += u' ';
            } else if (Core::IsStoredTagMarker(c)) {
                const int index = Core::TagIndexOfMarker(c);
                const auto element =
                    index < record.Tags.size() ? ParseTagText(record.Tags[index]) : std::nullopt;
                if (!element) {
                    m_op.warn(BadTagName);
                    continue;
                }
                flush(pending);
                // Only the innermost open element is compared. A tag with the same name as it,
                // such as a second colour, replaces it instead of nesting inside it.
                if (!openElements.isEmpty() && openElements.last() == element->name) {
                    m_xml.writeEndElement();
                    openElements.removeLast();
                }
                m_xml.writeStartElement(element->name);
                for (const auto &attribute : element->attributes)
                    m_xml.writeAttribute(attribute.first, xmlText(attribute.second));
                openElements.append(element->name);
            } else if (c.isHighSurrogate() && p + 1 < n && line[p + 1].isLowSurrogate()) {
                pending += c;
                pending += line[++p];
            } else if (!c.isSurrogate() && isXmlChar(c.unicode())) {
                pending += c;
            }
        }
        // Text still pending is written before the row's br, so it stays on its own row.
        flush(pending);
        // A colour or an italic ends with its row: left open, the rows below would take it in
        // other readers and in ours.
        if (row < last) {
            while (!openElements.isEmpty()) {
                m_xml.writeEndElement();
                openElements.removeLast();
            }
        }
        // Every row, the last included, ends with a br.
        m_xml.writeStartElement(QStringLiteral("br"));
        m_xml.writeCharacters(QString()); // "<br></br>", as our files always had
        m_xml.writeEndElement();
    }
    // Elements still open on the last row are closed before the text element ends.
    while (!openElements.isEmpty()) {
        m_xml.writeEndElement();
        openElements.removeLast();
    }
    m_xml.writeEndElement();
}

} // namespace

// Works on a copy of the metadata, so the defaults filled in here never change the document. For
// example, an empty Title with fileName "/x/ep1.usf" becomes "ep1.usf".
QByteArray BuildUSFDocument(const Core::TMemManager &document, const QString &fileName,
                            const UsfWriteSettings &settings, FormatOperation &op,
                            Core::MetaData *written)
{
    Core::MetaData meta;
    document.GetMetaData().AssignTo(meta);
    if (meta.Title.isEmpty())
        meta.Title =
            QFileInfo(settings.SourceFile.isEmpty() ? fileName : settings.SourceFile).fileName();
    if (meta.Language.isEmpty())
        meta.Language = settings.LocaleLanguageName;
    if (meta.LanguageCode.isEmpty())
        meta.LanguageCode = settings.LocaleLanguageCode;
    QByteArray out;
    // The reservation is only a starting capacity of 256 bytes plus 160 per record; a longer
    // document simply grows.
    out.reserve(256 + qsizetype(document.Count()) * 160);
    Writer writer(out, op);
    writer.document(document, meta, settings);
    if (written)
        meta.AssignTo(*written);
    return out;
}

bool WriteUSFFile(const QString &fileName, const Core::TMemManager &document,
                  const UsfWriteSettings &settings, FormatOperation &op, Core::MetaData *written)
{
    const QByteArray bytes = BuildUSFDocument(document, fileName, settings, op, written);
    // The whole document is built in memory before the atomic write. Progress is reset to 0
    // whether the write succeeded or not.
    const bool ok = op.succeeded(WriteFileAtomically(fileName, bytes));
    op.progress(0);
    return ok;
}

} // namespace Mq::Formats::Usf
