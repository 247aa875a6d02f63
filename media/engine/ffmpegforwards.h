// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's libraries are loaded at the first call of one of their functions (ffmpegforwards.cpp),
// not when the program starts.
#pragma once

namespace Mq::Media::Ffmpeg {

// Runs run once the libraries are loaded, before the call that loads them proceeds: at once when
// they already are. One function is kept; a later one replaces it. Any thread.
void whenLoaded(void (*run)());

} // namespace Mq::Media::Ffmpeg
