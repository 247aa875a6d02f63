// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphlog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <core/logging.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <mutex>

namespace Mq::Media {

namespace {

std::mutex g_mutex;
QFile *g_file = nullptr; // guarded by g_mutex
QString g_path;          // guarded by g_mutex

void ffmpegLogCallback(void *avcl, int level, const char *fmt, va_list args)
{
    if (level > av_log_get_level())
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    std::lock_guard lock(g_mutex);
    if (g_file)
        g_file->write(line), g_file->flush();
}

void quietCallback(void *, int, const char *, va_list) {}

// FFmpeg writes to the terminal by default; ours go to the graph log or nowhere.
const bool g_quietAtStart = (av_log_set_callback(quietCallback), true);

} // namespace

void StartGraphLog(const QString &folder)
{
    std::lock_guard lock(g_mutex);
    delete g_file;
    g_file = nullptr;
    g_path.clear();
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QString path = QDir(folder).filePath(GraphLogFileName);
        QFile::remove(path);
        auto *file = new QFile(path);
        if (file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            g_file = file;
            g_path = path;
        } else {
            delete file;
        }
    }
    av_log_set_callback(g_file ? ffmpegLogCallback : quietCallback);
}

void StopGraphLog()
{
    av_log_set_callback(quietCallback);
    std::lock_guard lock(g_mutex);
    delete g_file;
    g_file = nullptr;
    g_path.clear();
}

QString GraphLogPath()
{
    std::lock_guard lock(g_mutex);
    return g_path;
}

QString LogFolder()
{
    return QFileInfo(Core::LogFilePath()).absolutePath();
}

void EngineLog(const QString &line)
{
    Core::LogLine(line);
}

} // namespace Mq::Media
