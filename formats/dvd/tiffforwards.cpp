// SPDX-License-Identifier: GPL-3.0-or-later
// libtiff's functions that the picture writer calls, forwarded to the library loaded when a DVD
// export first makes a picture (core/latelibrary.h).
#include <tiffio.h>

#include "tiffforwards.h"

#include <cstdarg>

// Every libtiff function the picture writer calls: return type, name, parameters, arguments.
#define MQ_TIFF_FUNCTIONS(X)                                                                       \
    X(TIFF *, TIFFClientOpenExt,                                                                   \
      (const char *name, const char *mode, thandle_t handle, TIFFReadWriteProc read,               \
       TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,         \
       TIFFMapFileProc map, TIFFUnmapFileProc unmap, TIFFOpenOptions *options),                    \
      (name, mode, handle, read, write, seek, close, size, map, unmap, options))                   \
    X(void, TIFFClose, (TIFF * tif), (tif))                                                        \
    X(int, TIFFFlush, (TIFF * tif), (tif))                                                         \
    X(TIFFOpenOptions *, TIFFOpenOptionsAlloc, (), ())                                             \
    X(void, TIFFOpenOptionsFree, (TIFFOpenOptions * options), (options))                           \
    X(void, TIFFOpenOptionsSetErrorHandlerExtR,                                                    \
      (TIFFOpenOptions * options, TIFFErrorHandlerExtR handler, void *user),                       \
      (options, handler, user))                                                                    \
    X(void, TIFFOpenOptionsSetWarningHandlerExtR,                                                  \
      (TIFFOpenOptions * options, TIFFErrorHandlerExtR handler, void *user),                       \
      (options, handler, user))                                                                    \
    X(int, TIFFVSetField, (TIFF * tif, uint32_t tag, va_list values), (tif, tag, values))          \
    X(tmsize_t, TIFFWriteEncodedStrip, (TIFF * tif, uint32_t strip, void *data, tmsize_t size),    \
      (tif, strip, data, size))

MQ_LATE_FORWARDS(Mq::Formats::Dvd::TiffLibrary, "libtiff", MQ_TIFF_FUNCTIONS, MQ_LATE_NO_VARIABLES)

// A call with a variable list of values cannot be passed on as it is: its list goes to the form
// that takes one.
extern "C" int TIFFSetField(TIFF *tif, uint32_t tag, ...)
{
    va_list values;
    va_start(values, tag);
    const int result = TIFFVSetField(tif, tag, values);
    va_end(values);
    return result;
}
