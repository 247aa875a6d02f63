// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory key tree of one registry root and its text form. Internal to the registry layer;
// exposed for the hive, its tests and the file-reader fuzz target.
// Not thread-safe: the owner serialises access.
#pragma once

#include <platform/registry/hive.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Mq::Platform::Registry::Internal {

struct Node
{
    QString name;
    QList<NamedValue> values;
    std::vector<std::unique_ptr<Node>> children;

    Node *child(const QString &name) const;
    Node *addChild(const QString &name); // returns the existing child of that name if any
    bool removeChild(const QString &name);
    const NamedValue *value(const QString &name) const;
    void setValue(const QString &name, const Value &value);
    bool removeValue(const QString &name);
};

// The components of a key path: split at backslashes, empty components dropped.
QStringList splitPath(const QString &path);

// Finds the key (nullptr when missing) or creates it with its parents.
Node *findKey(Node &root, const QStringList &components);
Node *makeKey(Node &root, const QStringList &components);

// The file text of a root's tree.
QByteArray serialise(const Node &root, const QString &rootName);
// Reads the file text into a fresh tree; nullptr when the text is not a registry file. Malformed
// entries inside a well-formed file are skipped.
std::unique_ptr<Node> parse(const QByteArray &text);

} // namespace Mq::Platform::Registry::Internal
