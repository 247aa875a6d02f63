// SPDX-License-Identifier: GPL-3.0-or-later
// Machine translation of subtitles through a web service (the Google v2 REST service or the
// Microsoft V2 HTTP service): the protection of italic markers and line breaks while the text
// travels, the request addresses, the answer readers and the loop over a range of subtitles.
//
// Every answer is outside input: it is read with a real JSON or XML reader, never decoded twice,
// bounded, cleared of control characters and refused when it does not fit a subtitle; nothing in
// it is ever run. A failure is told in a plain text that never holds the request's address (it
// carries the service key).
// Main thread; the range loop waits in a local event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <core/result.h>

#include <functional>

namespace Mq::Core {
class TMemManager;
class TRegistryManager;
} // namespace Mq::Core
namespace Mq::Platform::Http {
class HttpClient;
struct HttpResult;
} // namespace Mq::Platform::Http

namespace Mq::Editing::Translate {

enum class Service { Google, Bing };

// Private-use characters that stand for '<', '>' and a line break while the text travels.
inline constexpr char16_t ItalicOpenMark = 0xF8F0;
inline constexpr char16_t ItalicCloseMark = 0xF8F1;
inline constexpr char16_t LineBreakMark = 0xF8F2;

inline const QString GooglePaidAccountError =
    QStringLiteral("Error using google translate, service requires a paid account.");
// Why the subtitles a range left alone kept their text.
QString KeptOriginalMessage(const QList<int> &subtitles);
inline const QString NoTranslationError =
    QStringLiteral("Error using google translate, the service's answer holds no translation.");
inline const QString BingQuotaError =
    QStringLiteral("Error using Bing translate, you may have exceed your quota.");

// The text as it is sent: without its last line break, markers and breaks protected (the
// Microsoft form puts a blank inside each italic marker, which that service keeps apart).
QString ProtectGoogle(const QString &text);
QString ProtectBing(const QString &text);
// The answer back as subtitle text: the protection characters (with a blank the service put
// beside them) become markers and CR LF again, every line break becomes CR LF, and other control
// characters go.
QString Restore(const QString &answer);

struct ServiceSettings
{
    QString googleKey; // "TranslateGoogleKey"
    QString bingAppId; // "TranslateBingAppId"
    QString googleAddress =
        QStringLiteral("https://translation.googleapis.com/language/translate/v2");
    QString bingAddress =
        QStringLiteral("https://api.microsofttranslator.com/v2/Http.svc/Translate");
    QString from; // ISO 639 codes
    QString to;

    // The keys, and the addresses when "TranslateGoogleAddress" or "TranslateBingAddress" is set.
    static ServiceSettings FromStore(Core::TRegistryManager &store);
};

QUrl BuildGoogleUrl(const ServiceSettings &settings, const QString &protectedText);
QUrl BuildBingUrl(const ServiceSettings &settings, const QString &protectedText);

struct Answer
{
    bool ok = false;
    QString text;  // the service's text, still protected
    QString error; // when not ok
};

Answer ReadGoogleAnswer(const Platform::Http::HttpResult &reply);
Answer ReadBingAnswer(const Platform::Http::HttpResult &reply);

// One request per text through the client.
class Translator final
{
public:
    Translator(Service service, ServiceSettings settings, Platform::Http::HttpClient &client);

    // text: lines each followed by CR LF. An empty text sends nothing and gives CR LF.
    // An answer that lost or changed a protection character or a tag marker would lose italics,
    // tags or line breaks: with protectionLost given, the result is then the text itself and the
    // flag is set; without it the answer is a failure. A failure's text is ready to show.
    Core::Result<QString> Translate(const QString &text, bool *protectionLost = nullptr);
    // Empty when the service can be asked; else why not.
    QString MissingSetting() const;
    Service service() const { return m_service; }

private:
    Service m_service;
    ServiceSettings m_settings;
    Platform::Http::HttpClient &m_client;
};

struct RangeHooks
{
    std::function<bool()> running;     // false ends the loop between subtitles
    std::function<void(int)> progress; // the subtitle just done
    std::function<void(int ms)> wait;  // the pause between requests
};

struct RangeOutcome
{
    int translated = 0;
    QString error;
    QList<int> keptOriginal; // subtitles whose answer lost a marker or a break: left as they were
};

// Translates subtitles from..to (clamped to the document). Before the first subtitle changes, it
// and the rest of the range are recorded as one undo step; a failure ends the loop and keeps what
// was done before it. A subtitle without text sends no request and costs no pause. A subtitle
// whose answer lost a protection character or tag marker keeps its text and the loop goes on.
RangeOutcome TranslateRange(Core::TMemManager &document, int from, int to, Translator &translator,
                            const RangeHooks &hooks);

// The pause between requests the services ask for.
inline constexpr int RequestPauseMs = 1000;
// Waits ms in a local event loop (the window keeps working).
void WaitInEventLoop(int ms);

} // namespace Mq::Editing::Translate
