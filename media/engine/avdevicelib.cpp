// SPDX-License-Identifier: GPL-3.0-or-later
#include "avdevicelib.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/error.h>
}

#include <QLibrary>

namespace Mq::Media::AvDevice {

namespace {

struct Functions
{
    decltype(&avdevice_register_all) registerAll = nullptr;
    decltype(&avdevice_list_input_sources) listInputSources = nullptr;
    decltype(&avdevice_free_list_devices) freeList = nullptr;
};

// Loaded on the first call and kept to the end of the process; empty when the library or one of
// its functions is missing.
const Functions &functions()
{
    static const Functions loaded = [] {
        Functions f;
        // Never unloaded: the input formats it registers stay in libavformat's lists.
        static QLibrary library(QStringLiteral("avdevice"), LIBAVDEVICE_VERSION_MAJOR);
        if (!library.load())
            return f;
        f.registerAll =
            reinterpret_cast<decltype(f.registerAll)>(library.resolve("avdevice_register_all"));
        f.listInputSources = reinterpret_cast<decltype(f.listInputSources)>(
            library.resolve("avdevice_list_input_sources"));
        f.freeList =
            reinterpret_cast<decltype(f.freeList)>(library.resolve("avdevice_free_list_devices"));
        if (!f.registerAll || !f.listInputSources || !f.freeList)
            return Functions{};
        f.registerAll();
        return f;
    }();
    return loaded;
}

} // namespace

bool registerAll()
{
    return functions().registerAll != nullptr;
}

int listInputSources(const AVInputFormat *format, AVDeviceInfoList **devices)
{
    const Functions &f = functions();
    if (!f.listInputSources)
        return AVERROR(ENOSYS);
    return f.listInputSources(format, nullptr, nullptr, devices);
}

void freeList(AVDeviceInfoList **devices)
{
    const Functions &f = functions();
    if (f.freeList)
        f.freeList(devices);
}

} // namespace Mq::Media::AvDevice
