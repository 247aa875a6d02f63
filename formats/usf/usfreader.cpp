// SPDX-License-Identifier: GPL-3.0-or-later
#include "usfreader.h"

#include "safexml.h"
#include "tagtext.h"

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <core/timecode.h>
#include <core/unicodeutils.h>
#include <formats/common/atomicfile.h>

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace Mq::Formats::Usf {

using Core::MQText;

namespace {

const QString TooManyTags =
    QStringLiteral("A subtitle had more than 256 formatting tags; the extra tags were dropped.");

// The elements the reader acts on; every other name is Other.
enum class El : uint8_t {
    Other,
    Subtitle,
    I,
    Font,
    Br,
    Text,
    Metadata,
    Comment,
    N,
    B,
    U,
    SubtitleCount,
    Title,
    TranslatedEpisode,
    OriginalTitle,
    OriginalEpisode,
    Language,
    Date,
    Name,
    ContactDetails,
    Editor,
    Translator,
    Publisher,
    Author,
    Additional,
    ProgramStartTime,
    RevisionNumber,
    ReferenceCode,
    Profile,
    Video,
    SourceFile,
    Path
};

El elementOf(QStringView name)
{
    // Looked up for every element of the file: no allocation, cheapest test first.
    static const std::pair<QLatin1StringView, El> names[] = {
        {QLatin1StringView("i"), El::I},
        {QLatin1StringView("br"), El::Br},
        {QLatin1StringView("text"), El::Text},
        {QLatin1StringView("subtitle"), El::Subtitle},
        {QLatin1StringView("font"), El::Font},
        {QLatin1StringView("comment"), El::Comment},
        {QLatin1StringView("metadata"), El::Metadata},
        {QLatin1StringView("n"), El::N},
        {QLatin1StringView("b"), El::B},
        {QLatin1StringView("u"), El::U},
        {QLatin1StringView("SubtitleCount"), El::SubtitleCount},
        {QLatin1StringView("title"), El::Title},
        {QLatin1StringView("translatedepisode"), El::TranslatedEpisode},
        {QLatin1StringView("originaltitle"), El::OriginalTitle},
        {QLatin1StringView("originalepisode"), El::OriginalEpisode},
        {QLatin1StringView("language"), El::Language},
        {QLatin1StringView("date"), El::Date},
        {QLatin1StringView("name"), El::Name},
        {QLatin1StringView("contactdetails"), El::ContactDetails},
        {QLatin1StringView("editor"), El::Editor},
        {QLatin1StringView("translator"), El::Translator},
        {QLatin1StringView("publisher"), El::Publisher},
        {QLatin1StringView("author"), El::Author},
        {QLatin1StringView("additional"), El::Additional},
        {QLatin1StringView("programstarttime"), El::ProgramStartTime},
        {QLatin1StringView("revisionnumber"), El::RevisionNumber},
        {QLatin1StringView("referencecode"), El::ReferenceCode},
        {QLatin1StringView("profile"), El::Profile},
        {QLatin1StringView("video"), El::Video},
        {QLatin1StringView("path"), El::Path},
        {QLatin1StringView("sourcefile"), El::SourceFile},
    };
    for (const auto &[text, element] : names)
        if (text.size() == name.size() && text == name)
            return element;
    return El::Other;
}

// Whitespace inside these is text; elsewhere it is layout.
bool isPreserving(El e)
{
    return e == El::N || e == El::I || e == El::B || e == El::U || e == El::Text || e == El::Br ||
           e == El::Comment;
}

bool allDigits(QStringView s, qsizetype minLength, qsizetype maxLength)
{
    if (s.size() < minLength || s.size() > maxLength)
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString withCrLf(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s.replace(u'\n', QStringLiteral("\r\n"));
}

class Reader
{
public:
    Reader(QIODevice &input, Core::TMemManager *document, Core::MetaData &meta, FormatOperation &op)
        : m_input(input), m_xml(&input), m_document(document), m_meta(meta), m_op(op)
    {
        PrepareSafeReader(m_xml);
    }

    // True when the document was read whole (or, header only, up to the end of the metadata).
    bool run();
    QString errorMessage() const
    {
        return QStringLiteral("There was an error parsing xml file the reason was: ") +
               m_xml.errorString() + QStringLiteral(", At line: ") +
               QString::number(m_xml.lineNumber()) + QStringLiteral(", At lineposition: ") +
               QString::number(m_xml.columnNumber());
    }
    bool hasError() const { return m_xml.hasError(); }
    // The root element's name when it is not USFSubtitles.
    const QString &notUsf() const { return m_notUsf; }
    const MQText &underConstruction() const { return m_current; }

private:
    void attributes(bool keepText);
    void startElement(El element);
    void characters(QStringView text);
    // False to stop reading (header only, end of the metadata).
    bool endElement();
    int32_t cue(QStringView value);
    void insertLine();
    void carryInlineElements();

    QIODevice &m_input;
    QXmlStreamReader m_xml;
    Core::TMemManager *m_document; // null when reading the header only
    Core::MetaData &m_meta;
    FormatOperation &m_op;
    std::vector<El> m_stack;
    int m_preserving = 0; // open elements that keep whitespace
    // An open i or font element, innermost last.
    struct Inline
    {
        El element;   // I or Font; Other for an italic around whole subtitles
        int tag = -1; // a font's tag index (-1: its tag was not kept)
        // Not yet in the text of the row being read: it was opened on a row above, or (a font)
        // an inner font ended.
        bool carried = false;
    };
    // Another tool's italic or colour may span a br, and a colour may enclose a font that ended:
    // the text that follows starts with the carried italic and colour again, or it would lose
    // them. A row of this program never leaves either open at its br.
    std::vector<Inline> m_inline;
    QString m_text;
    QString m_attributeText;
    MQText m_current = Core::InitMQText();
    uint8_t m_alignment = Core::subLeft;
    bool m_metadataDone = false;
    int m_read = 0;
    QString m_notUsf;
};

bool Reader::run()
{
    // The stream reader decodes a whole buffer before it finds that the bytes are no text at all,
    // which takes many seconds on a large file of something else: such a file is refused from its
    // first bytes.
    if (!BeginsLikeXml(m_input.peek(XmlSniffBytes))) {
        m_xml.raiseError(QStringLiteral("The file is not XML: it does not begin with a tag"));
        return false;
    }
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (!CheckSafeToken(m_xml))
            break;
        if (token == QXmlStreamReader::Characters) {
            characters(m_xml.text());
        } else if (token == QXmlStreamReader::StartElement) {
            if (m_stack.empty() && m_xml.qualifiedName() != u"USFSubtitles") {
                m_notUsf = m_xml.qualifiedName().toString();
                return false;
            }
            const El element = elementOf(m_xml.qualifiedName());
            attributes(element == El::Font);
            startElement(element);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!endElement())
                return true;
            if (m_op.cancelled())
                return false;
            if (isPreserving(m_stack.back()))
                --m_preserving;
            m_stack.pop_back();
        }
    }
    return !m_xml.hasError() && m_document != nullptr;
}

int32_t Reader::cue(QStringView value)
{
    int32_t ms = -1;
    if (value == Core::EmptyTimeCode)
        return -1;
    if (!ParseClockTime(value, ms)) {
        m_op.warn(
            QStringLiteral("The time \"%1\" is not valid; the cue was left unset.").arg(value));
        return -1;
    }
    // Zero marks an unset cue, except on the first subtitle.
    return ms == 0 && m_read > 0 ? -1 : ms;
}

void Reader::attributes(bool keepText)
{
    m_attributeText.clear();
    for (const QXmlStreamAttribute &a : m_xml.attributes()) {
        const QStringView name = a.qualifiedName();
        const QStringView value = a.value();
        if (keepText) {
            if (!m_attributeText.isEmpty())
                m_attributeText += u' ';
            m_attributeText += AttributeText(name.toString(), value.toString());
        }
        if (!m_metadataDone && name == u"code")
            m_meta.LanguageCode = value.toString();
        if (name == u"start") {
            m_current.InCue = cue(value);
        } else if (name == u"stop") {
            m_current.OutCue = cue(value);
        } else if (name == u"alignment") {
            if (value == u"BottomLeft")
                m_alignment = Core::subLeft;
            else if (value == u"BottomCenter")
                m_alignment = Core::subCenter;
            else if (value == u"BottomRight")
                m_alignment = Core::subRight;
            else if (value == u"BottomCenteredLeft")
                m_alignment = Core::subCenteredLeft;
        } else if (name == u"type") {
            m_current.TextType =
                value == u"closed" ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
        }
    }
}

void Reader::startElement(El element)
{
    m_stack.push_back(element);
    if (isPreserving(element))
        ++m_preserving;
    if (element == El::I) {
        m_text += u'<';
        m_inline.push_back({El::I});
    } else if (element == El::Font) {
        const QString tag = QStringLiteral("font ") + m_attributeText;
        qsizetype index = m_current.Tags.size();
        if (index >= Core::MaxTags) {
            index = m_current.Tags.indexOf(tag);
            if (index < 0) {
                m_op.warn(TooManyTags);
                m_inline.push_back({El::Font});
                return;
            }
        } else {
            m_current.Tags.append(tag);
        }
        m_inline.push_back({El::Font, int(index)});
        m_text += Core::TagMarker(int(index));
    }
}

void Reader::characters(QStringView text)
{
    if (m_preserving == 0 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return;
    if (!m_metadataDone && !m_stack.empty()) {
        const El current = m_stack.back();
        const El parent = m_stack.size() >= 2 ? m_stack[m_stack.size() - 2] : El::Other;
        bool ok = false;
        if (current == El::SubtitleCount) {
            const int count = text.trimmed().toInt(&ok);
            m_meta.SubtitleCount = ok ? count : -1;
        } else if (current == El::Title) {
            m_meta.Title = text.toString();
        } else if (current == El::TranslatedEpisode) {
            m_meta.Episode = text.toString();
        } else if (current == El::OriginalTitle) {
            m_meta.OriginalTitle = text.toString();
        } else if (current == El::OriginalEpisode) {
            m_meta.OriginalEpisode = text.toString();
        } else if (current == El::Language) {
            m_meta.Language = text.toString();
        } else if (current == El::Date) {
            m_meta.Date = Core::ISOStrToDateTime(text.trimmed().toString());
        } else if (current == El::Comment) {
            m_meta.Comment = withCrLf(text.toString());
        } else if (current == El::SourceFile) {
            m_meta.FileName = text.toString();
        } else if (current == El::Name) {
            if (parent == El::Editor)
                m_meta.EditorName = text.toString();
            else if (parent == El::Translator || parent == El::Author)
                m_meta.TranslatorName = text.toString();
            else if (parent == El::Publisher)
                m_meta.PublisherName = text.toString();
        } else if (current == El::ContactDetails) {
            if (parent == El::Editor)
                m_meta.EditorContactDetails = text.toString();
            else if (parent == El::Translator)
                m_meta.TranslatorContactDetails = text.toString();
        } else if (parent == El::Additional) {
            if (current == El::ProgramStartTime) {
                int32_t ms = -1;
                if (ParseClockTime(text.trimmed(), ms))
                    m_meta.StartTimeCode = ms;
                else
                    m_op.warn(QStringLiteral("The program start time \"%1\" is not valid and was "
                                             "ignored.")
                                  .arg(text));
            } else if (current == El::RevisionNumber) {
                const int revision = text.trimmed().toInt(&ok);
                if (ok)
                    m_meta.RevisionNumber = revision;
                else
                    m_op.warn(QStringLiteral("The revision number \"%1\" is not a whole number "
                                             "and was ignored.")
                                  .arg(text));
            } else if (current == El::ReferenceCode) {
                m_meta.ReferenceCode = text.toString();
            } else if (current == El::Profile) {
                m_meta.Profile = text.toString();
            }
        } else if (current == El::Path && parent == El::Video) {
            m_meta.VideoPath = text.toString();
        }
    }
    m_text.remove(u'\n');
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); }))
        carryInlineElements();
    m_text += text;
}

