// SPDX-License-Identifier: GPL-3.0-or-later
// The registry key-tree copy shared by the editor's one-time settings migration and the setup
// program's settings move, and the line-based text form of a key tree.
//
// Text form: "[" key path "]", then one line per value, name "=str=" text, name "=expstr=" text or
// name "=int=" decimal number (other types are left out), then an empty line; sub-keys follow at
// any depth with Recurse. A value that cannot be written as one such line (a name holding "=", CR
// or LF, a text holding CR or LF) is left out, so reading the lines back never makes other keys or
// values.
//
// Thread: whoever owns the hive. The hive is not owned.
#pragma once

#include <core/result.h>
#include <platform/registry/hive.h>

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace Mq::Core {

// Raised by ImportRegistryKeys for a key it cannot create: "UnableToCreateKey: " and the path.
class ERegistryException final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

void ExportRegistryKey(const Platform::Registry::Hive &hive, Platform::Registry::Root root,
                       const QString &path, const QString &subKey, bool recurse,
                       QStringList &lines);

// Throws ERegistryException for a key that cannot be created and EConvertError for an "int" line
// whose text is no number; values before the failing line stay written.
void ImportRegistryKeys(Platform::Registry::Hive &hive, Platform::Registry::Root root,
                        const QStringList &lines);

// Copies every key and value below sourcePath to the same place below destPath, overwriting values
// of the same name and deleting nothing. Nothing happens when sourcePath does not exist. Copies the
// tree directly (never through the text form), so value texts cannot make keys of their own, and
// writes only below destPath. A write that fails does not stop the copy; the first failure's
// reason is returned.
Result<void> CopyRegistryTree(Platform::Registry::Hive &hive, Platform::Registry::Root sourceRoot,
                              const QString &sourcePath, Platform::Registry::Root destRoot,
                              const QString &destPath);

} // namespace Mq::Core
