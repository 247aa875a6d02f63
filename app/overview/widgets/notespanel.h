// SPDX-License-Identifier: GPL-3.0-or-later
// The Notes window's content: the notes box ("NotesMemo") with the up-down control ("UpDown1")
// beside it, whose up arrow asks for the previous note and down arrow for the next one. The owner
// connects the two signals to its note commands. GUI thread only.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace Mq::App::Overview {

class NotesPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit NotesPanel(QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }

signals:
    void previousNote();
    void nextNote();

private:
    QPlainTextEdit *m_memo;
};

} // namespace Mq::App::Overview
