// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtaudiosink.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <thread>
#include <vector>

namespace Mq::Media {

namespace {

// Only the sample rate is taken from the format; output is always stereo 16-bit, so one frame is 4
// bytes, which run() relies on.
QAudioFormat qtFormat(AudioFormat format)
{
    QAudioFormat f;
    f.setSampleRate(format.sampleRate);
    f.setChannelCount(2);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

} // namespace

QtAudioSink::QtAudioSink(const QAudioDevice &device, AudioFormat format)
    : AudioSink(format), m_device(device)
{}

QtAudioSink::~QtAudioSink()
{
    stop();
}

bool QtAudioSink::start(int64_t start, const PlaybackClock *clock)
{
    stop();
    resetBuffer(start, clock);
    // 0 starting, 1 running, -1 failed
    auto status = std::make_shared<std::atomic<int>>(0);
    // The lambda holds its own copy of the shared status, so the thread can still write it after
    // start() has returned.
    m_thread.reset(QThread::create([this, status] { run(status.get()); }));
    m_thread->start();
    // Waits until run() reports that the device opened (1) or failed (-1).
    while (status->load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (status->load() < 0) {
        stop();
        return false;
    }
    return true;
}

void QtAudioSink::run(std::atomic<int> *status)
{
    QAudioSink sink(m_device, qtFormat(format()));
    // Sets the buffer size in bytes: a tenth of a second of frames times 4 bytes, e.g. 48000 Hz
    // gives 4800 × 4 = 19200.
    sink.setBufferSize(format().sampleRate / 10 * 4); // about 100 ms
    QIODevice *io = sink.start();
    if (!io || sink.error() != QAudio::NoError) {
        status->store(-1);
        return;
    }
    status->store(1);
    std::vector<int16_t> block;
    auto feed = [&] {
        const qsizetype free = sink.bytesFree() / 4;
        if (free <= 0)
            return;
        block.resize(size_t(free) * 2);
        // Fills the free frames; the last argument is how many frames are still queued in the
        // device.
        consume(block.data(), int(free), (sink.bufferSize() - sink.bytesFree()) / 4);
        io->write(reinterpret_cast<const char *>(block.data()), free * 4);
    };
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, &timer, feed);
    timer.start();
    // Fills the buffer once at once rather than waiting for the first 5 ms tick.
    feed();
    QEventLoop loop;
    loop.exec();
    sink.stop();
}

void QtAudioSink::stop()
{
    if (!m_thread)
        return;
    // quit() ends the event loop that run() is waiting in, so the sink is stopped before wait()
    // returns.
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

std::unique_ptr<AudioSink> createDefaultAudioSink(int preferredRate, bool *fellBackToNull)
{
    AudioFormat format;
    // A rate outside 8000 to 192000 keeps the format's default.
    if (preferredRate >= 8000 && preferredRate <= 192000)
        format.sampleRate = preferredRate;
    if (QCoreApplication::instance()) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull()) {
            // 48000 is used without checking whether the device supports it.
            if (!device.isFormatSupported(qtFormat(format)))
                format.sampleRate = 48000;
            if (fellBackToNull)
                *fellBackToNull = false;
            return std::make_unique<QtAudioSink>(device, format);
        }
    }
    if (fellBackToNull)
        *fellBackToNull = true;
    return std::make_unique<NullAudioSink>(format);
}

} // namespace Mq::Media
