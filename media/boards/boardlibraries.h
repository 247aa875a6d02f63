// SPDX-License-Identifier: GPL-3.0-or-later
// The two reader-board libraries as the editor uses them: exactly the calls it makes and the
// results it relies on. Drivers (no board, simulator) implement them; none is linked as a hard
// dependency, so the editor starts on any system. Calls come from the main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Mq::Media {

// Alpermann+Velte PCL boards ("AV PCL Interface"; the ordinals of the original exports in
// comments).
class IPclBoardLibrary
{
public:
    virtual ~IPclBoardLibrary() = default;
    // 2: 0 = open and handle set; any other result = not open; negative = error (see errorString).
    virtual int32_t open(int32_t &handle, uint16_t address) = 0;
    virtual int32_t close(int32_t handle) = 0; // 3
    // 59: out[1] & 0xC0 gives the board type (0 PCL3, 0x80 PCL10, 0xC0 PCL12).
    virtual int32_t getVersion(int32_t handle, std::array<int32_t, 3> &out) = 0;
    virtual int32_t getRegSync(int32_t handle, int32_t mode) = 0; // 48, results unused
    // 45: hours, minutes, seconds, frames as BCD bytes, hours in the most significant byte.
    virtual int32_t getTc(int32_t handle, uint32_t &bcd) = 0;
    virtual int32_t eventTime(int32_t handle, uint32_t bcd) = 0; // 20, result unused
    virtual std::string errorString() = 0;                       // 68: the last error
};

// Adrienne boards.
class IAdrienneBoardLibrary
{
public:
    virtual ~IAdrienneBoardLibrary() = default;
    // 1 to 3: a board answers at address (which then holds the board's address); else none.
    virtual int checkBoard(uint16_t &address) = 0;
    // The running time code as "HH:MM:SS:FF". Drivers may return anything; callers bound it.
    virtual bool readAsciiTimeCode(uint16_t address, std::string &out) = 0;
};

} // namespace Mq::Media
