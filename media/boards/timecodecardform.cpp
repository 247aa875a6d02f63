// SPDX-License-Identifier: GPL-3.0-or-later
#include "timecodecardform.h"

#include "boarddriver.h"

#include <core/logging.h>
#include <core/timecode.h>

#include <array>

namespace Mq::Media {

// Probed in this order, stopping at the first board that answers. Only the first five are reached
// when a board sits at 0xD000.
const uint16_t TTimeCodeCardForm::AdrienneProbeAddresses[22] = {
    0xC000, 0xC400, 0xC800, 0xCC00, 0xD000, 0xD400, 0xD800, 0xDC00, 0xCD00, 0xCE00, 0xCF00,
    0xDD00, 0xDE00, 0xDF00, 0x200,  0x220,  0x280,  0x2A0,  0x300,  0x320,  0x380,  0x3A0};

TTimeCodeCardForm::TTimeCodeCardForm(IPclBoardLibrary &pcl, IAdrienneBoardLibrary &adrienne,
                                     IBoardPrompts &prompts)
    : m_pcl(pcl), m_adrienne(adrienne), m_prompts(prompts)
{}

// Closes only while a PCL handle is held. After a failed Resync the kind is NoBoard, so there is
// no second close.
TTimeCodeCardForm::~TTimeCodeCardForm()
{
    if (m_kind == Alpermann)
        m_pcl.close(m_handle);
}

// Prints the four bytes, high byte first, as two hex nibbles each with ':' between. There is no
// check for valid BCD. Example: 0x0A000000 becomes "0A:00:00:00".
QString TTimeCodeCardForm::BcdToText(uint32_t bcd)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint32_t byte = (bcd >> shift) & 0xFF;
        if (shift != 24)
            text += QLatin1Char(':');
        text += QLatin1Char(digits[byte >> 4]);
        text += QLatin1Char(digits[byte & 0xF]);
    }
    return text;
}

// Keeps at most the first 11 characters. Bytes of 0x80 and above fail one of the two range tests
// whether char is signed or not, so the whole reading becomes the empty time code.
QString TTimeCodeCardForm::BoundedAdrienneText(const std::string &text)
{
    const std::string bounded = text.substr(0, 11);
    for (const char c : bounded)
        if (c < 0x20 || c > 0x7E)
            return Core::EmptyTimeCode;
    return QString::fromLatin1(bounded.data(), static_cast<qsizetype>(bounded.size()));
}

void TTimeCodeCardForm::OpenReader(uint16_t address)
{
    openReader(true, address);
}

// An unparseable address is logged, cut to 40 characters, and then only the other board is probed.
void TTimeCodeCardForm::OpenReaderWithAddressText(const QString &timeCardAddress)
{
    uint16_t address = 0;
    const bool ok = ParseBoardAddress(timeCardAddress, address);
    if (!ok)
        Core::LogLine(QStringLiteral("TimeCardAddress \"%1\" is not a number; no Alpermann "
                                     "timecode reader opened.")
                          .arg(timeCardAddress.left(40)));
    openReader(ok, address);
}

// The steps run in order: close any old handle, reset, read the setting, probe the other board,
// try the PCL board only if nothing answered, then either initialise the PCL board or ask about a
// missing board.
void TTimeCodeCardForm::openReader(bool withPcl, uint16_t address)
{
    // Opening again (a new address from the preferences) must not leave the old handle open.
    if (m_kind == Alpermann)
        m_pcl.close(m_handle);
    m_kind = NoBoard;
    m_text = Core::ZeroTimeCode;
    // Without a settings object, check is false and no question is asked or written.
    const bool check =
        m_settings != nullptr && m_settings->ReadOrCreateBool(CheckForReaderSetting, false);

    // The libraries are ours now, but a driver that throws still only means "no board".
    try {
        for (uint16_t probe : AdrienneProbeAddresses) {
            uint16_t answered = probe;
            const int result = m_adrienne.checkBoard(answered);
            // Results 1 to 3 count as found. The address is kept as the library left it in the
            // reference.
            if (result >= 1 && result <= 3) {
                m_adrienneAddress = answered;
                m_kind = Adrienne;
                break;
            }
        }
    } catch (...) {
        m_kind = NoBoard;
    }

    if (m_kind == NoBoard && withPcl) {
        try {
            m_pclAddress = address;
            m_lastResult = m_pcl.open(m_handle, address);
            if (m_lastResult == 0) {
                m_kind = Alpermann;
            } else if (check && m_lastResult < 0) {
                Core::LogLine(QStringLiteral("Error starting Alpermann timecode reader while ") +
                              QStringLiteral(": ") + QString::fromStdString(m_pcl.errorString()));
            }
        } catch (...) {
            m_kind = NoBoard;
        }
    }

    // Initialisation order: version, register sync 3 then 1, a time-code read, and eventTime with
    // that word. The text stays zero until ReadTimeCode.
    if (m_kind == Alpermann) {
        std::array<int32_t, 3> version{};
        m_pcl.getVersion(m_handle, version);
        m_pcl.getRegSync(m_handle, 3);
        m_pcl.getRegSync(m_handle, 1);
        m_pcl.getTc(m_handle, m_lastBcd);
        m_pcl.eventTime(m_handle, m_lastBcd);
    } else if (m_kind == NoBoard && m_settings != nullptr) {
        // The stored value stays true only when checking was on and the user denied the missing
        // board. A Yes, or checking off, stores false.
        bool keepAsking = check;
        if (check && m_prompts.Confirm(QStringLiteral(
                         "Note! No time code reader available on this system. Is this correct?")))
            keepAsking = false;
        m_settings->WriteBool(CheckForReaderSetting, keepAsking);
    }
}

// The read's result is ignored. A failed read leaves the text empty, and the empty text passes the
// check, so the shown text becomes empty.
void TTimeCodeCardForm::readAdrienne()
{
    std::string text;
    m_adrienne.readAsciiTimeCode(m_adrienneAddress, text);
    m_text = BoundedAdrienneText(text);
}

// With no board nothing is read and the last text stays.
void TTimeCodeCardForm::ReadTimeCode()
{
    if (m_kind == Alpermann) {
        m_pcl.getTc(m_handle, m_lastBcd);
        m_text = BcdToText(m_lastBcd);
    } else if (m_kind == Adrienne) {
        readAdrienne();
    }
}

// For the PCL board, Resync reopens at the stored address. getTc refreshes the stored word but not
// the shown text. For the other board it reads and updates the text.
void TTimeCodeCardForm::Resync()
{
    if (m_kind == Alpermann) {
        m_pcl.close(m_handle);
        m_lastResult = m_pcl.open(m_handle, m_pclAddress);
        if (m_lastResult != 0) {
            // Ending the program here would lose the subtitler's unsaved work; the board can be
            // opened again at the next start.
            m_kind = NoBoard;
            m_prompts.ShowError(QStringLiteral("Fatal Error starting Alpermann timecode reader "
                                               "while ") +
                                QStringLiteral("pclOpen") + QStringLiteral(": ") +
                                QString::fromStdString(m_pcl.errorString()));
            return;
        }
        m_pcl.getRegSync(m_handle, 3);
        m_pcl.getRegSync(m_handle, 1);
        m_pcl.getTc(m_handle, m_lastBcd);
        m_pcl.eventTime(m_handle, m_lastBcd);
    } else if (m_kind == Adrienne) {
        readAdrienne();
    }
    // The text stays the time code as the board gave it.
}

} // namespace Mq::Media
