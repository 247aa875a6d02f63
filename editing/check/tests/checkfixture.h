// SPDX-License-Identifier: GPL-3.0-or-later
// Builds small documents for the check tests: rows by number, cues in frames at the current rate.
#pragma once

#include <core/framerate.h>
#include <core/memmanager.h>
#include <core/timecode.h>

#include <initializer_list>
#include <ostream>
#include <utility>

// Readable failures: GoogleTest finds this through QString's (global) namespace.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace Mq::Editing::Check::Testing {

// A record with the given rows (row index, text); cues in frames, -1 unset.
inline Core::MQText Record(int inFrames, int outFrames,
                           std::initializer_list<std::pair<int, const char *>> rows = {{11, "x"}})
{
    Core::MQText t = Core::InitMQText();
    t.InCue = inFrames == -1 ? -1 : Core::FramesToMs(inFrames);
    t.OutCue = outFrames == -1 ? -1 : Core::FramesToMs(outFrames);
    for (const auto &[row, text] : rows)
        t.Lines[size_t(row)] = QString::fromUtf8(text);
    return t;
}

// A document holding exactly these records.
inline void Fill(Core::TMemManager &doc, std::initializer_list<Core::MQText> records)
{
    doc.SetCount(0);
    for (const Core::MQText &t : records)
        doc.Add(t);
}

// The frame rate for one test, restored afterwards.
class FrameRate
{
public:
    explicit FrameRate(double rate) : m_old(Core::GetFrameRate())
    {
        Core::FrameRate::Instance().Set(rate, Core::FrameRate::Source::Preferences);
    }
    ~FrameRate() { Core::FrameRate::Instance().Set(m_old, Core::FrameRate::Source::Preferences); }
    FrameRate(const FrameRate &) = delete;
    FrameRate &operator=(const FrameRate &) = delete;

private:
    double m_old;
};

} // namespace Mq::Editing::Check::Testing
