// SPDX-License-Identifier: GPL-3.0-or-later
// FFmpeg's libraries are not linked: they are loaded when the media code first needs them, and
// FFmpeg's functions are reached through forwards of the same names (ffmpegforwards.cpp). One
// copy of those forwards lives in each library that calls FFmpeg; this is the one state they
// share. Whatever first needs FFmpeg (a clip's reader, a capture input) asks load() and fails like
// any other open when it cannot: the editor goes on, told what is missing.
#pragma once

#include <core/result.h>

#include <QtGlobal>

namespace Mq::Media::Ffmpeg {

enum Library { AvUtil, AvCodec, AvFormat, SwScale, SwResample, LibraryCount };

// Loads the five libraries and checks that every function the media code calls is there; the
// call that first succeeds runs the whenLoaded function before it returns. A failure names what
// is missing ("FFmpeg could not be loaded: avcodec: ..."), loads nothing for the forwards, and is
// tried afresh at the next call (a package installed meanwhile is found). Any thread.
Core::Result<void> load();

// Runs run once the libraries are loaded, before the call that loads them returns: at once when
// they already are. One function is kept; a later one replaces it. Any thread.
void whenLoaded(void (*run)());

// For the forwards: the real function. Reaching it before load() succeeded is a programming
// error (a path that does not ask load() first): logged, and the program ends.
QFunctionPointer resolve(Library library, const char *name);

} // namespace Mq::Media::Ffmpeg
