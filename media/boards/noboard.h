// SPDX-License-Identifier: GPL-3.0-or-later
// The "none" driver: no board answers, so the editor behaves as on a system without a reader.
#pragma once

#include <media/boards/boardlibraries.h>

namespace Mq::Media {

class NoPclBoard final : public IPclBoardLibrary
{
public:
    int32_t open(int32_t &, uint16_t) override { return -1; }
    int32_t close(int32_t) override { return 0; }
    int32_t getVersion(int32_t, std::array<int32_t, 3> &out) override
    {
        out = {0, 0, 0};
        return -1;
    }
    int32_t getRegSync(int32_t, int32_t) override { return -1; }
    int32_t getTc(int32_t, uint32_t &bcd) override
    {
        bcd = 0;
        return -1;
    }
    int32_t eventTime(int32_t, uint32_t) override { return -1; }
    std::string errorString() override { return "no time-code reader driver on this system"; }
};

class NoAdrienneBoard final : public IAdrienneBoardLibrary
{
public:
    int checkBoard(uint16_t &) override { return 0; }
    bool readAsciiTimeCode(uint16_t, std::string &out) override
    {
        out.clear();
        return false;
    }
};

} // namespace Mq::Media
