// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups of a folder as the recovery dialog lists them: every "*.usf" file (any
// case) with its date, size and metadata, read header-only. A file that cannot be read is listed
// and marked, never raised. The rows sort by file date whatever column is asked for.
// Main thread (a Qt item model); the model owns its rows.
#pragma once

#include <core/metadata.h>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace Mq::Formats::Recovery {

struct BackupEntry
{
    QString fileName;
    QString path;
    QDateTime modified;
    qint64 size = 0;
    Core::MetaData meta;
    bool readable = false;
};

// The backup files of folder, without reading them; not sorted.
QList<BackupEntry> ListBackupFiles(const QString &folder);
// Reads the metadata of each entry; progress(done) after each file.
void ReadBackupHeaders(QList<BackupEntry> &entries, const std::function<void(int)> &progress = {});

class BackupListModel final : public QAbstractTableModel
{
public:
    enum Column { DateColumn, FileNameColumn, StatisticsColumn, ColumnCount };

    explicit BackupListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setEntries(QList<BackupEntry> entries);
    const BackupEntry &entry(int row) const { return m_entries[row]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // By file date only, whichever column: later first when descending.
    void sort(int column, Qt::SortOrder order) override;

    static QString dateText(const BackupEntry &entry);
    static QString fileNameText(const BackupEntry &entry);
    static QString statisticsText(const BackupEntry &entry);

private:
    QList<BackupEntry> m_entries;
};

} // namespace Mq::Formats::Recovery
