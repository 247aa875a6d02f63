// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which the global check and its summary list run the rules, with the switches that
// let each error through. Pure functions over the check object's document; main thread only.
#pragma once

#include "checksettings.h"

#include <QList>
#include <QString>

#include <functional>

namespace Mq::Editing::Check {

class TMarrowquillCheck;

// The walk leaves out the interval upper limit; the summary list includes it.
enum class RuleSet { Walk, Summary };

struct CheckError
{
    QString text; // the rule's message followed by " ( index )"
    int index = -1;
    bool operator==(const CheckError &) const = default;
};

// Runs the switched-on rules of set on subtitle index (and index - 1), in order. For each error,
// with the check's Message holding its text, onError is called; false from it stops at once and
// RunRules returns false. The subtitles are read from the document before every rule, so what
// onError stored is checked by the rules after it; once index is past the end the rest is skipped.
bool RunRules(TMarrowquillCheck &check, const CheckSettings &settings, int index, RuleSet set,
              const std::function<bool()> &onError);

// Every error of the document, subtitle by subtitle in rule order (UpdateErrorContents).
QList<CheckError> SummarizeErrors(TMarrowquillCheck &check, const CheckSettings &settings);

} // namespace Mq::Editing::Check
