// SPDX-License-Identifier: GPL-3.0-or-later
#include "memoryzip.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Mq::Formats::Dvd {

namespace {

// The DOS archive bit, given to every entry in add() as its external attributes with ZIP_OPSYS_DOS
// as the host system.
constexpr zip_uint32_t ArchiveAttribute = 0x20;

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// The entries carry no date of their own: the earliest a zip date can hold.
time_t fixedEntryTime()
{
    // Years count from 1900, so 80 is the first year a zip date can hold; month and other fields
    // stay zero.
    std::tm start{};
    start.tm_year = 80;
    start.tm_mday = 1;
    // A negative tm_isdst lets mktime work out daylight saving itself, so the local result is not
    // shifted by an hour.
    start.tm_isdst = -1;
    return std::mktime(&start);
}

} // namespace

MemoryZip::MemoryZip()
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that the archive writes into and that grows as it does.
    m_buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_buffer) {
        // The archive's close would free the buffer; it is read after the close.
        zip_source_keep(m_buffer);
        // ZIP_TRUNCATE starts an empty archive whatever the buffer holds.
        m_zip = zip_open_from_source(m_buffer, ZIP_TRUNCATE, &error);
    }
    // m_zip stays null when either the buffer or the archive failed to start; add() and finish()
    // then return false or empty bytes.
    if (!m_zip)
        m_error = QStringLiteral("The zip archive could not be started: ") + zipErrorText(&error);
    zip_error_fini(&error);
}

MemoryZip::~MemoryZip()
{
    // The archive is still open only when finish() never ran; the buffer's last reference is the
    // one taken by zip_source_keep.
    if (m_zip)
        zip_discard(m_zip);
    if (m_buffer)
        zip_source_free(m_buffer);
}

bool MemoryZip::add(const QString &name, const QByteArray &data)
{
    if (!m_zip)
        return false;
    // libzip reads the data at the close; it gets a copy of its own to free.
    void *copy = std::malloc(size_t(std::max<qsizetype>(data.size(), 1)));
    if (!copy) {
        m_error = QStringLiteral("Out of memory while adding %1 to the zip archive.").arg(name);
        return false;
    }
    std::memcpy(copy, data.constData(), size_t(data.size()));
    // The last argument hands the copy to the source, which frees it when the source is freed.
    zip_source_t *source = zip_source_buffer(m_zip, copy, zip_uint64_t(data.size()), 1);
    if (!source) {
        std::free(copy);
        m_error = QStringLiteral("%1 could not be added to the zip archive: %2")
                      .arg(name, zipErrorText(zip_get_error(m_zip)));
        return false;
    }
    const zip_int64_t index =
        zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // A source that was not added still belongs to this method and must be freed here.
        zip_source_free(source);
        m_error = QStringLiteral("%1 could not be added to the zip archive: %2")
                      .arg(name, zipErrorText(zip_get_error(m_zip)));
        return false;
    }
    const auto entry = zip_uint64_t(index);
    if (zip_file_set_mtime(m_zip, entry, fixedEntryTime(), 0) != 0 ||
        zip_file_set_external_attributes(m_zip, entry, 0, ZIP_OPSYS_DOS, ArchiveAttribute) != 0) {
        m_error = QStringLiteral("%1 could not be added to the zip archive: %2")
                      .arg(name, zipErrorText(zip_get_error(m_zip)));
        return false;
    }
    return true;
}

QByteArray MemoryZip::finish()
{
    if (!m_zip)
        return {};
    // Cleared first, so that a second finish() returns empty and the destructor never discards an
    // archive that zip_close already freed.
    zip_t *archive = m_zip;
    m_zip = nullptr;
    if (zip_close(archive) != 0) {
        m_error = QStringLiteral("The zip archive could not be finished: ") +
                  zipErrorText(zip_get_error(archive));
        // On failure zip_close leaves the archive open, so it is discarded here.
        zip_discard(archive);
        return {};
    }
    QByteArray bytes;
    // The buffer outlives the close only because of zip_source_keep in the constructor.
    if (zip_source_open(m_buffer) != 0) {
        m_error = QStringLiteral("The finished zip archive could not be read: ") +
                  zipErrorText(zip_source_error(m_buffer));
        return {};
    }
    zip_int64_t size = -1;
    if (zip_source_seek(m_buffer, 0, SEEK_END) == 0)
        size = zip_source_tell(m_buffer);
    if (size > 0 && zip_source_seek(m_buffer, 0, SEEK_SET) == 0) {
        bytes.resize(qsizetype(size));
        // A short read leaves nothing, so a partial archive is never handed back.
        if (zip_source_read(m_buffer, bytes.data(), zip_uint64_t(size)) != size)
            bytes.clear();
    }
    zip_source_close(m_buffer);
    if (bytes.isEmpty())
        m_error = QStringLiteral("The finished zip archive could not be read.");
    return bytes;
}

} // namespace Mq::Formats::Dvd
