// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardkeys.h"

#include <core/logging.h>
#include <core/settings/registrytree.h>

namespace Mq::Setup {

using Platform::Registry::Root;
using Platform::Registry::Value;
using Platform::Registry::ValueType;

namespace {

QString notAnInteger(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The number in the text within 0..max, or the message that says why not.
std::optional<int64_t> checkedAddress(const QString &text, int64_t max, const QString &what,
                                      QString &message)
{
    int64_t value = 0;
    if (!TextToInteger(text, value)) {
        message = notAnInteger(text);
        return std::nullopt;
    }
    if (value < 0 || value > max) {
        // The limit is shown in upper-case hex, so MaxAlpermannAddress reads "$FFFF".
        message = QStringLiteral("'%1' is not a valid %2: enter a number from 0 to $%3.")
                      .arg(text, what, QString::number(max, 16).toUpper());
        return std::nullopt;
    }
    return value;
}

} // namespace

bool TextToInteger(const QString &text, int64_t &value)
{
    qsizetype i = 0;
    // Only spaces are skipped, not tabs, and a trailing blank fails later as a non-digit.
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    const bool negative = i < text.size() && text.at(i) == QLatin1Char('-');
    if (negative)
        ++i;
    int base = 10;
    // The prefix comes after the minus, so "-$10" is accepted and "$-10" is not.
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (QStringView(text).mid(i).startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        i += 2;
    }
    // Empty text, or a lone sign or prefix such as "-", "$" or "0x", has no digits and fails.
    if (i >= text.size())
        return false;
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Starting at base makes any character that is not a hex digit fail the check below, and
        // in base 10 the letters a to f fail too.
        int digit = base;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit >= base)
            return false;
        // Checking after each digit keeps n at most 0xFFFFFFFF before the next multiply, so the
        // 64-bit value never overflows.
        n = n * base + digit;
        // Hexadecimal covers the whole 32 bits (as the editor's rule does); decimal the signed
        // range.
        if (n > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL))
            return false;
    }
    // Hex above 0x7FFFFFFF is read as a signed 32-bit pattern: "$FFFFFFFF" gives -1 and
    // "$80000000" gives -2147483648.
    if (base == 16 && n > 0x7FFFFFFF)
        n -= 0x100000000LL;
    if (negative)
        n = -n;
    // Decimal 2147483648 gets past the loop only so that "-2147483648" is accepted; without the
    // minus it fails here.
    if (n > 0x7FFFFFFF || n < -0x80000000LL)
        return false;
    value = n;
    return true;
}

std::optional<QString> ReaderBoardKeys::readAddress(const QString &key, const QString &name,
                                                    int digits, QStringList &errors) const
{
    // A missing key gives nothing and no error; only a present key with an absent or non-DWORD
    // value adds one.
    if (!m_hive.keyExists(Root::LocalMachine, key))
        return std::nullopt;
    const std::optional<Value> v = m_hive.value(Root::LocalMachine, key, name);
    if (!v || v->type != ValueType::DWord) {
        errors.append(QStringLiteral("Invalid data type for '%1'").arg(name));
        return std::nullopt;
    }
    // The number is formatted unsigned and zero-padded to digits, not cut to it: 0x2A0 with 3
    // gives "$2A0", 0xD0000 with 5 gives "$D0000".
    return QLatin1Char('$') +
           QStringLiteral("%1")
               .arg(static_cast<uint32_t>(v->number), digits, 16, QLatin1Char('0'))
               .toUpper();
}

std::optional<QString> ReaderBoardKeys::AlpermannAddress(QStringList &errors) const
{
    return readAddress(PclDriverKey, PclPortValue, 3, errors);
}

NextResult ReaderBoardKeys::StoreAlpermannAddress(const QString &text)
{
    NextResult result;
    // On failure checkedAddress has already put the reason into result.message, and finished stays
    // false.
    if (!checkedAddress(text, MaxAlpermannAddress, QStringLiteral("I/O port"), result.message))
        return result;
    // The text is stored as typed, not the parsed number, so "0x300" stays "0x300".
    if (const auto stored = m_hive.setValue(Root::LocalMachine, EditorKey, TimeCardAddressValue,
                                            Value::string(text));
        !stored) {
        Core::LogLine(QStringLiteral("Rigwarden: TimeCardAddress not stored: ") + stored.error());
        result.message =
            QStringLiteral("An Alpermann/Velte card could not be found in the registry!");
        return result;
    }
    result.message = QStringLiteral("Finished setting up Alpermann/Velte time code reader(nt).");
    result.finished = true;
    return result;
}

std::optional<QString> ReaderBoardKeys::AdrienneAddress(QStringList &errors) const
{
    // NT is read first and a value from the 9x key replaces it; both reads can append an error.
    std::optional<QString> shown = readAddress(AdrienneNtKey, MemoryAddressValue, 5, errors);
    if (std::optional<QString> older = readAddress(Adrienne9xKey, MemoryAddressValue, 5, errors))
        shown = older;
    return shown;
}

NextResult ReaderBoardKeys::StoreAdrienneAddress(const QString &text)
{
    NextResult result;
    const std::optional<int64_t> address =
        checkedAddress(text, MaxAdrienneAddress, QStringLiteral("memory address"), result.message);
    if (!address)
        return result;
    // The order matters: when both keys exist and both writes succeed, the 9x message is the one
    // left.
    const struct
    {
        const QString &key;
        const char *message;
    } families[] = {{AdrienneNtKey, "Finished setting up Adrienne time code reader(nt)."},
                    {Adrienne9xKey, "Finished setting up Adrienne time code reader(9x)."}};
    for (const auto &family : families) {
        if (!m_hive.keyExists(Root::LocalMachine, family.key))
            continue;
        if (const auto stored = m_hive.setValue(Root::LocalMachine, family.key, MemoryAddressValue,
                                                Value::dword(static_cast<uint32_t>(*address)));
            !stored) {
            Core::LogLine(QStringLiteral("Rigwarden: MemoryAddress not stored: ") + stored.error());
            // A failed write is only logged, and the other family is still tried.
            continue;
        }
        result.message = QString::fromLatin1(family.message);
        result.finished = true;
    }
    // This covers both no driver key existing and every write failing.
    if (!result.finished)
        result.message = QStringLiteral("An Adrienne card could not be found in the registry!");
    return result;
}

Core::Result<void> MoveRegistry(Platform::Registry::Hive &hive)
{
    // The loop stops at the first failed copy, so the Wow copy is not tried after the first one
    // fails.
    for (const QString &source : {VirtualStoreKey, VirtualStoreWowKey}) {
        if (const auto copied = Core::CopyRegistryTree(hive, Root::ClassesRoot, source,
                                                       Root::LocalMachine, MoveDestinationKey);
            !copied) {
            Core::LogLine(QStringLiteral("Rigwarden: settings move from ") + source +
                          QStringLiteral(" failed: ") + copied.error());
            return Core::Error{QStringLiteral("UnableToCreateKey: ") + MoveDestinationKey +
                               QStringLiteral("\n") + copied.error()};
        }
    }
    return Core::Success();
}

} // namespace Mq::Setup
