// SPDX-License-Identifier: GPL-3.0-or-later
// libzip's functions that the zip utility calls, each defined here under libzip's own name and
// forwarded to the real function, which load() looks up when a plug-in first opens an archive.
// The definitions are hidden in whatever links them, so a program that also links libzip itself
// keeps the real names. zip.h checks each signature; a function not listed here fails the link.
#define ZIP_EXTERN __attribute__((visibility("hidden")))
#include <zip.h>

#include "zipforwards.h"

#include <QLibrary>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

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

namespace {

struct Functions
{
#define MQ_ZIP_POINTER(ret, name, params, args) decltype(&::name) name = nullptr;
    MQ_ZIP_FUNCTIONS(MQ_ZIP_POINTER)
#undef MQ_ZIP_POINTER
};

std::mutex loadMutex;
QString fileName = QStringLiteral(MQ_ZIP_SONAME); // guarded by loadMutex
// Set once every function is found; read without the lock by the forwards.
std::atomic<Functions *> loaded{nullptr};
// The library the functions come from, kept loaded to the end (guarded by loadMutex).
QLibrary *keptLibrary = nullptr;

Functions &functions()
{
    Functions *found = loaded.load(std::memory_order_acquire);
    if (found)
        return *found;
    // Only code that calls libzip without opening an archive through the zip utility gets here
    // unloaded (a test making its own archives): load it now, or say why not and end.
    QString why;
    if (!Mq::Formats::Plugins::ZipLibrary::load(&why)) {
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        std::abort();
    }
    return *loaded.load(std::memory_order_acquire);
}

} // namespace

namespace Mq::Formats::Plugins::ZipLibrary {

bool load(QString *why)
{
    std::lock_guard lock(loadMutex);
    if (loaded)
        return true;
    // Kept loaded to the end once found: archives and their errors outlive every caller.
    auto *library = new QLibrary(fileName);
    if (!library->load()) {
        if (why)
            *why = QStringLiteral("libzip cannot be loaded (%1)").arg(library->errorString());
        delete library;
        return false;
    }
    auto *found = new Functions;
    QStringList missing;
#define MQ_ZIP_RESOLVE(ret, name, params, args)                                                    \
    found->name = reinterpret_cast<decltype(&::name)>(library->resolve(#name));                    \
    if (!found->name)                                                                              \
        missing << QStringLiteral(#name);
    MQ_ZIP_FUNCTIONS(MQ_ZIP_RESOLVE)
#undef MQ_ZIP_RESOLVE
    if (!missing.isEmpty()) {
        if (why)
            *why = QStringLiteral("libzip (%1) lacks %2")
                       .arg(library->fileName(), missing.join(QStringLiteral(", ")));
        delete found;
        library->unload();
        delete library;
        return false;
    }
    keptLibrary = library;
    loaded.store(found, std::memory_order_release);
    return true;
}

QString setFileName(const QString &name)
{
    std::lock_guard lock(loadMutex);
    return std::exchange(fileName, name);
}

} // namespace Mq::Formats::Plugins::ZipLibrary

#define MQ_ZIP_FORWARD(ret, name, params, args)                                                    \
    extern "C" ret name params                                                                     \
    {                                                                                              \
        return functions().name args;                                                              \
    }
MQ_ZIP_FUNCTIONS(MQ_ZIP_FORWARD)
#undef MQ_ZIP_FORWARD
