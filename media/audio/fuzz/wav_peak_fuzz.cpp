// SPDX-License-Identifier: GPL-3.0-or-later
// WAV headers and samples, and peak files, from arbitrary bytes.
#include <media/audio/peakfile.h>
#include <media/audio/wavfile.h>

#include <QBuffer>

// The same bytes are tried as a peak file, which is formatted back if it parses. They are then
// tried as a WAV read from memory, whose peaks are built if it opens. The result is always 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Mq::Media::AudioGraphState graph;
    if (Mq::Media::ParsePeakFile(bytes, graph))
        (void)Mq::Media::FormatPeakFile(graph);

    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    Mq::Media::TWAVFile wav;
    QStringList warnings;
    if (wav.OpenDevice(std::move(buffer), QStringLiteral("fuzz.wav"), &warnings)) {
        (void)wav.DurationMs();
        Mq::Media::BuildPeaks(wav, graph);
    }
    return 0;
}
