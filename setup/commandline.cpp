// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

namespace Mq::Setup {

namespace {

// Index 0 is skipped because it holds the program path, so a path such as "/Adrienne" is never
// read as a switch.
bool hasSwitch(const QStringList &arguments, QLatin1String name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.isEmpty())
            continue;
        // Only one leading character is stripped, so "--Adrienne" leaves "-Adrienne" and does not
        // match; empty parameters were skipped above, so front() always has a character to read.
        const QChar first = a.front();
        if ((first == QLatin1Char(' ') || first == QLatin1Char('-') || first == QLatin1Char('/')) &&
            QStringView(a).mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

RigwardenSwitch FindRigwardenSwitch(const QStringList &arguments)
{
    if (hasSwitch(arguments, QLatin1String("AlpermannVelte")))
        return RigwardenSwitch::AlpermannVelte;
    if (hasSwitch(arguments, QLatin1String("Adrienne")))
        return RigwardenSwitch::Adrienne;
    if (hasSwitch(arguments, QLatin1String("MoveRegistry")))
        return RigwardenSwitch::MoveRegistry;
    return RigwardenSwitch::None;
}

bool ChooserStartsOnAdrienne(const QStringList &arguments)
{
    bool adrienne = false;
    // There is no early exit: every argument is scanned and the last one holding either word
    // decides, and because "Adrienne" is tested first, an argument holding both words picks
    // Adrienne.
    for (const QString &a : arguments) {
        if (a.contains(QLatin1String("Adrienne")))
            adrienne = true;
        else if (a.contains(QLatin1String("Alpermann")))
            adrienne = false;
    }
    return adrienne;
}

} // namespace Mq::Setup
