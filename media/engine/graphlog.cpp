// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphlog.h"

#include <media/ffmpeg/ffmpegloader.h>

extern "C" {
#include <libavutil/log.h>
}

#include <core/logging.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace Mq::Media {

namespace {

void quietCallback(void *, int, const char *, va_list) {}

using LogCallback = void (*)(void *, int, const char *, va_list);
std::atomic<LogCallback> chosenCallback{quietCallback};

void applyCallback()
{
    av_log_set_callback(chosenCallback.load());
}

// FFmpeg's libraries are loaded when a clip first needs them: the callback is set then, or at once
// when they are loaded already.
void setCallback(LogCallback callback)
{
    chosenCallback.store(callback);
    Ffmpeg::whenLoaded(applyCallback);
}

// The open graph log. Made on first use, which also stops FFmpeg writing to the terminal: its
// messages go to the graph log or nowhere.
struct GraphLogState
{
    GraphLogState() { setCallback(quietCallback); }

    std::mutex mutex;
    std::unique_ptr<QFile> file; // guarded by mutex
    QString path;                // guarded by mutex
};

GraphLogState &state()
{
    static GraphLogState s;
    return s;
}

void ffmpegLogCallback(void *avcl, int level, const char *fmt, va_list args)
{
    if (level > av_log_get_level())
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    GraphLogState &s = state();
    std::lock_guard lock(s.mutex);
    if (s.file)
        s.file->write(line), s.file->flush();
}

} // namespace

void StartGraphLog(const QString &folder)
{
    GraphLogState &s = state();
    std::lock_guard lock(s.mutex);
    s.file.reset();
    s.path.clear();
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QString path = QDir(folder).filePath(GraphLogFileName);
        QFile::remove(path);
        auto file = std::make_unique<QFile>(path);
        if (file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            s.file = std::move(file);
            s.path = path;
        }
    }
    setCallback(s.file ? ffmpegLogCallback : quietCallback);
}

void StopGraphLog()
{
    GraphLogState &s = state();
    setCallback(quietCallback);
    std::lock_guard lock(s.mutex);
    s.file.reset();
    s.path.clear();
}

QString GraphLogPath()
{
    GraphLogState &s = state();
    std::lock_guard lock(s.mutex);
    return s.path;
}

QString LogFolder()
{
    return QFileInfo(Core::LogFilePath()).absolutePath();
}

void EngineLog(const QString &line)
{
    state(); // FFmpeg quiet from the engine's first step on
    Core::LogLine(line);
}

} // namespace Mq::Media
