// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the commands filecommands.cpp defines; each id's string is its QAction's object name.
// Code that only names one of them includes this header, not the area's class header.
#pragma once

#include "../commandids.h"

namespace Mq::App::Cmd {
inline constexpr CommandId FileNew{"FileNew"};
inline constexpr CommandId FileOpen{"FileOpen"};
inline constexpr CommandId FileSave{"FileSave"};
inline constexpr CommandId FileSaveAs{"FileSaveAs"};
inline constexpr CommandId FileAppendfile{"FileAppendfile"};
inline constexpr CommandId FileReadalternatefile{"FileReadalternatefile"};
inline constexpr CommandId FileAutoSaveRecovery{"FileAutoSaveRecovery"};
inline constexpr CommandId FileImport{"FileImport"};
inline constexpr CommandId FileExport{"FileExport"};
inline constexpr CommandId FilePrint{"FilePrint"};
inline constexpr CommandId FilePrintPreview{"FilePrintPreview"};
inline constexpr CommandId FileExit{"FileExit"};
inline constexpr CommandId ToolbarOpenButton{"ToolbarOpenButton"};
inline constexpr CommandId ToolbarSaveButton{"ToolbarSaveButton"};
} // namespace Mq::App::Cmd
