// SPDX-License-Identifier: GPL-3.0-or-later
#include "hivetree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Mq::Platform::Registry::Internal {

namespace {

// serialise writes this tag and parse requires it exactly. A file whose "format" field differs in
// any character is treated as not a registry file.
const QString FormatTag = QStringLiteral("Marrowquill registry 1");

bool sameName(const QString &a, const QString &b)
{
    // Key and value names match regardless of case, so "Software" and "SOFTWARE" find the same
    // entry. A name keeps the spelling it was first stored with, because addChild and setValue
    // never rename an entry they find.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// valueFromJson reads these same tags back, so the two functions must change together.
QString typeTag(ValueType type)
{
    switch (type) {
    case ValueType::String:
        return QStringLiteral("sz");
    case ValueType::ExpandString:
        return QStringLiteral("expand_sz");
    case ValueType::DWord:
        return QStringLiteral("dword");
    case ValueType::QWord:
        return QStringLiteral("qword");
    case ValueType::Binary:
        return QStringLiteral("binary");
    }
    // This is reached only for a value outside the enum. The empty tag it returns is one
    // valueFromJson rejects.
    return {};
}

// Recursion puts the whole subtree into one object. Values and children keep their list order,
// which is also the order parse rebuilds.
QJsonObject toJson(const Node &node)
{
    QJsonArray values;
    for (const NamedValue &v : node.values) {
        QJsonObject o{{QStringLiteral("name"), v.name},
                      {QStringLiteral("type"), typeTag(v.value.type)}};
        switch (v.value.type) {
        case ValueType::String:
        case ValueType::ExpandString:
            o.insert(QStringLiteral("data"), v.value.text);
            break;
        case ValueType::DWord:
        case ValueType::QWord:
            // Decimal text: a JSON number cannot hold every 64-bit value exactly.
            o.insert(QStringLiteral("data"), QString::number(v.value.number));
            break;
        case ValueType::Binary:
            // Bytes 00 01 ff are stored as the text "AAH/".
            o.insert(QStringLiteral("data"), QString::fromLatin1(v.value.bytes.toBase64()));
            break;
        }
        values.append(o);
    }
    QJsonArray keys;
    for (const auto &child : node.children)
        keys.append(toJson(*child));
    return {{QStringLiteral("name"), node.name},
            {QStringLiteral("values"), values},
            {QStringLiteral("keys"), keys}};
}

// Returns nullopt when the type tag is unknown, the data is not a string, a number does not fit
// its type, or the base64 is malformed. fromJson then skips that value.
std::optional<Value> valueFromJson(const QJsonObject &o)
{
    const QString type = o.value(QStringLiteral("type")).toString();
    const QJsonValue data = o.value(QStringLiteral("data"));
    if (!data.isString())
        return std::nullopt;
    const QString text = data.toString();
    bool ok = false;
    if (type == QLatin1String("sz"))
        return Value::string(text);
    if (type == QLatin1String("expand_sz"))
        return Value::expandString(text);
    if (type == QLatin1String("dword")) {
        // toUInt fails on text beyond 32 bits, such as "4294967296", so an oversized dword is
        // dropped rather than truncated.
        const uint n = text.toUInt(&ok);
        return ok ? std::optional(Value::dword(n)) : std::nullopt;
    }
    if (type == QLatin1String("qword")) {
        const qulonglong n = text.toULongLong(&ok);
        return ok ? std::optional(Value::qword(n)) : std::nullopt;
    }
    if (type == QLatin1String("binary")) {
        // Malformed base64 fails as a whole instead of being decoded in part.
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? std::optional(Value::binary(*decoded)) : std::nullopt;
    }
    return std::nullopt;
}

// Entries of the wrong shape are skipped, so one bad entry does not reject the file. Values go
// through setValue, so a later duplicate name in any case overwrites the earlier value.
void fromJson(const QJsonObject &o, Node &node)
{
    for (const QJsonValue &entry : o.value(QStringLiteral("values")).toArray()) {
        const QJsonObject v = entry.toObject();
        const QJsonValue name = v.value(QStringLiteral("name"));
        if (!name.isString())
            continue;
        if (auto value = valueFromJson(v))
            node.setValue(name.toString(), *value);
    }
    for (const QJsonValue &entry : o.value(QStringLiteral("keys")).toArray()) {
        const QJsonObject k = entry.toObject();
        const QString name = k.value(QStringLiteral("name")).toString();
        // A name that is empty or holds a backslash could never be reached through splitPath. Two
        // keys whose names differ only in case merge into one node, because addChild returns the
        // existing one.
        if (name.isEmpty() || name.contains(QLatin1Char('\\')))
            continue;
        fromJson(k, *node.addChild(name));
    }
}

} // namespace

// Scans linearly and returns the first match.
Node *Node::child(const QString &childName) const
{
    for (const auto &c : children)
        if (sameName(c->name, childName))
            return c.get();
    return nullptr;
}

// Each step of makeKey calls this, so an existing key is reused rather than duplicated.
Node *Node::addChild(const QString &childName)
{
    if (Node *existing = child(childName))
        return existing;
    children.push_back(std::make_unique<Node>());
    children.back()->name = childName;
    return children.back().get();
}

bool Node::removeChild(const QString &childName)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (sameName((*it)->name, childName)) {
            // Erasing the unique_ptr destroys the whole subtree, so pointers into it are no longer
            // valid.
            children.erase(it);
            return true;
        }
    }
    return false;
}

const NamedValue *Node::value(const QString &valueName) const
{
    for (const NamedValue &v : values)
        if (sameName(v.name, valueName))
            return &v;
    return nullptr;
}

void Node::setValue(const QString &valueName, const Value &newValue)
{
    for (NamedValue &v : values) {
        if (sameName(v.name, valueName)) {
            v.value = newValue;
            return;
        }
    }
    // A new name goes to the end of the list; a match replaces only the data.
    values.append({valueName, newValue});
}

bool Node::removeValue(const QString &valueName)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (sameName(values[i].name, valueName)) {
            values.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList splitPath(const QString &path)
{
    // "\\SOFTWARE\\\\Marrowquill\\" gives ["SOFTWARE", "Marrowquill"]. An empty path gives an
    // empty list, which findKey and makeKey resolve to the root.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

Node *findKey(Node &root, const QStringList &components)
{
    Node *node = &root;
    for (const QString &c : components) {
        node = node->child(c);
        if (!node)
            return nullptr;
    }
    return node;
}

Node *makeKey(Node &root, const QStringList &components)
{
    Node *node = &root;
    for (const QString &c : components)
        node = node->addChild(c);
    return node;
}

QByteArray serialise(const Node &root, const QString &rootName)
{
    // parse checks only "format" and reads "key", so the root name is written but never read back.
    const QJsonObject doc{{QStringLiteral("format"), FormatTag},
                          {QStringLiteral("root"), rootName},
                          {QStringLiteral("key"), toJson(root)}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

std::unique_ptr<Node> parse(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Text that is not JSON, or JSON that is not an object, yields nullptr, not an empty tree.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return nullptr;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != FormatTag)
        return nullptr;
    auto root = std::make_unique<Node>();
    // A missing "key" field becomes an empty object, so the result is an empty root.
    fromJson(o.value(QStringLiteral("key")).toObject(), *root);
    return root;
}

} // namespace Mq::Platform::Registry::Internal
