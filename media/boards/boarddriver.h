// SPDX-License-Identifier: GPL-3.0-or-later
// The reader-board driver chosen at run time. Driver texts:
//   "none"                      no board (the default; the editor always starts)
//   "sim-pcl[@0x240]"           simulated PCL board answering at that address
//   "sim-adrienne[@0xCC00]"     simulated Adrienne board at that segment
//   "sim-pcl,sim-adrienne"      both, over one simulated tape machine
// The setting "TimeCodeBoardDriver" holds the text; the environment variable MARROWQUILL_TCBOARD
// overrides it (tests, CI).
#pragma once

#include <media/boards/boardlibraries.h>
#include <media/boards/tapemachine.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace Mq::Media {

class SimPclBoard;
class SimAdrienneBoard;

inline const QString BoardDriverSetting = QStringLiteral("TimeCodeBoardDriver");
inline const QString BoardDriverEnvironment = QStringLiteral("MARROWQUILL_TCBOARD");

// Owns the libraries the card form talks to; keep it alive as long as the form.
struct BoardDrivers
{
    std::unique_ptr<IClock> clock;                 // set when a simulator runs
    std::shared_ptr<SimulatedTapeMachine> machine; // the simulators' tape machine, or null
    std::unique_ptr<IPclBoardLibrary> pcl;
    std::unique_ptr<IAdrienneBoardLibrary> adrienne;
    SimPclBoard *simPcl = nullptr; // non-owning views for a control window
    SimAdrienneBoard *simAdrienne = nullptr;
};

// The environment's driver text when set, else the setting's, else "none".
QString ChooseBoardDriver(const QString &settingValue);

// Unknown or malformed parts are skipped with a warning. A simulated machine starts playing at
// 10:00:00:00 at 25 frames per second, so a subtitler without a board sees the running time move.
// clock: null for the steady clock; otherwise it must outlive the drivers (tests).
BoardDrivers CreateBoardDrivers(const QString &driver, QStringList &warnings,
                                const IClock *clock = nullptr);

// A board address as the setting holds it: "$240", "0x240" or "576"; false when not a 16-bit
// number.
bool ParseBoardAddress(const QString &text, uint16_t &address);

} // namespace Mq::Media
