// SPDX-License-Identifier: GPL-3.0-or-later
// Sound through QAudioSink. The device lives on a thread of its own that feeds it every few
// milliseconds from the buffer the pipeline writes into; the time played is read back from the
// device (bytes handed over minus what it still holds), so the pictures follow the sound.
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
    bool start(int64_t start) override;
    void stop() override;
    int64_t playedTime() const override;

private:
    void run(std::atomic<int> *status);

    QAudioDevice m_device;
    std::unique_ptr<QThread> m_thread;
    std::atomic<int64_t> m_playedFrames{0};
};

} // namespace Mq::Media
