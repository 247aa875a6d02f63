// SPDX-License-Identifier: GPL-3.0-or-later
#include "autotranslate.h"

#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/taggedtext.h>
#include <core/unicodeutils.h>
#include <platform/http/httpclient.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>

namespace Mq::Editing::Translate {

namespace {

// Subtitle text keeps each line followed by this pair. Protection removes the last one before
// sending, and Translate appends exactly one to its result.
const QString CrLf = QStringLiteral("\r\n");
// The answer of one subtitle is never longer than this many characters.
constexpr qsizetype MaxAnswerChars = 4000;

QString withoutLastBreak(QString text)
{
    // Only one trailing pair goes. For example, "a\r\nb\r\n" becomes "a\r\nb", and "a\r\n\r\n"
    // becomes "a\r\n".
    if (text.endsWith(CrLf))
        text.chop(2);
    return text;
}

// Outside text for a message: one line, bounded, without control characters.
QString quoted(const QString &text)
{
    QString s;
    // At most 300 characters are taken before the loop. Each non-printable character, newlines
    // included, becomes a blank, so the message stays on one line; simplified() then trims it and
    // collapses runs of blanks.
    for (QChar c : text.left(300))
        s += c.isPrint() ? c : QChar(u' ');
    return s.simplified();
}

QString unreadable(Service service)
{
    return service == Service::Google
               ? QStringLiteral(
                     "Error using google translate, the service's answer could not be read.")
               : QStringLiteral(
                     "Error using Bing translate, the service's answer could not be read.");
}

// The characters a translation must give back as it got them: the protection characters and the
// tag markers, counted one by one.
QString protectedCharacters(const QString &text)
{
    // Only the three protection characters and stored tag markers are collected. Sorting turns the
    // comparison in Translate into a count of each character with order ignored: an answer that
    // moves a marker still matches, but one that drops or doubles it does not.
    QString marks;
    for (QChar c : text)
        if (c == QChar(ItalicOpenMark) || c == QChar(ItalicCloseMark) ||
            c == QChar(LineBreakMark) || Core::IsStoredTagMarker(c))
            marks += c;
    std::sort(marks.begin(), marks.end());
    return marks;
}

QString serviceName(Service service)
{
    return service == Service::Google ? QStringLiteral("google") : QStringLiteral("Bing");
}

} // namespace

// The count gives every subtitle, but at most the first 20 numbers are listed. For example, 25
// subtitles give "25 subtitle(s)" followed by twenty numbers and "...".
QString KeptOriginalMessage(const QList<int> &subtitles)
{
    QStringList numbers;
    for (int i : subtitles.mid(0, 20))
        numbers << QString::number(i);
    if (subtitles.size() > 20)
        numbers << QStringLiteral("...");
    return QStringLiteral("The translation service dropped or changed the italics, tags or line "
                          "breaks of %1 subtitle(s); they keep their original text: %2.")
        .arg(subtitles.size())
        .arg(numbers.join(QStringLiteral(", ")));
}

QString ProtectGoogle(const QString &text)
{
    // The last break is dropped first, so no break mark trails the text. For example,
    // "<Hi>\r\nyou\r\n" becomes open mark, "Hi", close mark, break mark, "you".
    QString s = withoutLastBreak(text);
    s.replace(u'<', QChar(ItalicOpenMark));
    s.replace(u'>', QChar(ItalicCloseMark));
    // Both the Unicode line separator and CR LF become the same break mark, so Restore gives both
    // back as CR LF.
    s.replace(QChar(0x2028), QChar(LineBreakMark));
    s.replace(CrLf, QString(QChar(LineBreakMark)));
    return s;
}

QString ProtectBing(const QString &text)
{
    // Unlike ProtectGoogle, a U+2028 is sent as it is here; Restore still turns it into a line
    // break.
    QString s = withoutLastBreak(text);
    s.replace(u'<', QString(QChar(ItalicOpenMark)) + u' ');
    s.replace(u'>', QString(u' ') + QChar(ItalicCloseMark));
    s.replace(CrLf, QString(QChar(LineBreakMark)));
    return s;
}

QString Restore(const QString &answer)
{
    // The order matters. A mark with the blank ProtectBing put beside it is removed as a pair
    // before bare marks are handled, so the blank does not stay in the subtitle; bare marks then
    // cover answers from Google.
    QString s = answer;
    s.replace(QString(QChar(ItalicOpenMark)) + u' ', QStringLiteral("<"));
    s.replace(QChar(ItalicOpenMark), u'<');
    s.replace(QString(u' ') + QChar(ItalicCloseMark), QStringLiteral(">"));
    s.replace(QChar(ItalicCloseMark), u'>');
    // The word is read as a break mark, as Translate also does before it counts the marks.
    s.replace(QStringLiteral("MARROWQUILLNEWLINE"), QString(QChar(LineBreakMark)));
    // A blank the service put on either side of a break mark is dropped, so no line starts or ends
    // with it.
    s.replace(QString(u' ') + QChar(LineBreakMark), QString(QChar(LineBreakMark)));
    s.replace(QString(QChar(LineBreakMark)) + u' ', QString(QChar(LineBreakMark)));
    // A backslash-quote becomes a plain quote once; the result is not unescaped again.
    s.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    // Every break form becomes one '\n' first. CR LF is handled before a lone CR, so "\r\n" yields
    // one break, not two.
    s.replace(CrLf, QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QChar(0x2028), u'\n');
    s.replace(QChar(LineBreakMark), u'\n');
    QString out;
    out.reserve(s.size());
    // '\n' and '\t' are themselves Other_Control characters, so they are tested first. Each '\n'
    // becomes CR LF and each tab a blank; every other control character is dropped.
    for (QChar c : s) {
        if (c == u'\n')
            out += CrLf;
        else if (c == u'\t')
            out += u' ';
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

ServiceSettings ServiceSettings::FromStore(Core::TRegistryManager &store)
{
    // Values are trimmed. An empty or missing address keeps the default from the struct. The from
    // and to fields stay empty here, so the caller must set them before building a request.
    ServiceSettings s;
    s.googleKey = store.Read(QStringLiteral("TranslateGoogleKey")).trimmed();
    s.bingAppId = store.Read(QStringLiteral("TranslateBingAppId")).trimmed();
    const QString google = store.Read(QStringLiteral("TranslateGoogleAddress")).trimmed();
    if (!google.isEmpty())
        s.googleAddress = google;
    const QString bing = store.Read(QStringLiteral("TranslateBingAddress")).trimmed();
    if (!bing.isEmpty())
        s.bingAddress = bing;
    return s;
}

QUrl BuildGoogleUrl(const ServiceSettings &settings, const QString &protectedText)
{
    // The key and the text go through UrlEncodeUtf8, so an '&' or '=' in them cannot split the
    // query. The from and to values are added as they are, as the plain codes the struct holds.
    QUrl url(settings.googleAddress);
    url.setQuery(QStringLiteral("key=") +
                     QString::fromLatin1(Core::UrlEncodeUtf8(settings.googleKey, true)) +
                     QStringLiteral("&format=text&q=") +
                     QString::fromLatin1(Core::UrlEncodeUtf8(protectedText, true)) +
                     QStringLiteral("&source=") + settings.from + QStringLiteral("&target=") +
                     settings.to,
                 QUrl::StrictMode);
    return url;
}

QUrl BuildBingUrl(const ServiceSettings &settings, const QString &protectedText)
{
    // This builds the same parts as the Google address, under the parameter names and order the
    // Microsoft service takes.
    QUrl url(settings.bingAddress);
    url.setQuery(QStringLiteral("appId=") +
                     QString::fromLatin1(Core::UrlEncodeUtf8(settings.bingAppId, true)) +
                     QStringLiteral("&from=") + settings.from + QStringLiteral("&to=") +
                     settings.to + QStringLiteral("&text=") +
                     QString::fromLatin1(Core::UrlEncodeUtf8(protectedText, true)),
                 QUrl::StrictMode);
    return url;
}

Answer ReadGoogleAnswer(const Platform::Http::HttpResult &reply)
{
    Answer a;
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(reply.body, &parseError);
    // The error object is checked before reply.ok, so the service's own reason wins over the
    // client's HTTP error text when both exist.
    const bool isJson = parseError.error == QJsonParseError::NoError;
    // The service answers a refused key or an unpaid account with an error object.
    // The service answers a refused key, a missing key or a spent quota with an error object
    // whose message says which; the subtitler needs that reason to mend the setting.
    if (isJson && json.isObject() && json.object().contains(QLatin1String("error"))) {
        const QJsonObject error = json.object().value(QLatin1String("error")).toObject();
        const QString message = quoted(error.value(QLatin1String("message")).toString());
        // When the object has no numeric code, the HTTP status stands in. For example,
        // {"error":{"code":403,"message":"API key not valid"}} gives "Error using google
        // translate: API key not valid (HTTP 403)".
        const int code = error.value(QLatin1String("code")).toInt(reply.httpStatus);
        if (message.isEmpty()) {
            a.error = GooglePaidAccountError;
        } else {
            a.error = QStringLiteral("Error using google translate: ") + message;
            if (code > 0)
                a.error += QStringLiteral(" (HTTP %1)").arg(code);
        }
        return a;
    }
    // A failed reply without an error object reports the client's error text.
    if (!reply.ok) {
        a.error = QStringLiteral("Error using google translate: ") + reply.errorText;
        return a;
    }
    if (!isJson) {
        a.error = unreadable(Service::Google);
        return a;
    }
    // In the object form, any missing step on the path yields an undefined value. Anything other
    // than a string is reported as no translation.
    if (json.isObject()) {
        // {"data":{"translations":[{"translatedText":"..."}]}}
        const QJsonValue first = json.object()
                                     .value(QLatin1String("data"))
                                     .toObject()
                                     .value(QLatin1String("translations"))
                                     .toArray()
                                     .at(0);
        const QJsonValue text = first.toObject().value(QLatin1String("translatedText"));
        if (!text.isString()) {
            a.error = NoTranslationError;
            return a;
        }
        a.text = text.toString();
    } else {
        // The short form: [[["piece","source",...],["piece",...]],...]
        const QJsonArray pieces = json.array().at(0).toArray();
        // Each piece's first element is appended in order. A piece whose first element is not a
        // string makes the whole answer unreadable.
        for (const QJsonValue &piece : pieces) {
            const QJsonValue text = piece.toArray().at(0);
            if (!text.isString()) {
                a.error = unreadable(Service::Google);
                return a;
            }
            a.text += text.toString();
        }
        // An empty outer array, or a first element that is not an array, leaves no pieces and
        // counts as no translation.
        if (pieces.isEmpty()) {
            a.error = NoTranslationError;
            return a;
        }
    }
    a.ok = true;
    return a;
}

Answer ReadBingAnswer(const Platform::Http::HttpResult &reply)
{
    Answer a;
    const QString body = reply.text;
    // These body checks come before reply.ok, so the service's exception text is reported whatever
    // the HTTP status. The quoted body is bounded to 300 characters.
    if (body.indexOf(QLatin1String("Argument Exception"), 1) > 0) {
        a.error = QStringLiteral("Error occurred: ") + quoted(body);
        return a;
    }
    // This marker anywhere in the body gives the quota message.
    if (body.contains(QLatin1String("TranslateApiException"))) {
        a.error = BingQuotaError;
        return a;
    }
    if (!reply.ok) {
        a.error = QStringLiteral("Error using Bing translate: ") + reply.errorText;
        return a;
    }
    // <string xmlns="...">text</string>, nothing else; no document type (no entities).
    QXmlStreamReader xml(body);
    // seen marks that the one allowed "string" element has been read.
    bool seen = false;
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // A document type is refused outright. So is any start element after the first, whether it
        // comes as a child or as a sibling.
        if (token == QXmlStreamReader::DTD || (token == QXmlStreamReader::StartElement && seen)) {
            a.error = unreadable(Service::Bing);
            return a;
        }
        if (token == QXmlStreamReader::StartElement) {
            // A first element with another name stops the loop with seen still false, which the
            // check below reports as unreadable.
            if (xml.name() != QLatin1String("string"))
                break;
            seen = true;
            // ErrorOnUnexpectedElement makes a child element inside "string" a reader error.
            a.text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        }
    }
    // The text is cleared so a failed answer carries no partial text.
    if (xml.hasError() || !seen) {
        a.error = unreadable(Service::Bing);
        a.text.clear();
        return a;
    }
    a.ok = true;
    return a;
}

// The client is held by reference and must outlive the Translator.
Translator::Translator(Service service, ServiceSettings settings,
                       Platform::Http::HttpClient &client)
    : m_service(service), m_settings(std::move(settings)), m_client(client)
{}

QString Translator::MissingSetting() const
{
    // Only the key of the chosen service is checked; addresses and languages are not.
    if (m_service == Service::Google && m_settings.googleKey.isEmpty())
        return QStringLiteral("Google translate needs a service key: none is set "
                              "(\"TranslateGoogleKey\").");
    if (m_service == Service::Bing && m_settings.bingAppId.isEmpty())
        return QStringLiteral("Bing translate needs an application id: none is set "
                              "(\"TranslateBingAppId\").");
    return {};
}

Core::Result<QString> Translator::Translate(const QString &text, bool *protectionLost)
{
    // The flag is reset first, so it holds a stale value only if the caller reuses it across
    // calls.
    if (protectionLost)
        *protectionLost = false;
    const bool google = m_service == Service::Google;
    const QString s = google ? ProtectGoogle(text) : ProtectBing(text);
    // An empty text, such as a lone "\r\n", returns CR LF before the settings are checked. It
    // succeeds even without a key and sends nothing.
    if (s.isEmpty())
        return CrLf;
    if (const QString missing = MissingSetting(); !missing.isEmpty())
        return Core::Error{missing};
    const QUrl url = google ? BuildGoogleUrl(m_settings, s) : BuildBingUrl(m_settings, s);
    const Platform::Http::HttpResult reply = m_client.get(url, 30000);
    const Answer answer = google ? ReadGoogleAnswer(reply) : ReadBingAnswer(reply);
    if (!answer.ok)
        return Core::Error{answer.error};
    // One character more than the limit is kept, which is enough to tell that the answer is too
    // long without copying all of it. The length checks use the full answer.text.
    QString answered = answer.text.left(MaxAnswerChars + 1);
    answered.replace(QStringLiteral("MARROWQUILLNEWLINE"), QString(QChar(LineBreakMark)));
    // Marks are compared only for an answer within the limit; a longer one falls through to the
    // length error below. For example, if "<Hi>" was sent, the answer must hold exactly one open
    // and one close mark.
    if (answer.text.size() <= MaxAnswerChars &&
        protectedCharacters(answered) != protectedCharacters(s)) {
        // With the flag given, the original text comes back as a success, so a range can go on.
        if (protectionLost) {
            *protectionLost = true;
            return text;
        }
        return Core::Error{QStringLiteral("Error using %1 translate, the answer lost italics, "
                                          "tags or line breaks of the text.")
                               .arg(serviceName(m_service))};
    }
    // trimmed() removes the trailing CR LF, so n lines hold n−1 pairs. The answer is refused once
    // it reaches MaxLines + 1 lines.
    const QString restored = Restore(answered).trimmed();
    if (answer.text.size() > MaxAnswerChars || restored.count(CrLf) >= Core::MaxLines) {
        return Core::Error{(google ? QStringLiteral("Error using google translate")
                                   : QStringLiteral("Error using Bing translate")) +
                           QStringLiteral(", the answer is longer than a subtitle can hold.")};
    }
    return restored + CrLf;
}

RangeOutcome TranslateRange(Core::TMemManager &document, int from, int to, Translator &translator,
                            const RangeHooks &hooks)
{
    // After clamping, an empty document gives to = -1. The loop then does not run and the outcome
    // stays empty.
    RangeOutcome outcome;
    from = std::max(from, 0);
    to = std::min(to, document.Count() - 1);
    bool recorded = false;
    for (int i = from; i <= to; ++i) {
        const QString text = document.GetAllIntoLargeString(i, false);
        if (!text.isEmpty()) {
            bool lost = false;
            // Passing the flag means lost protection never ends the loop; only a request or answer
            // failure does.
            const Core::Result<QString> translated = translator.Translate(text, &lost);
            if (!translated) {
                // Subtitles already put stay translated, and their undo step is already recorded.
                outcome.error = translated.error();
                break;
            }
            const QString &result = translated.value();
            if (lost) {
                outcome.keptOriginal << i;
            } else {
                // If no subtitle ever changes, no undo step is pushed.
                if (!recorded) {
                    // From the first subtitle that changes, so Undo shows where the change begins.
                    document.PushRangeUndo(i, to, Core::urModified);
                    recorded = true;
                }
                Core::MQText record = document.Get(i);
                // Every line is emptied before the result is split into them, so old lines do not
                // remain beside the translation.
                record.Lines.fill(QString());
                Core::TMemManager::LargeStringToLines(record.Lines, result);
                document.Put(i, record);
                ++outcome.translated;
            }
        }
        // Progress is reported for every subtitle, including empty ones and those that kept their
        // text.
        if (hooks.progress)
            hooks.progress(i);
        // There is no pause after an empty subtitle or after the last one in the range.
        if (!text.isEmpty() && i < to && hooks.wait)
            hooks.wait(RequestPauseMs);
        // This check comes after the pause, so a stop during the wait ends the loop before the
        // next request.
        if (hooks.running && !hooks.running())
            break;
    }
    return outcome;
}

void WaitInEventLoop(int ms)
{
    // The timer has the loop as its context, so the quit goes to this loop only; events keep being
    // processed meanwhile.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace Mq::Editing::Translate
