// SPDX-License-Identifier: GPL-3.0-or-later
// ScriptEngine: registration of host declarations.
#include "scriptengine.h"

#include "compiler.h"
#include "engine_p.h"

namespace Mq::Platform::Script {

using namespace Internal;

namespace {

// The class a member belongs to, or null.
ClassInfo *findClass(Registry &r, const QString &name)
{
    // Names are looked up lowercased; a type that exists but is not a class also gives null.
    const Type *t = r.findType(name.toLower());
    return t && t->kind == Kind::Class ? const_cast<ClassInfo *>(t->cls) : nullptr;
}

bool nameTaken(const Registry &r, const QString &lower)
{
    // Every registry table is keyed by lowercased name, so clashes are case-insensitive. Class
    // members are kept per class and are not checked here.
    return r.types.contains(lower) || r.constants.contains(lower) || r.functions.contains(lower) ||
           r.variables.contains(lower) || builtins().byName.contains(lower);
}

} // namespace

bool ScriptEngine::addType(const QString &name, const QString &declaration)
{
    Registry &r = *d->registry;
    const QString lower = name.toLower();
    const QString key = QStringLiteral("type:") + lower;
    // Each add* asks declare first. The same text under the same key returns true and changes
    // nothing; different text under it returns false.
    if (const auto state = d->declare(key, declaration); state != Engine::Declaration::New)
        return state == Engine::Declaration::Repeat;
    if (nameTaken(r, lower) || isReservedWord(lower))
        return false;
    // Parsing into the registry's arena gives the Type the registry's lifetime.
    Compiler c(r, r.arena);
    const Type *t = c.parseTypeText(declaration);
    if (!t)
        return false;
    // Every member name of an enumeration is checked before any constant is inserted, so a clash
    // leaves the registry as it was. Each member then becomes a constant with its value.
    if (t->kind == Kind::Enum) {
        for (const QString &n : t->enumNames)
            if (nameTaken(r, n.toLower()))
                return false;
        for (int i = 0; i < t->enumNames.size(); ++i) {
            Constant k;
            k.type = t;
            k.value.i = t->enumValues[size_t(i)];
            r.constants.insert(t->enumNames[i].toLower(), k);
        }
    }
    // Only a type without a name takes the registered one; text naming an existing type keeps that
    // type's own name.
    if (t->name.isEmpty())
        const_cast<Type *>(t)->name = name; // made by this parse in the registry's arena
    r.types.insert(lower, t);
    r.declarations.insert(key, declaration);
    return true;
}

bool ScriptEngine::addConstant(const QString &name, const QString &typeName, const QVariant &value)
{
    Registry &r = *d->registry;
    const QString lower = name.toLower();
    const QString key = QStringLiteral("const:") + lower;
    // The recorded text is type name, '=' and the value, such as "Integer=5". Adding the same
    // value again repeats, while another value clashes.
    const QString text = typeName + QLatin1Char('=') + value.toString();
    if (const auto state = d->declare(key, text); state != Engine::Declaration::New)
        return state == Engine::Declaration::Repeat;
    const Type *t = r.findType(typeName.toLower());
    if (!t || nameTaken(r, lower))
        return false;
    // The value is converted to the constant's type once, at registration.
    r.constants.insert(lower, Constant{t, Engine::fromVariant(value, t)});
    r.declarations.insert(key, text);
    return true;
}

bool ScriptEngine::addFunction(const QString &declaration, HostFunction fn)
{
    Registry &r = *d->registry;
    Compiler c(r, r.arena);
    QString name;
    Signature sig;
    bool constructor = false;
    // The declaration must be parsed before the key can be built, since the name comes from it. A
    // null handler or a constructor is refused as a free function.
    if (!fn || !c.parseRoutineDeclaration(declaration, &name, &sig, &constructor) || constructor)
        return false;
    const QString lower = name.toLower();
    const QString key = QStringLiteral("function:") + lower;
    if (const auto state = d->declare(key, declaration); state != Engine::Declaration::New)
        return state == Engine::Declaration::Repeat;
    if (nameTaken(r, lower))
        return false;
    r.functionList.push_back({name, std::move(sig), std::move(fn)});
    // The name map stores the handler's index in functionList.
    r.functions.insert(lower, int(r.functionList.size() - 1));
    r.declarations.insert(key, declaration);
    return true;
}

bool ScriptEngine::addClass(const QString &name, const QString &parent,
                            std::function<std::shared_ptr<HostObject>()> factory,
                            std::function<bool(const HostObject &)> isInstance)
{
    Registry &r = *d->registry;
    const QString lower = name.toLower();
    const QString key = QStringLiteral("class:") + lower;
    // The recorded text is the parent's name, so the same class under another parent clashes.
    if (const auto state = d->declare(key, parent); state != Engine::Declaration::New)
        return state == Engine::Declaration::Repeat;
    ClassInfo *base = findClass(r, parent);
    // The parent must already be a registered class, so classes are added parent first.
    if (!base || nameTaken(r, lower) || isReservedWord(lower))
        return false;
    ClassInfo *cls = r.arena.makeClass(name);
    cls->parent = base;
    cls->factory = std::move(factory);
    cls->isInstance = std::move(isInstance);
    r.types.insert(lower, cls->type);
    r.declarations.insert(key, parent);
    return true;
}

bool ScriptEngine::addMethod(const QString &className, const QString &declaration, HostFunction fn)
{
    Registry &r = *d->registry;
    ClassInfo *cls = findClass(r, className);
    if (!cls || !fn)
        return false;
    Compiler c(r, r.arena);
    auto m = std::make_shared<Method>();
    if (!c.parseRoutineDeclaration(declaration, &m->name, &m->sig, &m->constructor))
        return false;
    const QString lower = m->name.toLower();
    // The key carries the class name, so the same member name in two classes does not clash.
    const QString key = QStringLiteral("member:") + cls->name.toLower() + QLatin1Char('.') + lower;
    if (const auto state = d->declare(key, declaration); state != Engine::Declaration::New)
        return state == Engine::Declaration::Repeat;
    // Methods and properties share one name space within this class's own tables.
    if (cls->properties.contains(lower) || cls->methods.contains(lower))
        return false;
    m->fn = std::move(fn);
    cls->methods.insert(lower, std::move(m));
    r.declarations.insert(key, declaration);
    return true;
}

bool ScriptEngine::addProperty(const QString &className, const QString &name,
                               const QString &typeText, PropertyAccess access, HostFunction getter,
                               HostFunction setter)
{
    Registry &r = *d->registry;
    ClassInfo *cls = findClass(r, className);
    if (!cls)
        return false;
    // The first word is the property's type and each further word an index type: "WideString
    // integer" gives a WideString property with one Integer index.
    const QStringList words = typeText.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    auto p = std::make_shared<Property>();
    p->name = name;
    p->type = r.findType(words[0].toLower());
    if (!p->type)
        return false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const Type *index = r.findType(words[i].toLower());
        if (!index)
            return false;
        p->indexTypes.push_back(index);
    }
    // A getter is required unless the property is write-only, and a setter unless it is read-only.
    // A handler that the access does not use is dropped.
    if (access != PropertyAccess::WriteOnly) {
        if (!getter)
            return false;
        p->getter = std::move(getter);
    }
    if (access != PropertyAccess::ReadOnly) {
        if (!setter)
            return false;
        p->setter = std::move(setter);
    }
    const QString lower = name.toLower();
    const QString key = QStringLiteral("member:") + cls->name.toLower() + QLatin1Char('.') + lower;
    // The access number is part of the recorded text, so the same type under another access
    // clashes.
    const QString text = typeText.simplified() + QLatin1Char(' ') + QString::number(int(access));
    if (const auto state = d->declare(key, text); state != Engine::Declaration::New)
        return state == Engine::Declaration::Repeat;
    if (cls->properties.contains(lower) || cls->methods.contains(lower))
        return false;
    cls->properties.insert(lower, std::move(p));
    r.declarations.insert(key, text);
    return true;
}

