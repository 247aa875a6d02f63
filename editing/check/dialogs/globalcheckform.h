// SPDX-License-Identifier: GPL-3.0-or-later
// TGlobalCheckFormInstance: the modeless "Global check" dialog. It shows the error the walk
// stopped at, answers Yes / No / close / Settings / click / double click through its flags and
// the IGlobalCheckDialog callbacks, and lists every error of the whole document (one entry per
// error, "message ( index )"), rebuilt each time it is shown.
//
// The check object and the settings provider are the caller's and must outlive the dialog's
// showings (SetReferences). GUI thread only.
#pragma once

#include <editing/check/checkrules.h>
#include <editing/check/checksettings.h>
#include <editing/check/globalcheckdialog.h>

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace Mq::Editing::Check {
class TMarrowquillCheck;
}

namespace Mq::Editing::Check::Dialogs {

class TGlobalCheckFormInstance final : public QDialog, public IGlobalCheckDialog
{
public:
    explicit TGlobalCheckFormInstance(QWidget *parent = nullptr);

    // No settings provider: the summary list stays empty.
    void SetReferences(TMarrowquillCheck *check, CheckSettingsProvider settings);

    // IGlobalCheckDialog
    void ShowError(const QString &message, int index, IGlobalCheckAnswers &answers) override;
    void CloseDialog() override;

    // The answer flags of the last showing.
    bool Continue = false;
    bool SettingsRequested = false;
    bool Done = false;
    int JumpIndex = -1;

    void UpdateErrorContents();
    const QList<CheckError> &Entries() const { return m_entries; }

    QListWidget *ErrorFoundBox() const { return m_list; }
    QLabel *ErrorType() const { return m_type; }
    QLabel *ErrorLocation() const { return m_location; }

protected:
    void showEvent(QShowEvent *event) override;
    // "No", Esc and the title-bar close all come here.
    void reject() override;

private:
    void answer(bool goOn);
    void entryClicked(int row, bool close);
    void refresh();

    TMarrowquillCheck *m_check = nullptr;
    IGlobalCheckAnswers *m_answers = nullptr; // the last error's; none before the first
    CheckSettingsProvider m_settings;
    QLabel *m_type;
    QLabel *m_location;
    QCheckBox *m_summarize;
    QListWidget *m_list;
    QList<CheckError> m_entries;
};

} // namespace Mq::Editing::Check::Dialogs
