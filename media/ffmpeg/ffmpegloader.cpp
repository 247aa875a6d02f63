// SPDX-License-Identifier: GPL-3.0-or-later
#include "ffmpegloader.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
#include <libswscale/version_major.h>
}

#include <core/mqassert.h>

#include <QLibrary>
#include <QString>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace Mq::Media::Ffmpeg {

namespace {

struct Name
{
    const char *name;
    int major;
};

// By the major version the headers were written for, as the linker would have named them.
constexpr std::array<Name, LibraryCount> Names{{
    {"avutil", LIBAVUTIL_VERSION_MAJOR},
    {"avcodec", LIBAVCODEC_VERSION_MAJOR},
    {"avformat", LIBAVFORMAT_VERSION_MAJOR},
    {"swscale", LIBSWSCALE_VERSION_MAJOR},
    {"swresample", LIBSWRESAMPLE_VERSION_MAJOR},
}};

struct Function
{
    Library library;
    const char *name;
};

// Checked at load, so no forward can find its function missing later.
constexpr Function Functions[] = {
#define MQ_FFMPEG_FORWARD(lib, ret, name, params, args) {lib, #name},
#include "ffmpegfunctions.inc"
#undef MQ_FFMPEG_FORWARD
};

std::mutex loadMutex;
std::array<QLibrary *, LibraryCount> libraries{}; // guarded by loadMutex until everything loaded
std::atomic<bool> resolvable{false};              // every library and function is there
std::atomic<bool> ready{false};                   // and the whenLoaded function has run
void (*hook)() = nullptr;                         // guarded by loadMutex

// Tests make loading fail through the real failure paths: a library or function named in this
// variable is looked for under a name no system has. It can only make clips fail to open.
QByteArray unloadable()
{
    return qgetenv("MQ_FFMPEG_UNLOADABLE");
}

QByteArray lookedFor(const char *name)
{
    const QByteArray n(name);
    return n == unloadable() ? QByteArrayLiteral("mq-unloadable-") + n : n;
}

// Under loadMutex. Libraries that load stay loaded (FFmpeg's objects outlive every caller); a
// failed one is asked for again at the next call.
Core::Result<void> loadLibraries()
{
    for (int i = 0; i < LibraryCount; ++i) {
        QLibrary *&library = libraries[size_t(i)];
        if (library && library->isLoaded())
            continue;
        delete library;
        library = new QLibrary(QString::fromLatin1(lookedFor(Names[size_t(i)].name)),
                               Names[size_t(i)].major);
        if (!library->load())
            return Core::Error{QString::fromLatin1(Names[size_t(i)].name) + QStringLiteral(": ") +
                               library->errorString()};
    }
    for (const Function &f : Functions) {
        if (!libraries[f.library]->resolve(lookedFor(f.name).constData()))
            return Core::Error{QString::fromLatin1(Names[f.library].name) +
                               QStringLiteral(": it has no function ") +
                               QString::fromLatin1(f.name) + QStringLiteral(" (") +
                               libraries[f.library]->fileName() + QLatin1Char(')')};
    }
    return Core::Success();
}

} // namespace

Core::Result<void> load()
{
    if (ready.load(std::memory_order_acquire))
        return Core::Success();
    std::lock_guard lock(loadMutex);
    if (!ready.load(std::memory_order_relaxed)) {
        if (auto loaded = loadLibraries(); !loaded)
            return Core::Error{QStringLiteral("FFmpeg could not be loaded: ") + loaded.error()};
        resolvable.store(true, std::memory_order_release);
        // Under the lock: a second thread's first call waits until FFmpeg's messages are routed.
        // The hook's FFmpeg calls only resolve, which takes no lock.
        if (hook)
            hook();
        ready.store(true, std::memory_order_release);
    }
    return Core::Success();
}

void whenLoaded(void (*run)())
{
    {
        std::lock_guard lock(loadMutex);
        hook = run;
        if (!ready.load(std::memory_order_relaxed))
            return;
    }
    run();
}

QFunctionPointer resolve(Library library, const char *name)
{
    MQ_ASSERT(resolvable.load(std::memory_order_acquire), std::abort());
    const QFunctionPointer function = libraries[library]->resolve(name);
    MQ_ASSERT(function, std::abort());
    return function;
}

} // namespace Mq::Media::Ffmpeg
