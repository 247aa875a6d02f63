// SPDX-License-Identifier: GPL-3.0-or-later
// What the global check command needs of its modeless dialog: show an error, close, and send the
// subtitler's answers to the one who showed the error. The Qt dialog is TGlobalCheckFormInstance
// (dialogs/); tests script one. GUI thread only.
#pragma once

#include <QString>

namespace Mq::Editing::Check {

// Where the dialog's answers go.
class IGlobalCheckAnswers
{
public:
    virtual ~IGlobalCheckAnswers() = default;

    // Yes (true); No, closing and a double click (false). A double click sends Jump first.
    virtual void Answer(bool goOn) = 0;
    // A summary entry was chosen: the subtitle to move to and the rule's message of the entry
    // (without its location), so the walk can go on after that error.
    virtual void Jump(int index, const QString &message) = 0;
    // The Settings button.
    virtual void Settings() = 0;
};

class IGlobalCheckDialog
{
public:
    virtual ~IGlobalCheckDialog() = default;

    // Shows the error ("Text number %d" with index) without waiting; a dialog already showing
    // rebuilds its summary list. The answers come later to answers, which must outlive the
    // dialog (or the next ShowError).
    virtual void ShowError(const QString &message, int index, IGlobalCheckAnswers &answers) = 0;
    virtual void CloseDialog() = 0;
};

} // namespace Mq::Editing::Check
