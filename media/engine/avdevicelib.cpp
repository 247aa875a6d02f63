// SPDX-License-Identifier: GPL-3.0-or-later
#include "avdevicelib.h"

#include <media/ffmpeg/ffmpegloader.h>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/error.h>
}

#include <QLibrary>

#include <mutex>

namespace Mq::Media::AvDevice {

namespace {

struct Functions
{
    decltype(&avdevice_register_all) registerAll = nullptr;
    decltype(&avdevice_list_input_sources) listInputSources = nullptr;
    decltype(&avdevice_free_list_devices) freeList = nullptr;
};

std::mutex loadMutex;
Functions loaded; // guarded by loadMutex; set once, all three or none

// Kept to the end of the process once loaded: the input formats it registers stay in
// libavformat's lists. Empty functions when they are not there (yet).
Functions functions()
{
    std::lock_guard lock(loadMutex);
    return loaded;
}

} // namespace

Core::Result<void> load()
{
    // libavdevice needs the others, and its inputs are used through them.
    if (auto ffmpeg = Ffmpeg::load(); !ffmpeg)
        return ffmpeg;
    std::lock_guard lock(loadMutex);
    if (loaded.registerAll)
        return Core::Success();
    static QLibrary library(QStringLiteral("avdevice"), LIBAVDEVICE_VERSION_MAJOR);
    if (!library.load())
        return Core::Error{QStringLiteral("FFmpeg could not be loaded: avdevice: ") +
                           library.errorString()};
    Functions f;
    f.registerAll =
        reinterpret_cast<decltype(f.registerAll)>(library.resolve("avdevice_register_all"));
    f.listInputSources = reinterpret_cast<decltype(f.listInputSources)>(
        library.resolve("avdevice_list_input_sources"));
    f.freeList =
        reinterpret_cast<decltype(f.freeList)>(library.resolve("avdevice_free_list_devices"));
    if (!f.registerAll || !f.listInputSources || !f.freeList)
        return Core::Error{QStringLiteral("FFmpeg could not be loaded: avdevice: ") +
                           library.errorString()};
    f.registerAll();
    loaded = f;
    return Core::Success();
}

int listInputSources(const AVInputFormat *format, AVDeviceInfoList **devices)
{
    const Functions f = functions();
    if (!f.listInputSources)
        return AVERROR(ENOSYS);
    return f.listInputSources(format, nullptr, nullptr, devices);
}

void freeList(AVDeviceInfoList **devices)
{
    const Functions f = functions();
    if (f.freeList)
        f.freeList(devices);
}

} // namespace Mq::Media::AvDevice
