// SPDX-License-Identifier: GPL-3.0-or-later
// Where the reader boards' addresses live in the registry hive, and what the setup pages read
// from there and write back: the editor's "TimeCardAddress" text for Alpermann/Velte boards, the
// driver's "MemoryAddress" for Adrienne boards, and the move of the per-user settings copies into
// the machine key. Key names ignore case in the hive, so "SOFTWARE\marrowquill" written here is
// the key the editor reads as "\SOFTWARE\Marrowquill".
//
// Nothing here shows a window: results carry the text the user is shown. Write failures are
// logged with their cause. The hive is not owned and must outlive the object. Thread: one at a
// time.
#pragma once

#include <core/result.h>
#include <platform/registry/hive.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Mq::Setup {

inline const QString EditorKey = QStringLiteral("SOFTWARE\\marrowquill");
inline const QString TimeCardAddressValue = QStringLiteral("TimeCardAddress");
inline const QString PclDriverKey =
    QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\AvPclNT\\Parameters");
inline const QString PclPortValue = QStringLiteral("IoPortAddress");
inline const QString AdrienneNtKey =
    QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\WinRT\\WinRTdev0\\Parameters\\Section0");
inline const QString Adrienne9xKey = QStringLiteral(
    "SYSTEM\\CurrentControlSet\\Services\\Class\\WinRT\\WinRTdev0\\Parameters\\Section0");
inline const QString MemoryAddressValue = QStringLiteral("MemoryAddress");

// Highest addresses the pages accept: the editor opens Alpermann/Velte boards with a 16-bit port,
// and Adrienne boards sit in the first megabyte of memory.
constexpr int64_t MaxAlpermannAddress = 0xFFFF;
constexpr int64_t MaxAdrienneAddress = 0xFFFFF;

// The text-to-integer rule the editor reads addresses with: blanks in front allowed, an optional
// minus, "$" or "0x" for hexadecimal, a 32-bit value and nothing after it. False when the text is
// no such number.
bool TextToInteger(const QString &text, int64_t &value);

// What Next on a page did: the text to show and whether the program then ends (status 0).
// When it does not end, the text is an error and the page stays.
struct NextResult
{
    QString message;
    bool finished = false;
};

class ReaderBoardKeys final
{
public:
    explicit ReaderBoardKeys(Platform::Registry::Hive &hive) : m_hive(hive) {}

    // "$" and the driver's IoPortAddress in at least three hex digits; nothing when the driver key
    // is missing, or when it holds no such number (then errors gets the registry's read error).
    std::optional<QString> AlpermannAddress(QStringList &errors) const;
    // Checks the text and stores it as typed in the editor's key, creating the key.
    NextResult StoreAlpermannAddress(const QString &text);

    // "$" and MemoryAddress in at least five hex digits, from the older family's key when both
    // driver keys hold one; nothing when neither does. Read errors as above.
    std::optional<QString> AdrienneAddress(QStringList &errors) const;
    // Checks the text and writes it as a number into each driver key that exists.
    NextResult StoreAdrienneAddress(const QString &text);

private:
    std::optional<QString> readAddress(const QString &key, const QString &name, int digits,
                                       QStringList &errors) const;

    Platform::Registry::Hive &m_hive;
};

// The editor's key as the per-user virtual store kept it on older systems (in the classes root).
inline const QString VirtualStoreKey =
    QStringLiteral("\\VirtualStore\\MACHINE\\SOFTWARE\\marrowquill");
inline const QString VirtualStoreWowKey =
    QStringLiteral("\\VirtualStore\\MACHINE\\SOFTWARE\\Wow6432Node\\marrowquill");
inline const QString MoveDestinationKey = QStringLiteral("\\software\\marrowquill");

// Copies both virtual copies, in that order, into the machine's editor key; a missing copy is
// skipped. Fails with the reason when a key or value could not be written.
Core::Result<void> MoveRegistry(Platform::Registry::Hive &hive);

} // namespace Mq::Setup
