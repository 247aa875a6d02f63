// SPDX-License-Identifier: GPL-3.0-or-later
// The registry hive that stands in for the Windows registry: three roots, keys that ignore case but
// keep the spelling they were made with, typed values, sub-key listing and subtree delete.
//
// A file-backed hive keeps one text file per root in its folder. Every write takes the root's lock
// file, re-reads the file, applies the change and replaces the file atomically (mode 0600). Every
// read first re-reads the file when another process has replaced it since, so a value written by
// the setup program is seen by the editor on its next read. An in-memory hive keeps nothing.
//
// Between beginBatch and endBatch the changes are held in memory and stored together: each
// changed root is replaced once, at the end, by the file as it is then with every held change
// applied in order. Reads in between see the held changes; other processes see the old file until
// the end. A batch whose end fails loses its own changes only, and the end says why.
//
// Key paths are backslash-separated; a leading backslash and empty components are ignored, so
// "\SOFTWARE\Marrowquill" and "software\marrowquill\" name the same key. Key and value names are
// data only: they never become file names.
//
// Thread: any, one call at a time (calls are serialised inside). No call throws; a change that
// fails returns the reason in its Result. A read of a root file that cannot be read or parsed sees
// an empty root (the next change keeps the damaged file aside before writing).
#pragma once

#include <platform/result/result.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace Mq::Platform::Registry {

enum class Root { LocalMachine, CurrentUser, ClassesRoot };

enum class ValueType { String, ExpandString, DWord, QWord, Binary };

struct Value
{
    ValueType type = ValueType::String;
    QString text;        // String, ExpandString
    uint64_t number = 0; // DWord (low 32 bits), QWord
    QByteArray bytes;    // Binary

    static Value string(const QString &s) { return {ValueType::String, s, 0, {}}; }
    static Value expandString(const QString &s) { return {ValueType::ExpandString, s, 0, {}}; }
    static Value dword(uint32_t n) { return {ValueType::DWord, {}, n, {}}; }
    static Value qword(uint64_t n) { return {ValueType::QWord, {}, n, {}}; }
    static Value binary(const QByteArray &b) { return {ValueType::Binary, {}, 0, b}; }
    bool isText() const { return type == ValueType::String || type == ValueType::ExpandString; }
    bool operator==(const Value &other) const;
};

// A value with the spelling of its name, in the order the key lists its values.
struct NamedValue
{
    QString name;
    Value value;
};

class Hive final
{
public:
    // A hive persisted in folder (created 0700 when missing on the first write).
    explicit Hive(const QString &folder);
    // A hive that lives only in this object (tests, and a fallback when no folder is usable).
    static std::unique_ptr<Hive> inMemory();
    ~Hive();
    Hive(const Hive &) = delete;
    Hive &operator=(const Hive &) = delete;

    // MARROWQUILL_REGISTRY_DIR when set, else "Marrowquill/registry" in the user's config folder.
    static QString defaultFolder();
    // The file that holds root (empty for an in-memory hive).
    QString fileFor(Root root) const;

    bool keyExists(Root root, const QString &path) const;
    // Creates the key and its missing parents; succeeds when it exists afterwards.
    Result<void> createKey(Root root, const QString &path);
    // Removes the key with every sub-key and value; fails when it did not exist or the change
    // could not be stored. The root key itself cannot be deleted.
    Result<void> deleteKey(Root root, const QString &path);
    // Names of the direct sub-keys as spelt when made; empty when the key does not exist.
    QStringList subKeys(Root root, const QString &path) const;
    QList<NamedValue> values(Root root, const QString &path) const;

    std::optional<Value> value(Root root, const QString &path, const QString &name) const;
    // Creates the key when missing. A name that exists in another case keeps its first spelling.
    Result<void> setValue(Root root, const QString &path, const QString &name, const Value &value);
    // Fails when the value did not exist or the change could not be stored.
    Result<void> deleteValue(Root root, const QString &path, const QString &name);

    // Holds every change from here until the matching endBatch (batches nest; the outermost end
    // stores). A change in a batch fails at once only when it cannot apply or its root file
    // cannot be read; storing failures are reported by endBatch, with the same reasons a single
    // change gives. A hive destroyed inside a batch stores it.
    void beginBatch();
    Result<void> endBatch();
    // How many times this hive has replaced a root file.
    uint64_t fileWrites() const;

    struct Private;

private:
    Hive();
    std::unique_ptr<Private> d;
};

QString rootName(Root root);

} // namespace Mq::Platform::Registry