void Reader::carryInlineElements()
{
    // One '<' for the carried italics, none when the row has opened one of its own; the colour
    // is the innermost font's.
    bool italic = std::any_of(m_inline.cbegin(), m_inline.cend(),
                              [](const Inline &e) { return e.element == El::I && !e.carried; });
    const Inline *colour = nullptr;
    for (const Inline &e : m_inline)
        if (e.element == El::Font)
            colour = &e;
    for (Inline &e : m_inline) {
        if (!e.carried)
            continue;
        e.carried = false;
        if (e.element == El::I && !italic) {
            m_text += u'<';
            italic = true;
        } else if (&e == colour && e.tag >= 0) {
            m_text += Core::TagMarker(e.tag);
        }
    }
}

void Reader::insertLine()
{
    // Earlier lines move up; a thirteenth pushes the first out.
    std::move(m_current.Lines.begin() + 1, m_current.Lines.end(), m_current.Lines.begin());
    std::move(m_current.Alignment.begin() + 1, m_current.Alignment.end(),
              m_current.Alignment.begin());
    m_current.Lines[Core::MaxLines - 1] = m_text.remove(u'\r').remove(u'\n');
    m_current.Alignment[Core::MaxLines - 1] = m_alignment;
    m_text.clear();
}

bool Reader::endElement()
{
    const El name = m_stack.back();
    if (name == El::Subtitle) {
        if (m_document)
            m_document->Add(m_current);
        m_current = Core::InitMQText();
        // A font around subtitles names a tag of the one that ended, not of the next; an italic
        // around them is not carried into the next one either.
        for (Inline &e : m_inline) {
            e.tag = -1;
            e.carried = false;
            if (e.element == El::I)
                e.element = El::Other;
        }
        ++m_read;
        if (m_meta.SubtitleCount > 0)
            m_op.progressOf(m_read, m_meta.SubtitleCount);
    } else if (name == El::I) {
        // An italic that ends before the row has text ended with the row above.
        if (m_inline.empty() || (m_inline.back().element == El::I && !m_inline.back().carried))
            m_text += u'>';
        if (!m_inline.empty())
            m_inline.pop_back();
    } else if (name == El::Br) {
        insertLine();
        for (Inline &e : m_inline)
            e.carried = true;
    } else if (name == El::Font) {
        if (!m_inline.empty())
            m_inline.pop_back();
        const auto outer = std::find_if(m_inline.rbegin(), m_inline.rend(),
                                        [](const Inline &e) { return e.element == El::Font; });
        if (outer != m_inline.rend())
            outer->carried = true;
    } else if (name == El::Text) {
        // Other programs end the last line with the element instead of a br.
        if (std::any_of(m_text.cbegin(), m_text.cend(), [](QChar c) { return !c.isSpace(); }))
            insertLine();
        m_text.clear();
    } else if (name == El::Metadata) {
        if (!m_document)
            return false;
        m_text.clear();
        m_metadataDone = true;
    } else if (name == El::Comment && m_metadataDone) {
        m_current.Notes = withCrLf(m_text);
        // The note's text must not run into the next subtitle's first line.
        m_text.clear();
    }
    return true;
}

} // namespace

