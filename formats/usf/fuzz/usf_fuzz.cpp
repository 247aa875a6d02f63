// SPDX-License-Identifier: GPL-3.0-or-later
// USF files from anywhere: reading never crashes or throws, and whatever was read writes to XML
// that reads back to the same number of subtitles.
#include <formats/usf/usfreader.h>
#include <formats/usf/usfwriter.h>

#include <core/memmanager.h>
#include <core/metadata.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Mq;
    if (size > 1 << 16)
        return 0;
    Core::TMemManager document;
    document.Clear();
    Core::MetaData meta;
    Formats::FormatOperation op;
    Formats::Usf::ReadUSF(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                          document, meta, op);
    document.SetMetaData(meta);
    const QByteArray written =
        Formats::Usf::BuildUSFDocument(document, QStringLiteral("f.usf"), {}, op);
    Core::TMemManager back;
    back.Clear();
    Core::MetaData backMeta;
    if (!Formats::Usf::ReadUSF(written, back, backMeta, op) || back.Count() != document.Count())
        std::abort();
    return 0;
}
