// SPDX-License-Identifier: GPL-3.0-or-later
// libzip's functions that the zip utility calls, forwarded to the library loaded when a plug-in
// first opens an archive (core/latelibrary.h). zip.h names its functions' visibility itself.
#define ZIP_EXTERN __attribute__((visibility("hidden")))
#include <zip.h>

#include "zipforwards.h"

// Every libzip function the zip utility calls: return type, name, parameters, arguments.
#define MQ_ZIP_FUNCTIONS(X)                                                                        \
    X(int, zip_close, (zip_t * z), (z))                                                            \
    X(void, zip_discard, (zip_t * z), (z))                                                         \
    X(void, zip_error_fini, (zip_error_t * e), (e))                                                \
    X(void, zip_error_init, (zip_error_t * e), (e))                                                \
    X(void, zip_error_init_with_code, (zip_error_t * e, int code), (e, code))                      \
    X(const char *, zip_error_strerror, (zip_error_t * e), (e))                                    \
    X(int, zip_fclose, (zip_file_t * f), (f))                                                      \
    X(zip_int64_t, zip_file_add,                                                                   \
      (zip_t * z, const char *name, zip_source_t *source, zip_flags_t flags),                      \
      (z, name, source, flags))                                                                    \
    X(zip_error_t *, zip_file_get_error, (zip_file_t * f), (f))                                    \
    X(int, zip_file_get_external_attributes,                                                       \
      (zip_t * z, zip_uint64_t index, zip_flags_t flags, zip_uint8_t * system,                     \
       zip_uint32_t * attributes),                                                                 \
      (z, index, flags, system, attributes))                                                       \
    X(zip_file_t *, zip_fopen_index, (zip_t * z, zip_uint64_t index, zip_flags_t flags),           \
      (z, index, flags))                                                                           \
    X(zip_int64_t, zip_fread, (zip_file_t * f, void *buffer, zip_uint64_t size),                   \
      (f, buffer, size))                                                                           \
    X(zip_error_t *, zip_get_error, (zip_t * z), (z))                                              \
    X(const char *, zip_get_name, (zip_t * z, zip_uint64_t index, zip_flags_t flags),              \
      (z, index, flags))                                                                           \
    X(zip_int64_t, zip_get_num_entries, (zip_t * z, zip_flags_t flags), (z, flags))                \
    X(zip_t *, zip_open, (const char *path, int flags, int *error), (path, flags, error))          \
    X(zip_source_t *, zip_source_file_create,                                                      \
      (const char *path, zip_uint64_t start, zip_int64_t length, zip_error_t *error),              \
      (path, start, length, error))                                                                \
    X(void, zip_source_free, (zip_source_t * source), (source))

// The list holds the eighteen libzip functions ziputility.cpp calls. In that file every call comes
// after openArchive, which loads the library through ZipLibrary() first. Because ZIP_EXTERN gave
// zip.h's declarations hidden visibility, the definitions this expansion makes for those names
// take it too, and are not exported from this module. Each entry's last element is the parameter
// names alone, used to pass the call on.
MQ_LATE_FORWARDS(Mq::Formats::Plugins::ZipLibrary, "libzip", MQ_ZIP_FUNCTIONS, MQ_LATE_NO_VARIABLES)