bool ParseClockTime(QStringView text, int32_t &ms)
{
    const QList<QStringView> parts = text.trimmed().split(u':');
    if (parts.size() != 3)
        return false;
    QStringView seconds = parts[2], fraction;
    const qsizetype dot = std::max(seconds.indexOf(u'.'), seconds.indexOf(u','));
    if (dot >= 0) {
        fraction = seconds.mid(dot + 1);
        seconds = seconds.left(dot);
        if (!allDigits(fraction, 1, 3))
            return false;
    }
    if (!allDigits(parts[0], 1, 3) || !allDigits(parts[1], 1, 2) || !allDigits(seconds, 1, 2))
        return false;
    const int64_t hours = parts[0].toLongLong(), minutes = parts[1].toLongLong(),
                  secs = seconds.toLongLong();
    int64_t millis = 0;
    if (!fraction.isEmpty())
        millis = fraction.toLongLong() * (fraction.size() == 1   ? 100
                                          : fraction.size() == 2 ? 10
                                                                 : 1);
    const int64_t total = ((hours * 60 + minutes) * 60 + secs) * 1000 + millis;
    if (total > INT32_MAX)
        return false;
    ms = int32_t(total);
    return true;
}

namespace {

QString notUsfMessage(const QString &root)
{
    return QStringLiteral("The file is not a USF subtitle file: its XML root element is \"%1\", "
                          "not \"USFSubtitles\".")
        .arg(root.left(40));
}

bool readWhole(QIODevice &input, Core::TMemManager &document, Core::MetaData &meta,
               FormatOperation &op)
{
    meta.Clear();
    Reader reader(input, &document, meta, op);
    const bool ok = reader.run();
    if (reader.hasError()) {
        document.Add(reader.underConstruction());
        // The reason goes back with the failed read; the caller shows it.
        op.warn(reader.errorMessage());
    } else if (!reader.notUsf().isEmpty()) {
        op.warn(notUsfMessage(reader.notUsf()));
    }
    op.progress(0);
    return ok;
}

bool readBytes(const QByteArray &bytes, Core::TMemManager &document, Core::MetaData &meta,
               FormatOperation &op)
{
    // Through a device: the stream reader tokenizes a device's data block by block, which is
    // several times faster on large files than handing it the whole array.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readWhole(buffer, document, meta, op);
}

} // namespace

