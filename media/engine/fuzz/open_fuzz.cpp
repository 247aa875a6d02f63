// SPDX-License-Identifier: GPL-3.0-or-later
// Opening arbitrary bytes as a clip, then seeking and stepping through it, must never crash.
#include <media/engine/graphlog.h>
#include <media/engine/pipeline.h>

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each fuzzing process writes its input to its own file, named by its process id, so parallel
    // processes never overwrite one another's bytes.
    static const QString path =
        QDir::temp().filePath(QStringLiteral("mq_engine_fuzz_%1.clip").arg(qint64(getpid())));
    // This runs once per process. It routes FFmpeg's messages to the quiet callback, so malformed
    // input does not fill the terminal.
    static const bool quiet = (Mq::Media::StopGraphLog(), true);
    (void)quiet;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // The pipeline gets a 16 MiB cache, and the default frame duration is 400000 in 100-ns units.
    Mq::Media::Pipeline pipeline(16u << 20);
    if (pipeline.open(path, 400000)) {
        pipeline.start();
        const int64_t count = pipeline.frameCount();
        // The seeks reach the middle, last, first and second frames. With a count of 1, three of
        // them target frame 0. Each waits at most 2000 ms.
        pipeline.seekToFrame(count / 2, 2000);
        pipeline.seekToFrame(count - 1, 2000);
        pipeline.seekToFrame(0, 2000);
        pipeline.seekToFrame(1, 2000);
        pipeline.shutdown();
    }
    return 0;
}
