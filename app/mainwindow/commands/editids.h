// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands editcommands.cpp defines; each id's string is its QAction's object name.
// Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
inline constexpr CommandId EditCut{"EditCut"};
inline constexpr CommandId EditCopy{"EditCopy"};
inline constexpr CommandId EditPaste{"EditPaste"};
inline constexpr CommandId EditInsert{"EditInsert"};
inline constexpr CommandId EditDelete{"EditDelete"};
inline constexpr CommandId EditDeletetext{"EditDeletetext"};
inline constexpr CommandId EditDeleteline{"EditDeleteline"};
inline constexpr CommandId EditClearLine{"EditClearLine"};
inline constexpr CommandId EditInsertCharacter{"EditInsertCharacter"};
inline constexpr CommandId EditSelectNotesBox{"EditSelectNotesBox"};
inline constexpr CommandId EditCutButton{"EditCutButton"};
inline constexpr CommandId EditCopyButton{"EditCopyButton"};
inline constexpr CommandId EditPasteButton{"EditPasteButton"};
} // namespace Mq::App::Cmd
