// SPDX-License-Identifier: GPL-3.0-or-later
// libavdevice, loaded the first time a capture device is listed or opened rather than when the
// editor starts: it pulls in libavfilter and the capture, speech and filter libraries, some 140
// shared libraries that cost start-up time and memory to every run that never records. Any thread;
// the load happens once.
#pragma once

struct AVInputFormat;
struct AVDeviceInfoList;

namespace Mq::Media::AvDevice {

// Registers the capture inputs with libavformat (once); false when libavdevice cannot be loaded,
// and then no capture input is known.
bool registerAll();
// avdevice_list_input_sources without options; a negative error without the library.
int listInputSources(const AVInputFormat *format, AVDeviceInfoList **devices);
// avdevice_free_list_devices; *devices is null afterwards.
void freeList(AVDeviceInfoList **devices);

} // namespace Mq::Media::AvDevice
