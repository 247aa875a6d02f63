// SPDX-License-Identifier: GPL-3.0-or-later
// Groups the row edits of one operation: when the outermost scope closes after a change, the rows
// are wrapped, the tags cleaned up, Modified worked out and OnChange fired once.
#pragma once

#include "subtitlecontrolmodel.h"

namespace Mq::Editing::Control {

class EditScope final
{
public:
    explicit EditScope(SubtitleControlModel &model) : m_model(model) { ++m_model.m_editDepth; }
    ~EditScope();
    EditScope(const EditScope &) = delete;
    EditScope &operator=(const EditScope &) = delete;

    // Marks the rows as changed.
    void Touch() { m_model.m_dirty = true; }

private:
    SubtitleControlModel &m_model;
};

// Word characters for the word targets: letters of every kind and decimal digits.
bool IsWordLetter(QChar ch);

} // namespace Mq::Editing::Control
