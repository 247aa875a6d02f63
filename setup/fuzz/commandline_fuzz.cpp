// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as Rigwarden's command line (one parameter a line) and as a typed board
// address, checking that a number read back formats to the same value.
#include <setup/boardkeys.h>
#include <setup/commandline.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList arguments = text.split(QLatin1Char('\n'));
    Mq::Setup::FindRigwardenSwitch(arguments);
    Mq::Setup::ChooserStartsOnAdrienne(arguments);
    for (const QString &line : arguments) {
        int64_t value = 0;
        if (!Mq::Setup::TextToInteger(line, value))
            continue;
        int64_t again = 0;
        if (value < INT32_MIN || value > INT32_MAX ||
            !Mq::Setup::TextToInteger(QString::number(value), again) || again != value)
            std::abort();
    }
    return 0;
}
