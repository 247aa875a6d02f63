// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard and word-processor text read into a small document: as range text (both modes) and as
// free text. The document must keep at least the subtitles it had and never index out of range.
#include <editing/rangetext/pastetext.h>
#include <editing/rangetext/rangetext.h>

#include <core/memmanager.h>

#include <cstdint>
#include <cstdlib>

using namespace Mq::Editing::RangeText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    PasteRules rules;
    rules.lineFits = TemporaryLineFitsByLength(1 + data[0] % 40);
    rules.splitLargeTextAtLine = data[0] % 13;
    for (int mode = 0; mode < 3; ++mode) {
        Mq::Core::TMemManager doc;
        doc.AddEmpty();
        const int before = doc.Count();
        if (mode == 0)
            SaveTextToWordFormat(doc, 1, text, SaveMode::FromWordProcessor);
        else if (mode == 1)
            PasteText(doc, 1, data[0] % 14 - 1, data[0] % 50 - 3, text, rules);
        else
            PastePlainText(doc, 0, text, rules);
        if (doc.Count() < before)
            std::abort();
        while (doc.Undo() >= 0) {
        }
        if (doc.Count() != before)
            std::abort();
    }
    return 0;
}
