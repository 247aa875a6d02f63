// SPDX-License-Identifier: GPL-3.0-or-later
#include "backuplist.h"

#include <formats/common/formatoperation.h>
#include <formats/usf/usfreader.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace Mq::Formats::Recovery {

QList<BackupEntry> ListBackupFiles(const QString &folder)
{
    QList<BackupEntry> entries;
    // An empty path is returned at once, because QDir would read it as the current folder.
    if (folder.isEmpty())
        return entries;
    const QDir dir(folder);
    // Without QDir::CaseSensitive the pattern also matches ".USF", as the backups' makers expect.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.usf")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : files) {
        BackupEntry entry;
        entry.fileName = info.fileName();
        entry.path = info.absoluteFilePath();
        entry.modified = info.lastModified();
        entry.size = info.size();
        // readable stays false until ReadBackupHeaders() has read the header.
        entries.append(entry);
    }
    return entries;
}

// Each file gets its own FormatOperation, and the reader's result becomes readable, so a broken
// file only marks its entry. progress receives 1..n in order, and an empty list never calls it.
void ReadBackupHeaders(QList<BackupEntry> &entries, const std::function<void(int)> &progress)
{
    int done = 0;
    for (BackupEntry &entry : entries) {
        FormatOperation op;
        entry.readable = Usf::ReadUSFHeaderFile(entry.path, entry.meta, op);
        if (progress)
            progress(++done);
    }
}

void BackupListModel::setEntries(QList<BackupEntry> entries)
{
    // A model reset, because the whole row set is replaced at once.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int BackupListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int BackupListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString BackupListModel::dateText(const BackupEntry &entry)
{
    // The short date and time format of the current locale.
    return QLocale().toString(entry.modified, QLocale::ShortFormat);
}

QString BackupListModel::fileNameText(const BackupEntry &entry)
{
    // An unreadable entry shows no source name, since its metadata was not read.
    if (!entry.readable)
        return entry.fileName + u'\n' + QStringLiteral(" (this backup cannot be read)");
    // Whose work it is: the file it was taken from; a backup that names none, its title.
    const QString source = entry.meta.FileName.isEmpty() ? entry.meta.Title : entry.meta.FileName;
    // The folder is dropped, so a title of "/x/b.usf" shows as "(b.usf)". When the file name and
    // the title are both empty, the text ends in "()".
    return entry.fileName + u'\n' + QStringLiteral(" (") + QFileInfo(source).fileName() + u')';
}

QString BackupListModel::statisticsText(const BackupEntry &entry)
{
    return QStringLiteral("Subtitles: ") + QString::number(entry.meta.SubtitleCount) + u'\n' +
           QStringLiteral("File size: ") + QString::number(entry.size);
}

QVariant BackupListModel::data(const QModelIndex &index, int role) const
{
    // Any role other than DisplayRole and any row past the end give an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const BackupEntry &e = m_entries[index.row()];
    switch (index.column()) {
    case DateColumn:
        return dateText(e);
    case FileNameColumn:
        return fileNameText(e);
    case StatisticsColumn:
        return statisticsText(e);
    default:
        return {};
    }
}

QVariant BackupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DateColumn:
        return QStringLiteral("Date");
    case FileNameColumn:
        return QStringLiteral("Filename");
    case StatisticsColumn:
        return QStringLiteral("Statistics");
    default:
        return {};
    }
}

void BackupListModel::sort(int, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Row numbers are sorted instead of the entries, so that each old row's new position is known
    // for the persistent indexes.
    QList<int> rows(m_entries.size());
    std::iota(rows.begin(), rows.end(), 0);
    // stable_sort keeps backups with equal dates in their previous order. The column argument is
    // ignored.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const QDateTime &x = m_entries[a].modified, &y = m_entries[b].modified;
        return order == Qt::AscendingOrder ? x < y : x > y;
    });
    QList<BackupEntry> sorted;
    QList<int> newRowOf(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        sorted.append(m_entries[rows[i]]);
        // For example, rows [2, 0, 1] give newRowOf [1, 2, 0].
        newRowOf[rows[i]] = i;
    }
    m_entries = std::move(sorted);
    // Keep the selection and current row on the same backups.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOf[index.row()], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace Mq::Formats::Recovery