bool ScriptEngine::setDefaultProperty(const QString &className, const QString &name)
{
    ClassInfo *cls = findClass(*d->registry, className);
    if (!cls)
        return false;
    const Property *p = cls->findProperty(name.toLower());
    // Only an indexed property can be the default.
    if (!p || p->indexTypes.empty())
        return false;
    cls->defaultProperty = name.toLower();
    return true;
}

bool ScriptEngine::addVariable(const QString &name, const QString &typeName)
{
    Registry &r = *d->registry;
    const QString lower = name.toLower();
    const QString key = QStringLiteral("var:") + lower;
    if (const auto state = d->declare(key, typeName); state != Engine::Declaration::New)
        return state == Engine::Declaration::Repeat;
    const Type *t = r.findType(typeName.toLower());
    if (!t || nameTaken(r, lower))
        return false;
    r.variableList.push_back({name, t});
    // Values sit in a table parallel to variableList and are set up by initValue for the declared
    // type.
    r.variableValues.emplace_back();
    initValue(t, r.variableValues.back());
    r.variables.insert(lower, int(r.variableList.size() - 1));
    r.declarations.insert(key, typeName);
    return true;
}

bool ScriptEngine::setVariable(const QString &name, std::shared_ptr<HostObject> object,
                               Ownership ownership)
{
    Registry &r = *d->registry;
    const auto it = r.variables.constFind(name.toLower());
    if (it == r.variables.cend())
        return false;
    const Type *t = r.variableList[size_t(*it)].type;
    // This overload is only for class-typed variables; the QVariant one below refuses them.
    if (t->kind != Kind::Class)
        return false;
    r.variableValues[size_t(*it)] = Engine::objectValue(std::move(object), t->cls, ownership);
    return true;
}

bool ScriptEngine::setVariable(const QString &name, const QVariant &value)
{
    Registry &r = *d->registry;
    const auto it = r.variables.constFind(name.toLower());
    if (it == r.variables.cend())
        return false;
    const Type *t = r.variableList[size_t(*it)].type;
    if (t->kind == Kind::Class)
        return false;
    r.variableValues[size_t(*it)] = Engine::fromVariant(value, t);
    return true;
}

} // namespace Mq::Platform::Script
