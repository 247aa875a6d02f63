// SPDX-License-Identifier: GPL-3.0-or-later
// File-name, folder and system helpers shared by the editor and the setup program.
#pragma once

#include <QString>

#include <cstdint>

namespace Mq::Core {

inline const QString ApplicationTitle = QStringLiteral("Marrowquill");

// The extension after the last "." of the file-name part, without the dot; empty when none.
QString GetFileExtension(const QString &fileName);
// The text of the last system error (errno); empty when it is 0. With raiseIt, throws
// std::system_error instead.
void GetSystemErrorText(bool raiseIt, QString &text);

// Folder of the running program, no trailing separator.
void GetProgramFolder(QString &folder);
// The program's read-only "data" folder: "data" beside the binary, else the installed share folder.
QString GetDataFolder();
// The user's application-data folder for the application title; created when missing.
void GetUserDataFolder(QString &folder);
// The machine-wide data folder. On Linux this is per user as well (no writable all-users folder);
// created when missing.
void GetCommonDataFolder(QString &folder);
// Either of the above for another sub-folder name.
QString GetDataFolderFor(const QString &subFolder, bool common);

// Saves the floating-point environment and masks every exception (true), or restores it (false).
void MaskFpuExceptions(bool mask);

void GetProgramVersion(uint16_t &major, uint16_t &minor, uint16_t &release, uint16_t &build);
void GetProgramVersionText(QString &s);

} // namespace Mq::Core
