// SPDX-License-Identifier: GPL-3.0-or-later
// A zip archive written as it is made: each entry is deflated and handed on at once with its
// header (archive attribute, the earliest date a zip can hold), the central directory at the end,
// so only the directory (some 60 bytes an entry) is held, whatever the number of entries. Past
// 65,535 entries the end record is the zip64 one; an archive beyond 4 GB is refused.
// One thread at a time; not copyable.
#pragma once

#include <core/result.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace Mq::Formats::Dvd {

class StreamZip final
{
public:
    // Takes the archive's bytes in order; false stops the archive.
    using Sink = std::function<bool(const char *data, qsizetype size)>;

    explicit StreamZip(Sink sink);
    ~StreamZip();
    StreamZip(const StreamZip &) = delete;
    StreamZip &operator=(const StreamZip &) = delete;

    // Fails with the reason when the entry could not be written; every later call then fails
    // with the same reason.
    Core::Result<void> add(const QString &name, const QByteArray &data);
    // Writes the central directory and the end record. Once, after the last add().
    Core::Result<void> finish();

private:
    struct Deflater;

    bool addEntry(const QString &name, const QByteArray &data);
    bool writeEnd();
    Core::Result<void> outcome(bool ok) const;

    bool put(const QByteArray &bytes);
    bool fail(const QString &why);

    Sink m_sink;
    std::unique_ptr<Deflater> m_deflater;
    QByteArray m_directory;
    quint64 m_offset = 0;
    quint64 m_entries = 0;
    QString m_error;
};

} // namespace Mq::Formats::Dvd
