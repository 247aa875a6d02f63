// SPDX-License-Identifier: GPL-3.0-or-later
// The device output: the buffer and clock of AudioSink, played by the sound module (loaded here
// when first needed, see soundmodule/soundmodule.h).
#include "audiosink.h"

#include "graphlog.h"
#include "soundmodule.h"

#include <core/result.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <mutex>

namespace Mq::Media {

namespace {

using SoundModule::CreateOutput;

std::mutex moduleMutex;
CreateOutput createOutput = nullptr; // guarded by moduleMutex; its library stays loaded to the end

// Tests make loading fail through the real failure path: with this variable set the module is
// looked for under a name no build makes.
QString moduleFileName()
{
    return qEnvironmentVariableIsEmpty("MQ_SOUND_UNLOADABLE")
               ? QStringLiteral(MQ_SOUND_MODULE_NAME)
               : QStringLiteral("mq-unloadable-") + QStringLiteral(MQ_SOUND_MODULE_NAME);
}

// Next to the program; programs of the build tree (tests, benchmarks) find the build's own. A
// failure is tried afresh at the next clip, so a package installed meanwhile is found.
Core::Result<CreateOutput> loadModule()
{
    std::lock_guard lock(moduleMutex);
    if (createOutput)
        return createOutput;
    const QString name = moduleFileName();
    QStringList paths{QDir(QCoreApplication::applicationDirPath()).filePath(name),
                      QDir(QStringLiteral(MQ_SOUND_MODULE_BUILD_DIR)).filePath(name)};
    paths.removeDuplicates();
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        auto *library = new QLibrary(path);
        if (!library->load()) {
            const QString why = library->errorString();
            delete library;
            return Core::Error{why};
        }
        auto create =
            reinterpret_cast<CreateOutput>(library->resolve(SoundModule::CreateOutputName));
        if (!create) {
            delete library;
            return Core::Error{path + QStringLiteral(": it has no function ") +
                               QLatin1String(SoundModule::CreateOutputName)};
        }
        // Kept loaded: the outputs' code lives in it.
        createOutput = create;
        return createOutput;
    }
    return Core::Error{QStringLiteral("%1 is not there").arg(paths.join(QStringLiteral(" or ")))};
}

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
        stop();
        resetBuffer(start, clock);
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
    if (preferredRate >= 8000 && preferredRate <= 192000)
        format.sampleRate = preferredRate;
    if (fellBackToNull)
        *fellBackToNull = true;
    if (!QCoreApplication::instance())
        return std::make_unique<NullAudioSink>(format);
    auto loaded = loadModule();
    if (!loaded) {
        const QString why =
            QStringLiteral("The sound output could not be loaded, so video clips play without "
                           "sound: ") +
            loaded.error();
        EngineLog(why);
        return std::make_unique<NullAudioSink>(format, why);
    }
    std::unique_ptr<SoundModule::Output> output{loaded.value()(format.sampleRate)};
    if (!output)
        return std::make_unique<NullAudioSink>(format);
    if (fellBackToNull)
        *fellBackToNull = false;
    return std::make_unique<DeviceAudioSink>(std::move(output));
}

} // namespace Mq::Media
