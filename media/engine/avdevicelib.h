// SPDX-License-Identifier: GPL-3.0-or-later
// libavdevice, loaded the first time a capture device is listed or opened rather than when the
// editor starts: it pulls in libavfilter and the capture, speech and filter libraries, some 140
// shared libraries that cost start-up time and memory to every run that never records. Any thread.
#pragma once

#include <core/result.h>

struct AVInputFormat;
struct AVDeviceInfoList;

namespace Mq::Media::AvDevice {

// FFmpeg's libraries (Ffmpeg::load) and libavdevice, its capture inputs registered with
// libavformat (once): what capture asks before its first FFmpeg call. A failure names what is
// missing and is tried afresh at the next call.
Core::Result<void> load();
// avdevice_list_input_sources without options; a negative error without the library.
int listInputSources(const AVInputFormat *format, AVDeviceInfoList **devices);
// avdevice_free_list_devices; *devices is null afterwards.
void freeList(AVDeviceInfoList **devices);

} // namespace Mq::Media::AvDevice
