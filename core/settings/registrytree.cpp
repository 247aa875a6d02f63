// SPDX-License-Identifier: GPL-3.0-or-later
#include "registrytree.h"

#include <core/timecode.h>

#include <optional>

namespace Mq::Core {

using Platform::Registry::Hive;
using Platform::Registry::NamedValue;
using Platform::Registry::Root;
using Platform::Registry::Value;
using Platform::Registry::ValueType;

namespace {

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// Writes one key as a header line, its value lines and a closing empty line, then, with recurse,
// each sub-key in the same way, depth first, so a parent's block always comes before its
// children's.
void exportKey(const Hive &hive, Root root, const QString &keyPath, bool recurse,
               QStringList &lines)
{
    lines.append(QLatin1Char('[') + keyPath + QLatin1Char(']'));
    for (const NamedValue &v : hive.values(root, keyPath)) {
        // A name holding '=' is left out because ImportRegistryKeys ends the name at the first
        // '='; CR or LF in a name would split the line.
        if (v.name.contains(QLatin1Char('=')) || hasLineBreak(v.name))
            continue;
        switch (v.value.type) {
        case ValueType::String:
        case ValueType::ExpandString:
            if (!hasLineBreak(v.value.text))
                lines.append(v.name +
                             (v.value.type == ValueType::String ? QStringLiteral("=str=")
                                                                : QStringLiteral("=expstr=")) +
                             v.value.text);
            break;
        case ValueType::DWord:
            // The cast writes the DWORD as a signed number, so 0xFFFFFFFF becomes "-1", which
            // import reads with toInt and casts back to the same bits.
            lines.append(v.name + QStringLiteral("=int=") +
                         QString::number(static_cast<int32_t>(v.value.number)));
            break;
        case ValueType::QWord:
        // These types have no line type, so they are left out of the text.
        case ValueType::Binary:
            break;
        }
    }
    lines.append(QString());
    if (!recurse)
        return;
    for (const QString &child : hive.subKeys(root, keyPath))
        exportKey(hive, root, keyPath + QLatin1Char('\\') + child, true, lines);
}

// One key of a tree read by CopyRegistryTree: its path relative to the source and all its values,
// taken before anything is written.
struct KeyCopy
{
    QString relativePath; // below the source, "" for the source itself
    QList<NamedValue> values;
};

// Appends the key at path, then every key below it, depth first; relative grows by a backslash and
// the child name at each level, so source child B holding C gives "", "\B", "\B\C".
void collect(const Hive &hive, Root root, const QString &path, const QString &relative,
             QList<KeyCopy> &keys)
{
    keys.append({relative, hive.values(root, path)});
    for (const QString &child : hive.subKeys(root, path))
        collect(hive, root, path + QLatin1Char('\\') + child, relative + QLatin1Char('\\') + child,
                keys);
}

} // namespace

void ExportRegistryKey(const Hive &hive, Root root, const QString &path, const QString &subKey,
                       bool recurse, QStringList &lines)
{
    const QString keyPath = subKey.isEmpty() ? path : path + QLatin1Char('\\') + subKey;
    exportKey(hive, root, keyPath, recurse, lines);
}

void ImportRegistryKeys(Hive &hive, Root root, const QStringList &lines)
{
    QString key;
    bool open = false;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            key = line.mid(1, line.size() - 2);
            open = hive.createKey(root, key).ok();
            if (!open)
                throw ERegistryException("UnableToCreateKey: " + key.toStdString());
            continue;
        }
        // The name ends at the first '=' and the type at the second; a line with fewer than two
        // '=' is skipped.
        const qsizetype nameEnd = line.indexOf(QLatin1Char('='));
        const qsizetype typeEnd = nameEnd < 0 ? -1 : line.indexOf(QLatin1Char('='), nameEnd + 1);
        if (!open || typeEnd < 0)
            continue;
        const QString name = line.left(nameEnd);
        const QStringView type = QStringView(line).mid(nameEnd + 1, typeEnd - nameEnd - 1);
        // Everything after the second '=' is text, so "A=str=x=y" stores "x=y" under A.
        const QString text = line.mid(typeEnd + 1);
        // An unknown type leaves value empty and the line stores nothing.
        std::optional<Value> value;
        if (type == QLatin1String("expstr")) {
            value = Value::expandString(text);
        } else if (type == QLatin1String("str")) {
            value = Value::string(text);
        } else if (type == QLatin1String("int")) {
            bool ok = false;
            // toInt takes only the signed 32-bit range, so "-1" becomes 0xFFFFFFFF after the cast
            // while "4294967295" throws.
            const int n = text.trimmed().toInt(&ok);
            if (!ok)
                throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
            value = Value::dword(static_cast<uint32_t>(n));
        }
        // Only a key that cannot be made raises (the routine's contract); a value that cannot
        // be stored is left out.
        if (value)
            (void)hive.setValue(root, key, name, *value);
    }
}

Result<void> CopyRegistryTree(Hive &hive, Root sourceRoot, const QString &sourcePath, Root destRoot,
                              const QString &destPath)
{
    if (!hive.keyExists(sourceRoot, sourcePath))
        return Success();
    // The whole source is read before the first write, so a destination inside the source is not
    // copied into itself.
    QList<KeyCopy> keys;
    collect(hive, sourceRoot, sourcePath, QString(), keys);
    // Every key and value is tried; the first failure is the one reported.
    Result<void> copied = Success();
    // Only the first failing step is recorded; later steps are still run.
    const auto keep = [&copied](Result<void> step) {
        if (copied && !step)
            copied = std::move(step);
    };
    for (const KeyCopy &key : keys) {
        // relativePath is empty or starts with a backslash, so destination "D" and entry "\B" give
        // "D\B".
        const QString dest = destPath + key.relativePath;
        // Keys are created even with no values, so empty keys are copied; a failed creation does
        // not skip that key's values.
        keep(hive.createKey(destRoot, dest));
        for (const NamedValue &v : key.values)
            keep(hive.setValue(destRoot, dest, v.name, v.value));
    }
    return copied;
}

} // namespace Mq::Core
