// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as people start it prepares its heap before anything else: its heap has an area
// marked for huge pages.
#include <platform/memory/startheap.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Whether the process's heap has an area marked for huge pages ("hg" in its "VmFlags").
bool heapMarkedForHugePages(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray area;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.first() == "VmFlags:") {
            if (area == "[heap]" && fields.contains("hg"))
                return true;
        } else if (fields.first().contains('-') && !fields.first().endsWith(':')) {
            area = fields.value(5);
        }
    }
    return false;
}

} // namespace

TEST(EditorStart, HeapIsPreparedForHugePages)
{
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "the kernel has no transparent huge pages";
    if (Mq::Platform::Memory::SanitizerAllocator)
        GTEST_SKIP() << "built with a sanitizer, whose allocator has no heap to prepare";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("MARROWQUILL_REGISTRY_DIR"),
               home.filePath(QStringLiteral("registry")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.setStandardOutputFile(QProcess::nullDevice());
    editor.start(QStringLiteral(MQ_EDITOR), {QStringLiteral("-nologo")});
    ASSERT_TRUE(editor.waitForStarted(10000));
    // Marked first thing in main(); a start that never marks it runs on into its window.
    bool marked = false;
    QElapsedTimer clock;
    clock.start();
    while (!marked && editor.state() == QProcess::Running && clock.elapsed() < 10000) {
        marked = heapMarkedForHugePages(editor.processId());
        if (!marked)
            QThread::msleep(5);
    }
    editor.kill();
    editor.waitForFinished(10000);
    EXPECT_TRUE(marked);
}
