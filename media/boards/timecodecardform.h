// SPDX-License-Identifier: GPL-3.0-or-later
// The reader-board logic: finds and opens a board at start-up, keeps the last time code read as
// text for the main timer, and re-opens the board after Open and Save as. No window of its own:
// questions and messages go through IBoardPrompts, settings through IBoardSettings.
//
// Main thread only. The libraries, prompts and settings are not owned and must outlive the form.
#pragma once

#include <media/boards/boardlibraries.h>

#include <QString>

#include <cstdint>

namespace Mq::Media {

inline const QString CheckForReaderSetting = QStringLiteral("Check for timecode reader");

// The settings the boards read. The editor's adapter over the settings store implements
// ReadOrCreateBool with the store's read-or-create (the first run writes the default).
class IBoardSettings
{
public:
    virtual ~IBoardSettings() = default;
    virtual bool ReadOrCreateBool(const QString &name, bool defaultValue) = 0;
    virtual void WriteBool(const QString &name, bool value) = 0;
};

class IBoardPrompts
{
public:
    virtual ~IBoardPrompts() = default;
    // A Yes/No confirmation; true for Yes.
    virtual bool Confirm(const QString &text) = 0;
    virtual void ShowError(const QString &text) = 0;
};

class TTimeCodeCardForm final
{
public:
    enum Kind : int16_t { NoBoard = 0, Alpermann = 1, Adrienne = 2 };

    // The probe addresses of Adrienne boards, in probe order.
    static const uint16_t AdrienneProbeAddresses[22];

    TTimeCodeCardForm(IPclBoardLibrary &pcl, IAdrienneBoardLibrary &adrienne,
                      IBoardPrompts &prompts);
    // Closes an open PCL board.
    ~TTimeCodeCardForm();
    TTimeCodeCardForm(const TTimeCodeCardForm &) = delete;
    TTimeCodeCardForm &operator=(const TTimeCodeCardForm &) = delete;

    // null: no settings (as if "Check for timecode reader" were false, nothing written).
    void SetPreferences(IBoardSettings *settings) { m_settings = settings; }

    void OpenReader(uint16_t address);
    // OpenReader with the "TimeCardAddress" text; one that is not a number opens no PCL board
    // and is logged (an Adrienne board is still looked for: it needs no address).
    void OpenReaderWithAddressText(const QString &timeCardAddress);
    void ReadTimeCode();
    // A failed re-open shows the error and leaves "no board"; the program goes on.
    void Resync();

    int16_t ReaderKind() const { return m_kind; }
    const QString &TimeCodeText() const { return m_text; }

    // "HH:MM:SS:FF" from a BCD word, each byte as two upper-case hex digits (bad BCD shows
    // letters).
    static QString BcdToText(uint32_t bcd);
    // Adrienne text bounded: at most 11 characters, printable ASCII only; otherwise the unset
    // time code.
    static QString BoundedAdrienneText(const std::string &text);

private:
    void openReader(bool withPcl, uint16_t address);
    bool openPcl(); // open, then version, register syncs, time code and event time
    void readAdrienne();

    IPclBoardLibrary &m_pcl;
    IAdrienneBoardLibrary &m_adrienne;
    IBoardPrompts &m_prompts;
    IBoardSettings *m_settings = nullptr;
    int16_t m_kind = NoBoard;
    QString m_text = QStringLiteral("00:00:00:00");
    int32_t m_handle = 0;
    int32_t m_lastResult = 0;
    uint32_t m_lastBcd = 0;
    uint16_t m_pclAddress = 0;
    uint16_t m_adrienneAddress = 0;
};

} // namespace Mq::Media
