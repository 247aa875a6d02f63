// SPDX-License-Identifier: GPL-3.0-or-later
// Sound through QAudioSink. The device lives on a thread of its own that feeds it every few
// milliseconds from the buffer the pipeline writes into, keeping the sound on the playback clock.
#pragma once

#include "audiosink.h"

#include <QAudioDevice>

#include <atomic>
#include <memory>

class QThread;

namespace Mq::Media {

class QtAudioSink final : public AudioSink
{
public:
    QtAudioSink(const QAudioDevice &device, AudioFormat format);
    ~QtAudioSink() override;

    bool isDevice() const override { return true; }
    bool start(int64_t start, const PlaybackClock *clock) override;
    void stop() override;

private:
    void run(std::atomic<int> *status);

    QAudioDevice m_device;
    std::unique_ptr<QThread> m_thread;
};

} // namespace Mq::Media
