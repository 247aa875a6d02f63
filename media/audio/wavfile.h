// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the header and samples of a PCM WAV file. Chunks before and between "fmt " and "data"
// (LIST, fact, JUNK, bext, ...) are skipped; headers that would make later arithmetic divide by
// zero are refused. One thread at a time; the file stays open until Close or destruction.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace Mq::Media {

// The WAVEFORMATEX record as stored: 18 bytes, zero where the file's "fmt " chunk is shorter.
struct WavFormat
{
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

class TWAVFile final
{
public:
    TWAVFile() = default;
    ~TWAVFile();
    TWAVFile(const TWAVFile &) = delete;
    TWAVFile &operator=(const TWAVFile &) = delete;

    // A RIFF size that does not match the file adds the "is damaged" warning and loading goes on.
    bool Open(const QString &fileName, QStringList *warnings = nullptr);
    // The same over any open, readable device (tests, fuzzing); takes ownership.
    bool OpenDevice(std::unique_ptr<QIODevice> device, const QString &fileName,
                    QStringList *warnings = nullptr);
    void Close();
    bool Loaded() const { return m_loaded; }

    // Reads up to count bytes of sample data from where the last read stopped; the count read.
    int64_t Read(char *buffer, int64_t count);

    // All channels together.
    uint32_t SampleCount() const;
    uint16_t BitsPerSample() const { return m_format.bitsPerSample; }
    uint16_t Channels() const { return m_format.channels; }
    uint32_t SamplesPerSecond() const { return m_format.samplesPerSec; }
    const WavFormat &Format() const { return m_format; }
    // The data size actually present in the file (a larger declared size is cut to it).
    uint32_t DataSize() const { return m_dataSize; }
    int32_t DurationMs() const;

private:
    std::unique_ptr<QIODevice> m_device;
    int64_t m_dataStart = 0;
    uint32_t m_dataSize = 0;
    int64_t m_readPos = 0;
    WavFormat m_format;
    bool m_loaded = false;
};

} // namespace Mq::Media
