// SPDX-License-Identifier: GPL-3.0-or-later
#include "utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cfenv>
#include <system_error>

#ifndef MQ_VERSION_MAJOR
#define MQ_VERSION_MAJOR 1
#define MQ_VERSION_MINOR 0
#define MQ_VERSION_RELEASE 0
#define MQ_VERSION_BUILD 1
#endif

namespace Mq::Core {

namespace {

// Without an application object the Linux /proc/self/exe link is resolved to the executable's real
// folder; canonicalPath gives an empty string when that link cannot be resolved.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// The environment saved by MaskFpuExceptions(true). Calls do not nest: a second true overwrites
// the saved state with the already-masked one.
std::fenv_t g_savedEnv;
// Makes MaskFpuExceptions(false) do nothing unless a save came first, and only once per save.
bool g_envSaved = false;

} // namespace

QString GetFileExtension(const QString &fileName)
{
    // Both "/" and "\" end the folder part, so a dot in a folder name is ignored: "a.b/c" gives
    // "". ".bashrc" gives "bashrc" and "file." gives "".
    const int slash = int(
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))));
    const QString name = fileName.mid(slash + 1);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

void GetSystemErrorText(bool raiseIt, QString &text)
{
    // errno is read first because the calls below may change it.
    const int err = errno;
    text.clear();
    if (err == 0)
        return;
    const std::string message = std::system_category().message(err);
    if (raiseIt)
        throw std::system_error(err, std::system_category());
    // Capped at 256 characters; trailing control characters such as a line end are then removed.
    text = QString::fromLocal8Bit(message.c_str()).left(256);
    while (!text.isEmpty() && (text.back() < QLatin1Char(' ')))
        text.chop(1);
}

void GetProgramFolder(QString &folder)
{
    folder = programFolder();
}

QString GetDataFolder()
{
    const QString program = programFolder();
    // Beside the binary when installed next to it; in the build tree, the source's data folder.
    for (const QString &candidate : {program + QStringLiteral("/data"),
                                     program + QStringLiteral("/../share/marrowquill/data")}) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
#ifdef MQ_SOURCE_DATA_DIR
    return QStringLiteral(MQ_SOURCE_DATA_DIR);
#else
    return program + QStringLiteral("/data");
#endif
}

QString GetDataFolderFor(const QString &subFolder, bool /*common*/)
{
    // Linux has no all-users folder that a normal user may write; both forms live under the
    // user's own data folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir(base).filePath(subFolder);
    // mkpath also creates missing parent folders and does nothing when the folder already exists;
    // the path is returned either way.
    QDir().mkpath(folder);
    return folder;
}

void GetUserDataFolder(QString &folder)
{
    folder = GetDataFolderFor(ApplicationTitle, false);
}

void GetCommonDataFolder(QString &folder)
{
    folder = GetDataFolderFor(ApplicationTitle, true);
}

void MaskFpuExceptions(bool mask)
{
    if (mask) {
        // feholdexcept saves the environment, clears the exception flags and switches to non-stop
        // mode.
        std::feholdexcept(&g_savedEnv);
        g_envSaved = true;
    } else if (g_envSaved) {
        std::fesetenv(&g_savedEnv);
        g_envSaved = false;
    }
}

void GetProgramVersion(uint16_t &major, uint16_t &minor, uint16_t &release, uint16_t &build)
{
    major = MQ_VERSION_MAJOR;
    minor = MQ_VERSION_MINOR;
    release = MQ_VERSION_RELEASE;
    build = MQ_VERSION_BUILD;
}

void GetProgramVersionText(QString &s)
{
    uint16_t a, b, c, d;
    GetProgramVersion(a, b, c, d);
    s = QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

} // namespace Mq::Core
