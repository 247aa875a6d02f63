// SPDX-License-Identifier: GPL-3.0-or-later
// Simulated reader boards over one SimulatedTapeMachine. Each answers only at its own address, as
// real boards do behind their jumpers, records every call for call-order checks, and can be told
// to misbehave (bad BCD, failed opens, garbage text). Main thread only, like the real libraries.
#pragma once

#include <media/boards/boardlibraries.h>
#include <media/boards/tapemachine.h>

#include <memory>
#include <optional>
#include <vector>

namespace Mq::Media {

struct BoardCall
{
    std::string name;
    std::vector<int64_t> args;
    int64_t result = 0;
    bool operator==(const BoardCall &) const = default;
};

class SimPclBoard final : public IPclBoardLibrary
{
public:
    static constexpr uint16_t DefaultAddress = 0x240;

    SimPclBoard(std::shared_ptr<SimulatedTapeMachine> machine, uint16_t address = DefaultAddress);

    int32_t open(int32_t &handle, uint16_t address) override;
    int32_t close(int32_t handle) override;
    int32_t getVersion(int32_t handle, std::array<int32_t, 3> &out) override;
    int32_t getRegSync(int32_t handle, int32_t mode) override;
    int32_t getTc(int32_t handle, uint32_t &bcd) override;
    int32_t eventTime(int32_t handle, uint32_t bcd) override;
    std::string errorString() override { return m_error; }

    // Faults. Every open fails with result and text while set.
    void SetOpenFailure(std::optional<int32_t> result, const std::string &text = {});
    // Only the open after the next successful one fails (the re-open after Open or Save as).
    void FailNextReopen(int32_t result, const std::string &text);
    // getTc answers this raw word instead of the machine's time code while set.
    void ForceBcd(std::optional<uint32_t> bcd) { m_forcedBcd = bcd; }

    const std::vector<BoardCall> &Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    int OpenHandles() const { return m_openHandles; }

private:
    int32_t record(std::string name, std::vector<int64_t> args, int32_t result);

    std::shared_ptr<SimulatedTapeMachine> m_machine;
    uint16_t m_address;
    std::string m_error;
    std::optional<int32_t> m_openFailure;
    std::string m_openFailureText;
    std::optional<std::pair<int32_t, std::string>> m_reopenFailure;
    bool m_openedOnce = false;
    std::optional<uint32_t> m_forcedBcd;
    std::vector<BoardCall> m_calls;
    int m_openHandles = 0;
};

class SimAdrienneBoard final : public IAdrienneBoardLibrary
{
public:
    static constexpr uint16_t DefaultAddress = 0xCC00;

    SimAdrienneBoard(std::shared_ptr<SimulatedTapeMachine> machine,
                     uint16_t address = DefaultAddress);

    int checkBoard(uint16_t &address) override;
    bool readAsciiTimeCode(uint16_t address, std::string &out) override;

    // readAsciiTimeCode answers this text (garbage, over-long) while set.
    void ForceText(std::optional<std::string> text) { m_forcedText = std::move(text); }

    const std::vector<BoardCall> &Calls() const { return m_calls; }

private:
    std::shared_ptr<SimulatedTapeMachine> m_machine;
    uint16_t m_address;
    std::optional<std::string> m_forcedText;
    std::vector<BoardCall> m_calls;
};

} // namespace Mq::Media
