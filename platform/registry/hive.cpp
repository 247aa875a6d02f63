// SPDX-License-Identifier: GPL-3.0-or-later
#include "hive.h"

#include "hivetree.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <array>
#include <mutex>

namespace Mq::Platform::Registry {

using Internal::Node;

namespace {

// Deeper trees could not be read back (the file reader limits nesting); real keys are shallow.
constexpr qsizetype MaxKeyDepth = 256;
constexpr int LockTimeoutMs = 5000;

// Identifies one version of a root file: every write replaces the file by a new one, so the
// inode changes with each write even when size and time stay the same.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp stampOf(const QString &file)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

enum class Load { Fresh, Loaded, Missing, Unreadable, Damaged };

struct RootState
{
    std::unique_ptr<Node> tree = std::make_unique<Node>();
    FileStamp stamp;
    bool known = false; // stamp describes what `tree` was read from
    Load load = Load::Fresh;
};

} // namespace

bool Value::operator==(const Value &o) const
{
    if (type != o.type)
        return false;
    switch (type) {
    case ValueType::String:
    case ValueType::ExpandString:
        return text == o.text;
    case ValueType::DWord:
    case ValueType::QWord:
        return number == o.number;
    case ValueType::Binary:
        return bytes == o.bytes;
    }
    return false;
}

QString rootName(Root root)
{
    switch (root) {
    case Root::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case Root::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case Root::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    return {};
}

struct Hive::Private
{
    QString folder; // empty: in memory
    mutable std::mutex mutex;
    mutable std::array<RootState, 3> roots;

    RootState &state(Root root) const { return roots[static_cast<size_t>(root)]; }
    QString file(Root root) const
    {
        return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + rootName(root) + ".json";
    }

    // Brings the tree up to date with the file when another process replaced it.
    RootState &refresh(Root root) const
    {
        RootState &s = state(root);
        if (folder.isEmpty())
            return s;
        const QString path = file(root);
        const FileStamp now = stampOf(path);
        if (s.known && now == s.stamp)
            return s;
        s.tree = std::make_unique<Node>();
        s.stamp = now;
        s.known = true;
        if (!now.exists) {
            s.load = Load::Missing;
            return s;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            s.load = Load::Unreadable;
            return s;
        }
        if (auto tree = Internal::parse(f.readAll())) {
            s.tree = std::move(tree);
            s.load = Load::Loaded;
        } else {
            s.load = Load::Damaged;
        }
        return s;
    }

    // Read-modify-write of one root under its lock file; change returns false to write nothing,
    // and the call then fails with `unchanged`.
    template <typename Change>
    Result<void> modify(Root root, const QString &unchanged, Change change)
    {
        if (folder.isEmpty()) {
            if (!change(*state(root).tree))
                return Error{unchanged};
            return Success();
        }
        if (!QDir().mkpath(folder))
            return Error{QStringLiteral("Cannot create the registry folder ") + folder};
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QLockFile lock(file(root) + QStringLiteral(".lock"));
        if (!lock.tryLock(LockTimeoutMs))
            return Error{QStringLiteral("Cannot lock ") + file(root)};
        RootState &s = refresh(root);
        if (s.load == Load::Unreadable)
            return Error{QStringLiteral("Cannot read ") + file(root)};
        if (s.load == Load::Damaged) {
            // Keep the damaged file for the user instead of silently writing over it.
            const QString kept = file(root) + QStringLiteral(".damaged");
            QFile::remove(kept);
            if (!QFile::copy(file(root), kept))
                return Error{QStringLiteral("Cannot keep the damaged file ") + file(root)};
        }
        if (!change(*s.tree)) {
            s.known = false;
            return Error{unchanged};
        }
        QSaveFile out(file(root));
        const bool written = out.open(QIODevice::WriteOnly) &&
                             out.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                             out.write(Internal::serialise(*s.tree, rootName(root))) >= 0 &&
                             out.commit();
        if (!written) {
            // The next read re-reads the file, so the tree never shows a change that was not
            // stored.
            s.known = false;
            return Error{QStringLiteral("Cannot write ") + file(root) + QStringLiteral(": ") +
                         out.errorString()};
        }
        // Still under the lock: nobody can have replaced the file since the commit.
        s.stamp = stampOf(file(root));
        s.load = Load::Loaded;
        return Success();
    }
};

Hive::Hive() : d(std::make_unique<Private>()) {}

Hive::Hive(const QString &folder) : Hive()
{
    d->folder = QDir::cleanPath(folder);
}

std::unique_ptr<Hive> Hive::inMemory()
{
    return std::unique_ptr<Hive>(new Hive());
}

Hive::~Hive() = default;

QString Hive::defaultFolder()
{
    const QString overridden = qEnvironmentVariable("MARROWQUILL_REGISTRY_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Marrowquill/registry");
}

QString Hive::fileFor(Root root) const
{
    return d->file(root);
}

bool Hive::keyExists(Root root, const QString &path) const
{
    std::lock_guard guard(d->mutex);
    return Internal::findKey(*d->refresh(root).tree, Internal::splitPath(path)) != nullptr;
}

namespace {

Error tooDeep()
{
    return Error{QStringLiteral("The key path is deeper than %1 keys").arg(MaxKeyDepth)};
}

} // namespace

Result<void> Hive::createKey(Root root, const QString &path)
{
    const QStringList parts = Internal::splitPath(path);
    std::lock_guard guard(d->mutex);
    if (parts.size() > MaxKeyDepth)
        return tooDeep();
    if (Internal::findKey(*d->refresh(root).tree, parts))
        return Success();
    return d->modify(root, QStringLiteral("The key \"%1\" cannot be created").arg(path),
                     [&](Node &tree) { return Internal::makeKey(tree, parts) != nullptr; });
}

Result<void> Hive::deleteKey(Root root, const QString &path)
{
    QStringList parts = Internal::splitPath(path);
    std::lock_guard guard(d->mutex);
    if (parts.isEmpty())
        return Error{QStringLiteral("The root key cannot be deleted")};
    const QString last = parts.takeLast();
    return d->modify(root, QStringLiteral("The key \"%1\" does not exist").arg(path),
                     [&](Node &tree) {
                         Node *parent = Internal::findKey(tree, parts);
                         return parent && parent->removeChild(last);
                     });
}

QStringList Hive::subKeys(Root root, const QString &path) const
{
    std::lock_guard guard(d->mutex);
    QStringList names;
    if (const Node *key = Internal::findKey(*d->refresh(root).tree, Internal::splitPath(path)))
        for (const auto &child : key->children)
            names.append(child->name);
    return names;
}

QList<NamedValue> Hive::values(Root root, const QString &path) const
{
    std::lock_guard guard(d->mutex);
    const Node *key = Internal::findKey(*d->refresh(root).tree, Internal::splitPath(path));
    return key ? key->values : QList<NamedValue>();
}

std::optional<Value> Hive::value(Root root, const QString &path, const QString &name) const
{
    std::lock_guard guard(d->mutex);
    const Node *key = Internal::findKey(*d->refresh(root).tree, Internal::splitPath(path));
    const NamedValue *v = key ? key->value(name) : nullptr;
    return v ? std::optional(v->value) : std::nullopt;
}

Result<void> Hive::setValue(Root root, const QString &path, const QString &name, const Value &value)
{
    const QStringList parts = Internal::splitPath(path);
    std::lock_guard guard(d->mutex);
    if (parts.size() > MaxKeyDepth)
        return tooDeep();
    return d->modify(root, QString(), [&](Node &tree) {
        Internal::makeKey(tree, parts)->setValue(name, value);
        return true;
    });
}

Result<void> Hive::deleteValue(Root root, const QString &path, const QString &name)
{
    const QStringList parts = Internal::splitPath(path);
    std::lock_guard guard(d->mutex);
    return d->modify(
        root, QStringLiteral("The value \"%1\" of the key \"%2\" does not exist").arg(name, path),
        [&](Node &tree) {
            Node *key = Internal::findKey(tree, parts);
            return key && key->removeValue(name);
        });
}

} // namespace Mq::Platform::Registry
