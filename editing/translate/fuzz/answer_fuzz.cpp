// SPDX-License-Identifier: GPL-3.0-or-later
// Answers of the translation services are outside input. The first byte picks the reader ('J' the
// JSON one, anything else the XML one); the rest is the body. Reading never crashes, and an
// accepted text, restored for the subtitle, holds no control characters but its line breaks.
#include <editing/translate/autotranslate.h>
#include <platform/http/httpclient.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq;
    if (size < 1 || size > 1 << 16)
        return 0;
    Platform::Http::HttpResult reply;
    reply.ok = true;
    reply.httpStatus = 200;
    reply.body = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    reply.text = Platform::Http::DecodeBody(reply.body, QByteArray());
    const Editing::Translate::Answer answer = data[0] == 'J'
                                                  ? Editing::Translate::ReadGoogleAnswer(reply)
                                                  : Editing::Translate::ReadBingAnswer(reply);
    if (answer.ok)
        for (const QChar ch : Editing::Translate::Restore(answer.text))
            if (ch.unicode() < 0x20 && ch != u'\n' && ch != u'\r')
                std::abort();
    if (!answer.ok && answer.error.isEmpty())
        std::abort();
    return 0;
}
