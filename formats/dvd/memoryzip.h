// SPDX-License-Identifier: GPL-3.0-or-later
// A zip archive built in memory through libzip: entries added from memory (deflated, archive
// attribute, a fixed date), the finished archive handed back as bytes for an atomic write.
// One thread at a time; not copyable.
#pragma once

#include <QByteArray>
#include <QString>

struct zip;
struct zip_source;

namespace Mq::Formats::Dvd {

class MemoryZip final
{
public:
    MemoryZip();
    ~MemoryZip();
    MemoryZip(const MemoryZip &) = delete;
    MemoryZip &operator=(const MemoryZip &) = delete;

    // False with error() set when the entry could not be added (or the archive never started).
    bool add(const QString &name, const QByteArray &data);
    // The whole archive; empty with error() set when it could not be finished. Ends the archive:
    // nothing can be added afterwards.
    QByteArray finish();
    const QString &error() const { return m_error; }

private:
    zip_source *m_buffer = nullptr;
    zip *m_zip = nullptr;
    QString m_error;
};

} // namespace Mq::Formats::Dvd
