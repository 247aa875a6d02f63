// SPDX-License-Identifier: GPL-3.0-or-later
// The sound module: the system's default output through QAudioSink. The device lives on a thread
// of its own that feeds it every few milliseconds from the program's buffer.
#include "soundmodule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Mq::Media::SoundModule::Output;
using Mq::Media::SoundModule::Source;

// Stereo signed 16-bit at the given rate gives four bytes per frame, which the byte-to-frame
// divisions in run() rely on.
QAudioFormat qtFormat(int sampleRate)
{
    QAudioFormat f;
    f.setSampleRate(sampleRate);
    f.setChannelCount(2);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

class QtOutput final : public Output
{
public:
    QtOutput(const QAudioDevice &device, int sampleRate) : m_device(device), m_rate(sampleRate) {}
    ~QtOutput() override { stop(); }

    int sampleRate() const override { return m_rate; }

    // Stops any running thread, then blocks, polling each millisecond, until run() reports whether
    // the sink opened. status is shared so the thread's lambda keeps it alive on its own.
    bool start(Source *source) override
    {
        stop();
        // 0 starting, 1 running, -1 failed
        auto status = std::make_shared<std::atomic<int>>(0);
        m_thread.reset(QThread::create([this, source, status] { run(source, status.get()); }));
        m_thread->start();
        while (status->load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (status->load() < 0) {
            stop();
            return false;
        }
        return true;
    }

    // quit() ends the event loop run() entered, and wait() joins the thread. After a failed open,
    // run() has already returned.
    void stop() override
    {
        if (!m_thread)
            return;
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }

private:
    void run(Source *source, std::atomic<int> *status)
    {
        QAudioSink sink(m_device, qtFormat(m_rate));
        // In bytes: a tenth of the rate in frames times four bytes, e.g. 48000 gives 4800 frames,
        // 19200 bytes.
        sink.setBufferSize(m_rate / 10 * 4); // about 100 ms
        QIODevice *io = sink.start();
        if (!io || sink.error() != QAudio::NoError) {
            status->store(-1);
            return;
        }
        status->store(1);
        std::vector<int16_t> block;
        // Fills exactly the free space: bytesFree/4 frames at two samples each. heldFrames is the
        // occupied part of the buffer, also over four.
        auto feed = [&] {
            const qsizetype free = sink.bytesFree() / 4;
            if (free <= 0)
                return;
            block.resize(size_t(free) * 2);
            source->fill(block.data(), int(free), (sink.bufferSize() - sink.bytesFree()) / 4);
            io->write(reinterpret_cast<const char *>(block.data()), free * 4);
        };
        QTimer timer;
        timer.setInterval(5);
        // The timer is the context object, so feed runs on this thread.
        QObject::connect(&timer, &QTimer::timeout, &timer, feed);
        timer.start();
        // Fills the buffer at once rather than after the first 5 ms tick.
        feed();
        QEventLoop loop;
        loop.exec();
        sink.stop();
    }

    const QAudioDevice m_device;
    const int m_rate;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

// Unmangled and exported, so the program can look it up by CreateOutputName.
extern "C" __attribute__((visibility("default"))) Output *mq_sound_output_v1(int preferredRate)
{
    if (!QCoreApplication::instance())
        return nullptr;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    // When the device rejects preferredRate, 48000 is taken as it is.
    const int rate = device.isFormatSupported(qtFormat(preferredRate)) ? preferredRate : 48000;
    return new QtOutput(device, rate);
}
