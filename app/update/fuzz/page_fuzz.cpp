// SPDX-License-Identifier: GPL-3.0-or-later
// The update information page is outside input: reading never crashes, and an accepted page never
// names a download address that is not https.
#include <app/update/updatecheck.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq::App::Update;
    if (size > 1 << 16)
        return 0;
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto parsed = ParseInformationPage(page);
    if (parsed) {
        const UpdateInfo &info = parsed.value();
        if (!info.download.isEmpty() && info.download.scheme() != QLatin1String("https"))
            std::abort();
        if (!CompareVersions(info.version, info.version))
            std::abort();
    } else if (parsed.error().isEmpty()) {
        std::abort();
    }
    return 0;
}
