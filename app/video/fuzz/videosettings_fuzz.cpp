// SPDX-License-Identifier: GPL-3.0-or-later
// Stored video settings from arbitrary text: the shuttle speeds and a stored clip folder.
#include <app/video/videosettings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::vector<double> speeds = Mq::App::Video::ParseSpeedTable(text);
    // The shuttle indexes the table: it is never empty and never holds a speed that stands still.
    if (speeds.empty())
        std::abort();
    for (double s : speeds) {
        if (!(s > 0) || !std::isfinite(s))
            std::abort();
    }
    (void)Mq::App::Video::SpeedTextValid(text);
    (void)Mq::App::Video::NormaliseFolder(text);
    return 0;
}
