// SPDX-License-Identifier: GPL-3.0-or-later
// A sound output for tests that hears what the engine hands to the speakers. Test code.
#pragma once

#include <media/engine/audiosink.h>

#include <QElapsedTimer>

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace Mq::Media::Fixture {

// A device output the test reads itself, at the pace a device would: what the engine hands to
// the speakers. Taking sound faster than it plays would leave the clip's sound behind the output.
class TapSink final : public AudioSink
{
public:
    explicit TapSink(int rate) : AudioSink(AudioFormat{rate}) {}
    bool isDevice() const override { return true; }
    bool start(int64_t start, const PlaybackClock *) override
    {
        resetBuffer(start, nullptr);
        return true;
    }
    void stop() override {}
    // Left and right energy of the next `frames` frames of sound that is not silence; zero when
    // none came within two seconds.
    std::pair<double, double> loudness(int frames)
    {
        double left = 0, right = 0;
        int heard = 0;
        if (!m_played.isValid())
            m_played.start(); // the test thread's own pace, from its first look
        QElapsedTimer waited;
        waited.start();
        while (heard < frames && waited.elapsed() < 2000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const int64_t due = m_played.elapsed() * format().sampleRate / 1000 - m_taken;
            if (due <= 0)
                continue;
            std::vector<int16_t> out(size_t(due) * 2);
            consume(out.data(), int(due), 0);
            m_taken += due;
            for (size_t i = 0; i < out.size(); i += 2) {
                if (out[i] == 0 && out[i + 1] == 0)
                    continue;
                left += double(out[i]) * out[i];
                right += double(out[i + 1]) * out[i + 1];
                ++heard;
            }
        }
        return {left, right};
    }

private:
    // The test thread's only.
    QElapsedTimer m_played;
    int64_t m_taken = 0;
};

} // namespace Mq::Media::Fixture
