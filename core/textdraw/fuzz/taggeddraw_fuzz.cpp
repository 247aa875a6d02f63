// SPDX-License-Identifier: GPL-3.0-or-later
// Rows and tag texts come from subtitle files and plug-ins: measuring and drawing any of them must
// neither crash nor raise. Input: tag texts separated by "\n", then "\x01", then the row (UTF-8).
#include <core/textdraw/fixedtextcanvas.h>
#include <core/textdraw/taggeddraw.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\x01');
    const QStringList tags =
        split < 0 ? QStringList() : QString::fromUtf8(bytes.left(split)).split(QLatin1Char('\n'));
    const QString row = QString::fromUtf8(split < 0 ? bytes : bytes.mid(split + 1));
    Mq::Core::FixedTextCanvas canvas;
    for (int flags : {0x00, 0x01, 0x02, 0x03, 0x13, 0x23}) {
        Mq::Core::SetColorTagSpacing(flags & 0x10);
        Mq::Core::SetItalicSpacing(flags & 0x20);
        Mq::Core::WideTextWidthN(row, int(row.size()) / 2, uint8_t(flags), &canvas);
        Mq::Core::DrawTaggedText(0, 0, row, QRect(), uint8_t(flags), &canvas, tags);
    }
    return 0;
}
