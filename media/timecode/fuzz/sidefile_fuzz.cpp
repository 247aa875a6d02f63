// SPDX-License-Identifier: GPL-3.0-or-later
// Side-file text and edit-list XML from arbitrary bytes.
#include <media/timecode/editlist.h>
#include <media/timecode/sidefile.h>

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The same bytes go to both parsers.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::vector<Mq::Media::TimeCodeSync> entries;
    double fps = 0;
    QStringList warnings;
    int badLine = 0;
    if (Mq::Media::ParseSideFile(bytes, entries, fps, warnings, badLine))
        (void)Mq::Media::FormatSideFile(entries, fps > 0 ? fps : 25.0);
    QString start, stop;
    (void)Mq::Media::ReadEditList(bytes, start, stop);
    return 0;
}
