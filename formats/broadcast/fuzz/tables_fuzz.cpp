// SPDX-License-Identifier: GPL-3.0-or-later
// Parses arbitrary text as a conversion table and as a language table, then runs the parsed
// conversion table over the same bytes in both directions.
#include "fuzzcommon.h"

#include <formats/broadcast/scantitlinglanguages.h>
#include <platform/codepage/codepage.h>

using namespace Mq::Formats::Broadcast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = ConversionTable::fileText(bytes);
    const ConversionTable table = ConversionTable::parse(text);
    for (const ConversionEntry &e : table.entries())
        if (e.bytes.isEmpty() || e.bytes.size() > 2 || e.ch == 0 || e.ch > 0x10FFFF)
            std::abort();
    const TextCodec codec(table, Mq::Platform::CodePage::systemAnsi(),
                          Mq::Platform::CodePage::systemOem());
    int lost = 0;
    codec.encode(codec.decode(bytes.left(256), true), lost, true);

    const ScantitlingLanguageTable languages = ScantitlingLanguageTable::parse(text);
    Mq::Formats::FormatOperation op;
    languages.row(QStringLiteral("0809 "), op);
    for (int code = 0; code < 256; code += 17)
        languages.languageIdForCode(uint8_t(code));
    return 0;
}
