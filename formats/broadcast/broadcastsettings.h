// SPDX-License-Identifier: GPL-3.0-or-later
// The format preferences the broadcast readers and writers use, passed in by value for each
// operation: the caller copies them from the preferences model, so nothing here reads settings.
#pragma once

#include <QString>

#include <cstdint>

namespace Mq::Formats::Broadcast {

struct BroadcastSettings
{
    // "Pac and Rac files"
    bool pu2020 = true;       // "PU2020 format"
    bool forceHyphen = false; // "Force hyphen"
    int pushItalics = 0;      // "PushItalics", -3..3
    int formatMode = 1;       // default alignment: 1 left, 2 centred, 3 right
    // "Scantitling files"
    QString scantitlingFont1; // empty: the font of the locale's language row
    QString scantitlingFont2;
    bool scantitlingSkipText0 = false;
};

} // namespace Mq::Formats::Broadcast
