// SPDX-License-Identifier: GPL-3.0-or-later
// The edit and range commands' windows, scripted: each answer set here is given in place of the
// window; one left unset goes to real (the window's dialogs) or, without one, does nothing,
// cancels or pastes nothing.
#pragma once

#include <app/mainwindow/commands/editingdialogs.h>

#include <functional>

namespace Mq::App::Testing {

class ScriptedEditingDialogs final : public EditingDialogs
{
public:
    void ShowCopyDialog(int from, int to) override
    {
        if (copyDialog)
            copyDialog(from, to);
        else if (real)
            real->ShowCopyDialog(from, to);
    }
    void ShowCutDialog(int from, int to) override
    {
        if (cutDialog)
            cutDialog(from, to);
        else if (real)
            real->ShowCutDialog(from, to);
    }
    int PasteText(int index, int row, int column) override
    {
        if (paste)
            return paste(index, row, column);
        return real ? real->PasteText(index, row, column) : -1;
    }
    void ShowCharacterMap() override
    {
        if (real)
            real->ShowCharacterMap();
    }
    RangeDialogAnswer ShowRangeDialog(const RangeDialogRequest &request) override
    {
        if (rangeDialog)
            return rangeDialog(request);
        return real ? real->ShowRangeDialog(request) : RangeDialogAnswer{};
    }
    void ShowRecutDialog(int from, int to) override
    {
        if (recutDialog)
            recutDialog(from, to);
        else if (real)
            real->ShowRecutDialog(from, to);
    }
    void CorrectItalic(Core::MQText &text) override
    {
        if (correctItalic)
            correctItalic(text);
        else if (real)
            real->CorrectItalic(text);
    }

    EditingDialogs *real = nullptr;
    std::function<void(int from, int to)> copyDialog;
    std::function<void(int from, int to)> cutDialog;
    std::function<int(int index, int row, int column)> paste;
    std::function<RangeDialogAnswer(const RangeDialogRequest &)> rangeDialog;
    std::function<void(int from, int to)> recutDialog;
    std::function<void(Core::MQText &)> correctItalic;
};

} // namespace Mq::App::Testing
