// SPDX-License-Identifier: GPL-3.0-or-later
// One undo or redo step of the document.
#pragma once

#include "mqtext.h"

#include <QString>

#include <cstdint>

namespace Mq::Core {

enum UndoKind : int32_t {
    ukGeneral = 0,
    ukTyping = 1,
    ukSplit = 2,
    ukMerge = 3,
    ukDelete = 4,
    ukInsert = 5,
    ukRange = 6,
};

enum UndoRangeKind : int32_t {
    urDeleted = 0,
    urModified = 1,
    urInserted = 2,
};

struct UndoMQText
{
    MQText Text;   // the saved subtitle (empty for a range step)
    MQTexts Range; // range steps: copies of the subtitles of the range
    int32_t Index = 0;
    int32_t Kind = ukGeneral;
    int32_t SubKind = urDeleted;
    bool IsRedoSnapshot = false;
    // Undone and redone together with the step below it, as one action.
    bool JoinedToPrevious = false;
};

// "General undo", "Typing", ... ; for a range step by its sub-kind; "Unknown" for other kinds.
QString GetUndoKindText(const UndoMQText &step);

} // namespace Mq::Core
