// SPDX-License-Identifier: GPL-3.0-or-later
#include "simboards.h"

namespace Mq::Media {

namespace {
// Handle that every successful open hands out. Close accepts only this value, so any other handle
// is treated as not open.
constexpr int32_t SimHandle = 7;
} // namespace

SimPclBoard::SimPclBoard(std::shared_ptr<SimulatedTapeMachine> machine, uint16_t address)
    : m_machine(std::move(machine)), m_address(address)
{}

// Keeps every call, with its arguments and result, in call order, then passes the result through
// unchanged so callers can return it directly.
int32_t SimPclBoard::record(std::string name, std::vector<int64_t> args, int32_t result)
{
    m_calls.push_back({std::move(name), std::move(args), result});
    return result;
}

void SimPclBoard::SetOpenFailure(std::optional<int32_t> result, const std::string &text)
{
    m_openFailure = result;
    m_openFailureText = text;
}

void SimPclBoard::FailNextReopen(int32_t result, const std::string &text)
{
    m_reopenFailure = std::make_pair(result, text);
}

// The checks run in priority order: a standing open failure, then a pending reopen failure, then a
// wrong address. The handle is written only on success. Example: after FailNextReopen the first
// open still succeeds because m_openedOnce is false. The second open returns the queued result and
// clears it, and the third succeeds again.
int32_t SimPclBoard::open(int32_t &handle, uint16_t address)
{
    int32_t result = 0;
    if (m_openFailure) {
        result = *m_openFailure;
        m_error = m_openFailureText;
    } else if (m_reopenFailure && m_openedOnce) {
        result = m_reopenFailure->first;
        m_error = m_reopenFailure->second;
        m_reopenFailure.reset();
    } else if (address != m_address) {
        result = -1;
        m_error = "No board answers at this address";
    } else {
        handle = SimHandle;
        m_openedOnce = true;
        ++m_openHandles;
    }
    return record("open", {address}, result);
}

int32_t SimPclBoard::close(int32_t handle)
{
    // The count drops only for the known handle while an open is outstanding. A second close of
    // the same handle therefore returns -1 and the count never goes negative.
    const bool open = handle == SimHandle && m_openHandles > 0;
    if (open)
        --m_openHandles;
    return record("close", {handle}, open ? 0 : -1);
}

int32_t SimPclBoard::getVersion(int32_t handle, std::array<int32_t, 3> &out)
{
    out = {1, 0xC0, 0}; // a PCL12
    return record("getVersion", {handle}, 0);
}

int32_t SimPclBoard::getRegSync(int32_t handle, int32_t mode)
{
    return record("getRegSync", {handle, mode}, 0);
}

int32_t SimPclBoard::getTc(int32_t handle, uint32_t &bcd)
{
    // Each call samples the machine's clock, so getTc reports the tape position at the moment of
    // the call unless a raw word is forced.
    bcd = m_forcedBcd ? *m_forcedBcd : LabelToBcd(m_machine->CurrentLabel());
    return record("getTc", {handle, bcd}, 0);
}

int32_t SimPclBoard::eventTime(int32_t handle, uint32_t bcd)
{
    return record("eventTime", {handle, bcd}, 0);
}

SimAdrienneBoard::SimAdrienneBoard(std::shared_ptr<SimulatedTapeMachine> machine, uint16_t address)
    : m_machine(std::move(machine)), m_address(address)
{}

int SimAdrienneBoard::checkBoard(uint16_t &address)
{
    // Answers 1 only at its own address and 0 everywhere else. The address is taken by reference
    // but never changed here.
    const int result = address == m_address ? 1 : 0;
    m_calls.push_back({"checkBoard", {address}, result});
    return result;
}

bool SimAdrienneBoard::readAsciiTimeCode(uint16_t address, std::string &out)
{
    const bool ok = address == m_address;
    // A wrong address yields empty text and false. Otherwise forced text wins over the machine's
    // current label.
    out = !ok ? std::string() : m_forcedText ? *m_forcedText : LabelText(m_machine->CurrentLabel());
    m_calls.push_back({"readAsciiTimeCode", {address}, ok});
    return ok;
}

} // namespace Mq::Media
