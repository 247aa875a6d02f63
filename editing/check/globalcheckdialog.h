// SPDX-License-Identifier: GPL-3.0-or-later
// What the global check command needs of its modeless dialog: show an error, close, and answer
// through three callbacks. The Qt dialog is TGlobalCheckFormInstance (dialogs/); tests script one.
// GUI thread only.
#pragma once

#include <QString>

#include <functional>

namespace Mq::Editing::Check {

class IGlobalCheckDialog
{
public:
    virtual ~IGlobalCheckDialog() = default;

    // Shows the error ("Text number %d" with index) without waiting; a dialog already showing
    // rebuilds its summary list. The answer comes later through the callbacks.
    virtual void ShowError(const QString &message, int index) = 0;
    virtual void CloseDialog() = 0;

    // Set by the command for the time of one wait; each may be empty.
    // Yes (true); No, closing and a double click (false). A double click sends OnJump first.
    std::function<void(bool goOn)> OnAnswer;
    // A summary entry was chosen: the subtitle to move to and the rule's message of the entry
    // (without its location), so the walk can go on after that error.
    std::function<void(int index, const QString &message)> OnJump;
    // The Settings button.
    std::function<void()> OnSettings;
};

} // namespace Mq::Editing::Check
