// SPDX-License-Identifier: GPL-3.0-or-later
// TAutoSaveRecoveryForm: "Select which backup file to load:" lists the backups of the auto-save
// folder (date, file name and title, statistics), sorted by file date, and returns the one the
// user picks. Every header is read when the window is shown, under the progress window; a backup
// that cannot be read shows as such.
// GUI thread only. The prompts service is not owned and must outlive the form.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeView;

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Formats::Recovery {
class BackupListModel;
}

namespace Mq::Formats::Dialogs {

class TAutoSaveRecoveryForm final : public QDialog
{
public:
    explicit TAutoSaveRecoveryForm(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    // The folder the backups are in (the preferences' AutoSaveDirectory); read when shown.
    void SetPreferences(const QString &autoSaveDirectory) { m_folder = autoSaveDirectory; }

    // After the modal showing: whether to recover, and the chosen backup's full path.
    bool Recover() const { return m_recover; }
    QString SelectedPath() const { return m_selectedPath; }

    // For tests.
    QTreeView *Tree() const { return m_tree; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    // Enabled while a backup is selected.
    QPushButton *CompareButton() const { return m_compare; }
    bool ProgressShownOnLastLoad() const { return m_progressShown; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();

    Platform::Prompts::Prompts &m_prompts;
    Recovery::BackupListModel *m_model;
    QTreeView *m_tree;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_compare;
    QString m_folder;
    QString m_selectedPath;
    bool m_recover = false;
    bool m_progressShown = false;
};

// TAutoSaveForm: the small "Autosave" window ("Autosaving.......", no border icons), centred on
// its owner as dialogs are. The main window owns it; nothing shows it yet.
class TAutoSaveForm final : public QDialog
{
public:
    explicit TAutoSaveForm(QWidget *owner);
};

} // namespace Mq::Formats::Dialogs