bool BeginsLikeXml(QByteArrayView head)
{
    int unit = 1, at = 0; // code unit size and the offset of the ASCII byte within a unit
    if (head.startsWith("\xEF\xBB\xBF")) {
        head = head.sliced(3);
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        unit = 2;
        at = head[0] == '\xFF' ? 0 : 1;
        head = head.sliced(2);
    } else if (head.size() >= 2 && (head[0] == '\0') != (head[1] == '\0')) {
        // UTF-16 without a byte-order mark: every ASCII character has a zero byte beside it.
        unit = 2;
        at = head[0] == '\0' ? 1 : 0;
    }
    for (qsizetype i = 0; i + unit <= head.size(); i += unit) {
        if (unit == 2 && head[i + 1 - at] != '\0')
            return false;
        const char c = head[i + at];
        if (c == '<')
            return true;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    // A short file that is empty or blank: the parser says what it lacks. A long blank stretch is
    // refused like other content, as the stream reader crawls through blanks.
    return head.size() < XmlSniffBytes;
}

bool ReadUSF(QIODevice &input, Core::TMemManager &document, Core::MetaData &meta,
             FormatOperation &op)
{
    return readWhole(input, document, meta, op);
}

bool ReadUSF(QByteArrayView data, Core::TMemManager &document, Core::MetaData &meta,
             FormatOperation &op)
{
    return readBytes(QByteArray::fromRawData(data.data(), data.size()), document, meta, op);
}

bool ReadUSFFile(const QString &fileName, Core::TMemManager &document, Core::MetaData &meta,
                 FormatOperation &op)
{
    QFile file(fileName);
    if (!op.succeeded(OpenFileForReading(file, MaxUsfFileSize)))
        return false;
    // A pipe has no size to check beforehand: it is read whole, up to the limit.
    if (file.isSequential()) {
        const Core::Result<QByteArray> bytes = ReadWholeFile(file, MaxUsfFileSize);
        return op.succeeded(bytes) && readBytes(bytes.value(), document, meta, op);
    }
    // One pass: the file is parsed as it is read, never held whole.
    return readWhole(file, document, meta, op);
}

bool ReadUSFHeader(QIODevice &input, Core::MetaData &meta, FormatOperation &op)
{
    meta.Clear();
    Reader reader(input, nullptr, meta, op);
    const bool ok = reader.run();
    if (reader.hasError())
        op.warn(reader.errorMessage());
    else if (!reader.notUsf().isEmpty())
        op.warn(notUsfMessage(reader.notUsf()));
    op.progress(0);
    return ok;
}

bool ReadUSFHeaderFile(const QString &fileName, Core::MetaData &meta, FormatOperation &op)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        op.warn(QStringLiteral("The file \"%1\" could not be opened: %2.")
                    .arg(fileName, file.errorString()));
        return false;
    }
    return ReadUSFHeader(file, meta, op);
}

} // namespace Mq::Formats::Usf
