// SPDX-License-Identifier: GPL-3.0-or-later
// The device output: the buffer and clock of AudioSink, played by the sound module (loaded here
// when first needed, see soundmodule/soundmodule.h).
#include "audiosink.h"

#include "graphlog.h"
#include "soundmodule.h"

#include <platform/modules/moduleloader.h>

#include <QCoreApplication>

namespace Mq::Media {

namespace {

// Tests make loading fail through the real failure path with MQ_SOUND_UNLOADABLE set.
const Platform::Modules::Module SoundOutputModule{
    MQ_SOUND_MODULE_NAME, SoundModule::CreateOutputName, "MQ_SOUND_UNLOADABLE"};

// Plays AudioSink's buffer on the sound module's output: the output pulls samples through the
// private Source interface, and fill passes them to AudioSink's consume.
class DeviceAudioSink final : public AudioSink, private SoundModule::Source
{
public:
    explicit DeviceAudioSink(std::unique_ptr<SoundModule::Output> output)
        : AudioSink(AudioFormat{output->sampleRate()}), m_output(std::move(output))
    {}
    ~DeviceAudioSink() override { stop(); }

    bool isDevice() const override { return true; }
    bool start(int64_t start, const PlaybackClock *clock) override
    {
        // An output still running from an earlier start is stopped before its buffer is reset.
        stop();
        resetBuffer(start, clock);
        // Passes this as the Source, so the output's fill calls reach consume; false when the
        // device does not start.
        return m_output->start(this);
    }
    void stop() override { m_output->stop(); }

private:
    void fill(int16_t *out, int frames, int64_t heldFrames) override
    {
        consume(out, frames, heldFrames);
    }

    std::unique_ptr<SoundModule::Output> m_output;
};

} // namespace

std::unique_ptr<AudioSink> createDefaultAudioSink(int preferredRate, bool *fellBackToNull)
{
    AudioFormat format;
    // A rate outside 8000 to 192000 Hz leaves AudioFormat's default: 44100 is kept, while 4000 or
    // 0 is ignored.
    if (preferredRate >= 8000 && preferredRate <= 192000)
        format.sampleRate = preferredRate;
    // Set at once so that each early return below reports the fallback; only the device path
    // clears it.
    if (fellBackToNull)
        *fellBackToNull = true;
    // Without a Qt application the sound module is never loaded and a silent sink is returned.
    if (!QCoreApplication::instance())
        return std::make_unique<NullAudioSink>(format);
    auto loaded = Platform::Modules::Load(SoundOutputModule);
    if (!loaded) {
        const QString why =
            QStringLiteral("The sound output could not be loaded, so video clips play without "
                           "sound: ") +
            loaded.error();
        EngineLog(why);
        return std::make_unique<NullAudioSink>(format, why);
    }
    const auto create = reinterpret_cast<SoundModule::CreateOutput>(loaded.value());
    std::unique_ptr<SoundModule::Output> output{create(format.sampleRate)};
    // A factory that gives no output yields a silent sink with no reason attached, unlike a failed
    // load.
    if (!output)
        return std::make_unique<NullAudioSink>(format);
    if (fellBackToNull)
        *fellBackToNull = false;
    return std::make_unique<DeviceAudioSink>(std::move(output));
}

} // namespace Mq::Media
