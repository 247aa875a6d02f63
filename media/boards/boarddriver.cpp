// SPDX-License-Identifier: GPL-3.0-or-later
#include "boarddriver.h"

#include "noboard.h"
#include "simboards.h"

namespace Mq::Media {

QString ChooseBoardDriver(const QString &settingValue)
{
    // The environment wins whenever it is not blank; a value of only spaces counts as unset.
    const QString env =
        qEnvironmentVariable(BoardDriverEnvironment.toLatin1().constData()).trimmed();
    if (!env.isEmpty())
        return env;
    const QString value = settingValue.trimmed();
    // A blank setting falls back to "none".
    return value.isEmpty() ? QStringLiteral("none") : value;
}

bool ParseBoardAddress(const QString &text, uint16_t &address)
{
    QString t = text.trimmed();
    int base = 10;
    // "$" and "0x" (in any case) select hex, anything else decimal; "$240", "0x240" and "576" all
    // give 576.
    if (t.startsWith(QLatin1Char('$'))) {
        t = t.mid(1);
        base = 16;
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        t = t.mid(2);
        base = 16;
    }
    bool ok = false;
    const uint value = t.toUInt(&ok, base);
    // An empty remainder ("$" or "0x" alone) and anything above 0xFFFF, such as "$10000", are
    // refused.
    if (!ok || t.isEmpty() || value > 0xFFFF)
        return false;
    address = static_cast<uint16_t>(value);
    return true;
}

BoardDrivers CreateBoardDrivers(const QString &driver, QStringList &warnings, const IClock *clock)
{
    BoardDrivers d;
    std::optional<uint16_t> pclAddress, adrienneAddress;
    // Empty parts are dropped, so stray commas are harmless; when one board type appears more than
    // once, the last valid part sets its address.
    for (const QString &rawPart : driver.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString part = rawPart.trimmed();
        // The name is lowercased, so case does not matter; the address part keeps its original
        // text.
        const QString name = part.section(QLatin1Char('@'), 0, 0).toLower();
        const bool hasAddress = part.contains(QLatin1Char('@'));
        const bool isPcl = name == QLatin1String("sim-pcl");
        // The board's default address is used unless a part with "@" parses to another one.
        uint16_t address = isPcl ? SimPclBoard::DefaultAddress : SimAdrienneBoard::DefaultAddress;
        // "none" parts are skipped without a warning, so "none,sim-pcl" still starts the PCL
        // simulator.
        if (name == QLatin1String("none"))
            continue;
        if ((!isPcl && name != QLatin1String("sim-adrienne")) ||
            (hasAddress && !ParseBoardAddress(part.section(QLatin1Char('@'), 1), address))) {
            warnings.append(QStringLiteral("Unknown time-code board driver \"%1\" skipped.")
                                .arg(part.left(60)));
            continue;
        }
        (isPcl ? pclAddress : adrienneAddress) = address;
    }

    // Both simulators share one machine, so they report the same running time.
    if (pclAddress || adrienneAddress) {
        // Without a caller's clock, one is created and owned by the result so it lives as long as
        // the simulators.
        if (!clock) {
            d.clock = std::make_unique<SteadyClock>();
            clock = d.clock.get();
        }
        d.machine = std::make_shared<SimulatedTapeMachine>(*clock);
        d.machine->Locate("10:00:00:00");
        d.machine->Play();
    }
    if (pclAddress) {
        auto sim = std::make_unique<SimPclBoard>(d.machine, *pclAddress);
        d.simPcl = sim.get();
        d.pcl = std::move(sim);
    } else {
        // A board that is not simulated gets the no-board driver, so pcl and adrienne are never
        // null.
        d.pcl = std::make_unique<NoPclBoard>();
    }
    if (adrienneAddress) {
        auto sim = std::make_unique<SimAdrienneBoard>(d.machine, *adrienneAddress);
        d.simAdrienne = sim.get();
        d.adrienne = std::move(sim);
    } else {
        d.adrienne = std::make_unique<NoAdrienneBoard>();
    }
    return d;
}

} // namespace Mq::Media
