// SPDX-License-Identifier: GPL-3.0-or-later
// The audio graph's peaks: one maximum/minimum pair per 10 ms of the clip's sound, built once from
// the clip's ".wav" and kept beside it in a ".peak" file (little-endian):
//   "PeakFile", version 256, duration ms, samples per second, channels (16-bit), bits (16-bit),
//   samples per peak, peak count N, then N pairs (maximum, minimum) of signed 16-bit values.
// A ".peak" that is not exactly that (foreign, damaged, truncated) is rebuilt from the WAV.
// Functions here run on the calling thread; the state belongs to its owner (the main window).
#pragma once

#include <media/fileio/filelock.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Mq::Media {

class TWAVFile;

struct PeakPair
{
    int16_t max = 0;
    int16_t min = 0;
    bool operator==(const PeakPair &) const = default;
};

struct AudioGraphState
{
    std::vector<PeakPair> peaks;
    int32_t peakCount = 0;
    int32_t samplesPerPeak = 0;
    int32_t durationMs = 0;
    int32_t durationCopy = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    int64_t position = 0;
    int32_t markIndex[2] = {-1, -1};
};

// Stores the position; a new position forgets both cached mark indices.
void SetAudioGraphPosition(AudioGraphState &graph, int64_t position);

// Builds the normalised peaks of an open WAV (reads it from its data start).
void BuildPeaks(TWAVFile &wav, AudioGraphState &graph);

QByteArray FormatPeakFile(const AudioGraphState &graph);
// Checks magic, version and that the size is exactly 32 + 4 N before anything is taken over.
bool ParsePeakFile(const QByteArray &bytes, AudioGraphState &graph);

struct PeakFileReport
{
    QString message; // one message to show, empty when none
    QStringList warnings;
};

// Loads the ".peak" beside wavFileName, or builds it from the WAV and writes it (atomically).
// True when the graph has peaks; the caller starts its timer and sizes its picture. clock: lock
// retries (null: the real clock).
bool LoadOrCreatePeakFile(AudioGraphState &graph, const QString &wavFileName,
                          PeakFileReport &report, IRetryClock *clock = nullptr);

// The message for a peak file that could not be written (errno as from the failed step).
QString PeakFileWriteFailureMessage(int errnoValue);

} // namespace Mq::Media
