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
#include <functional>
#include <mutex>
#include <vector>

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

// A full disk takes part of a write without an error: the part left is written again, which then
// fails with the reason. On an unbuffered file each write reaches the disk here; a buffered one
// would fail only in commit's flush, which this Qt's QSaveFile does not check, and would replace
// the settings by a file cut short.
bool writeWhole(QIODevice &out, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

enum class Load { Fresh, Loaded, Missing, Unreadable, Damaged };

// One change to a root's tree; false when it does not apply (and then it changed nothing).
using Change = std::function<bool(Node &)>;

struct RootState
{
    std::unique_ptr<Node> tree = std::make_unique<Node>();
    FileStamp stamp;
    bool known = false; // stamp describes the file `tree` was read from
    Load load = Load::Fresh;
    QByteArray text; // the file's bytes when it was Loaded or written
    // The open batch's changes in order: applied to `tree` but not stored yet. Applied again
    // whenever the file is read afresh, so a read inside the batch always sees them.
    std::vector<Change> held;
};

constexpr std::array AllRoots{Root::LocalMachine, Root::CurrentUser, Root::ClassesRoot};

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
    int batchDepth = 0;
    uint64_t writes = 0;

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
        s.text.clear();
        s.load = read(path, now, *s.tree, s.text);
        for (const Change &held : s.held)
            (void)held(*s.tree);
        return s;
    }

    static Load read(const QString &path, const FileStamp &stamp, Node &tree, QByteArray &text)
    {
        if (!stamp.exists)
            return Load::Missing;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return Load::Unreadable;
        const QByteArray bytes = f.readAll();
        auto parsed = Internal::parse(bytes);
        if (!parsed)
            return Load::Damaged;
        tree = std::move(*parsed);
        text = bytes;
        return Load::Loaded;
    }

    // One change of one root: stored at once, or held while a batch is open. A change that does
    // not apply fails with `unchanged` and writes nothing.
    Result<void> modify(Root root, const QString &unchanged, Change change)
    {
        if (folder.isEmpty()) {
            if (!change(*state(root).tree))
                return Error{unchanged};
            return Success();
        }
        if (batchDepth == 0)
            return store(root, &change, unchanged);
        RootState &s = refresh(root);
        // Said now, as a single change says it: the batch's end could not store it either.
        if (s.load == Load::Unreadable)
            return Error{QStringLiteral("Cannot read ") + file(root)};
        if (!change(*s.tree)) {
            s.known = false;
            return Error{unchanged};
        }
        s.held.push_back(std::move(change));
        return Success();
    }

    // Read-modify-write of one root under its lock file: the file as it is now, with the held
    // changes and then `change` (when given) applied, replaces the file.
    Result<void> store(Root root, const Change *change, const QString &unchanged)
    {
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
        if (change && !(*change)(*s.tree)) {
            s.known = false;
            return Error{unchanged};
        }
        const QByteArray text = Internal::serialise(*s.tree, rootName(root));
        // The same bytes again would cost a sync and tell other processes of a change that is
        // none: a start that finds its defaults stored, or a close that changed nothing.
        if (s.load == Load::Loaded && text == s.text)
            return Success();
        QSaveFile out(file(root));
        const bool written = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                             out.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                             writeWhole(out, text) && out.commit();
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
        s.text = text;
        ++writes;
        return Success();
    }

    // The batch's end: each root with held changes is stored once. A root that fails drops them
    // and is read afresh, so its tree shows only what its file holds.
    Result<void> storeHeld()
    {
        QStringList failures;
        for (const Root root : AllRoots) {
            RootState &s = state(root);
            if (s.held.empty())
                continue;
            // Held changes that leave the file as it is need neither the lock nor its sync.
            refresh(root);
            if (s.load == Load::Loaded && Internal::serialise(*s.tree, rootName(root)) == s.text) {
                s.held.clear();
                continue;
            }
            const Result<void> stored = store(root, nullptr, QString());
            s.held.clear();
            if (!stored) {
                s.known = false;
                failures.append(stored.error());
            }
        }
        if (failures.isEmpty())
            return Success();
        return Error{failures.join(QStringLiteral("; "))};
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

Hive::~Hive()
{
    // Nothing held is lost with the hive; nobody is left to hear of a failure.
    if (d->batchDepth > 0)
        (void)d->storeHeld();
}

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
                     [parts](Node &tree) { return Internal::makeKey(tree, parts) != nullptr; });
}

Result<void> Hive::deleteKey(Root root, const QString &path)
{
    QStringList parts = Internal::splitPath(path);
    std::lock_guard guard(d->mutex);
    if (parts.isEmpty())
        return Error{QStringLiteral("The root key cannot be deleted")};
    const QString last = parts.takeLast();
    return d->modify(root, QStringLiteral("The key \"%1\" does not exist").arg(path),
                     [parts, last](Node &tree) {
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
    return d->modify(root, QString(), [parts, name, value](Node &tree) {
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
        [parts, name](Node &tree) {
            Node *key = Internal::findKey(tree, parts);
            return key && key->removeValue(name);
        });
}

void Hive::beginBatch()
{
    std::lock_guard guard(d->mutex);
    ++d->batchDepth;
}

Result<void> Hive::endBatch()
{
    std::lock_guard guard(d->mutex);
    if (d->batchDepth == 0 || --d->batchDepth > 0)
        return Success();
    return d->storeHeld();
}

uint64_t Hive::fileWrites() const
{
    std::lock_guard guard(d->mutex);
    return d->writes;
}

} // namespace Mq::Platform::Registry
