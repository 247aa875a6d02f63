// SPDX-License-Identifier: GPL-3.0-or-later
// The engine both fuzz targets drive: tight limits and a small host model (a class with indexed,
// default, write-only and procedure properties, var parameters, a constructor and a callback), so
// that object handles and host calls are fuzzed too.
#pragma once

#include <platform/script/scriptengine.h>

#include <QtCore/QStringList>

namespace Mq::Platform::Script::Fuzzing {

// Keeps the lines that the Line and Count properties and Create work on, and the callback that
// OnEvent stores and Fire calls.
struct Node : HostObject
{
    // Two lines from the start give Line[0], Line[1] and Count = 2 even on objects not made by
    // Create.
    QStringList lines{QStringLiteral("a"), QStringLiteral("b")};
    Callable onEvent;
};

inline ScriptEngine &fuzzEngine()
{
    // A function-local static set up once by an immediately invoked lambda, so every input reuses
    // the same registrations. The engine is never deleted.
    static ScriptEngine *engine = [] {
        auto *e = new ScriptEngine;
        // The step and memory limits keep arbitrary input from running long or growing without
        // bound.
        e->setStepLimit(20000);
        e->setMemoryLimits(1 << 20, 1 << 16);
        e->addType(QStringLiteral("TEvent"),
                   QStringLiteral("Procedure ( oOwner : TObject; sValue : WideString)"));
        e->addClassFor<Node>(QStringLiteral("TNode"), QStringLiteral("TObject"),
                             [] { return std::make_shared<Node>(); });
        e->addMethod(QStringLiteral("TNode"), QStringLiteral("Constructor Create( n : Integer)"),
                     [](CallContext &c) {
                         auto node = std::make_shared<Node>();
                         // Create appends at most eight numbered lines after "a" and "b":
                         // Create(3) gives a, b, 0, 1, 2, and a negative n adds none.
                         for (qint64 i = 0; i < std::clamp<qint64>(c.toInt(0), 0, 8); ++i)
                             node->lines.append(QString::number(i));
                         // Script ownership lets a script's Free release objects from Create,
                         // unlike the host-owned Root.
                         c.setResultObject(node, Ownership::Script);
                     });
        e->addProperty(
            QStringLiteral("TNode"), QStringLiteral("Line"), QStringLiteral("WideString integer"),
            PropertyAccess::ReadWrite,
            [](CallContext &c) {
                const qint64 i = c.toInt(0);
                Node *n = c.selfAs<Node>();
                // Reading outside the list raises a script exception, while the setter below
                // ignores an out-of-range index.
                if (i < 0 || i >= n->lines.size())
                    throw ScriptException(QStringLiteral("index %1").arg(i));
                c.setResult(n->lines[i]);
            },
            [](CallContext &c) {
                const qint64 i = c.toInt(0);
                Node *n = c.selfAs<Node>();
                if (i >= 0 && i < n->lines.size())
                    n->lines[i] = c.toString(1);
            });
        // Line can be the default because it was just registered with an Integer index type.
        e->setDefaultProperty(QStringLiteral("TNode"), QStringLiteral("Line"));
        e->addProperty(QStringLiteral("TNode"), QStringLiteral("Count"), QStringLiteral("integer"),
                       PropertyAccess::ReadOnly,
                       [](CallContext &c) { c.setResult(int(c.selfAs<Node>()->lines.size())); },
                       {});
        // A write-only property needs only a setter, so the getter is left empty.
        e->addProperty(QStringLiteral("TNode"), QStringLiteral("OnEvent"), QStringLiteral("TEvent"),
                       PropertyAccess::WriteOnly, {},
                       [](CallContext &c) { c.selfAs<Node>()->onEvent = c.callable(0); });
        e->addMethod(QStringLiteral("TNode"),
                     QStringLiteral("Procedure Fire( sValue : WideString)"), [](CallContext &c) {
                         auto self = c.self();
                         auto *n = dynamic_cast<Node *>(self.get());
                         // Fire does nothing until OnEvent is set, and passes the node itself as
                         // the callback's oOwner argument.
                         if (n && !n->onEvent.isNull())
                             (void)n->onEvent.call({QVariant::fromValue(self), c.toString(0)});
                     });
        e->addMethod(QStringLiteral("TNode"),
                     QStringLiteral(
                         "Function Split( const S : WideString; var A, B : WideString) : Boolean"),
                     [](CallContext &c) {
                         // "x,y" sets A to "x" and B to "y" and returns True. Text without a comma
                         // leaves B empty, since value(1) then gives an empty string, and returns
                         // False.
                         const QStringList parts = c.toString(0).split(QLatin1Char(','));
                         c.set(1, parts.value(0));
                         c.set(2, parts.value(1));
                         c.setResult(parts.size() == 2);
                     });
        e->addVariable(QStringLiteral("Root"), QStringLiteral("TNode"));
        // Host ownership means a script's Free of Root is refused.
        e->setVariable(QStringLiteral("Root"), std::make_shared<Node>(), Ownership::Host);
        return e;
    }();
    return *engine;
}

} // namespace Mq::Platform::Script::Fuzzing
