// SPDX-License-Identifier: GPL-3.0-or-later
// TZipPlugin: zip archives on libzip. Every extraction takes its options from its own call, and
// an archive with an entry that would land outside the target folder (an absolute name, a ".."
// step, a link) is refused as a whole before anything is written. Paths are Unicode throughout;
// "\" separates folders as "/" does. Failures are run-time errors (ScriptException). Main thread.
#pragma once

#include <platform/script/scriptengine.h>

#include <QStringList>

#include <functional>

namespace Mq::Formats::Plugins {

// The path an entry is extracted to, relative to the target folder ("sub/name.xml"); a directory
// entry ends with "/". Throws for a name that would leave the folder or for a link.
QString SafeEntryPath(const QString &entryName, bool isLink);

struct ExtractLimits
{
    qint64 maxBytes = -1;           // stop with an error beyond this many bytes written (-1: none)
    std::function<void()> progress; // called between chunks (may throw to stop)
};

// Extracts every file entry with its folders into folder; existing files are replaced only when
// overwrite. Returns the number of files written.
int ExtractArchive(const QString &archive, const QString &folder, bool overwrite,
                   const ExtractLimits &limits = {});

class ZipPluginObject final : public Platform::Script::HostObject
{
public:
    bool OpenZipFile(const QString &fileName);
    // Adds the file, and again every file added before, replacing entries of the same name.
    void AddFile(const QString &fileName, const std::function<void()> &progress = {});
    int ExtractFiles(const QString &folder, bool overwrite, const ExtractLimits &limits = {});
    const QString &ZipFileName() const { return m_fileName; }
    int FilesAdded() const { return m_filesAdded; }

private:
    QString m_fileName;
    QStringList m_specs;
    int m_filesAdded = 0;
};

void registerZipPlugin(Platform::Script::ScriptEngine &engine);

} // namespace Mq::Formats::Plugins
