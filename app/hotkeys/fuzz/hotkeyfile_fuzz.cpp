// SPDX-License-Identifier: GPL-3.0-or-later
// Hot-key files from anywhere (a user may edit or copy one in): reading never crashes, and what
// is written back reads back to the same text.
#include <app/hotkeys/hotkeyfile.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Mq::App::Hotkeys::HotkeyFile;
    if (size > 1 << 16)
        return 0;
    const HotkeyFile file =
        HotkeyFile::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QByteArray text = file.text();
    if (HotkeyFile::parse(text).text() != text)
        std::abort();
    return 0;
}
