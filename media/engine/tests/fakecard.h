// SPDX-License-Identifier: GPL-3.0-or-later
// An analog capture card in memory: inputs, sound inputs, tuner, standards and picture controls
// as the test sets them, failures on demand, and what was chosen on it.
#pragma once

#include <media/engine/iv4l2io.h>

#include <map>

namespace Mq::Media::Fixture {

class FakeCard final : public IV4l2Io
{
public:
    std::vector<V4l2Input> videoInputs;
    std::vector<V4l2AudioInput> soundInputs;
    bool tuner = false;
    uint64_t standards = 0;
    std::map<PictureControl, ControlRange> ranges;
    std::map<PictureControl, int32_t> values;
    bool failInput = false, failAudio = false, failStandard = false, failControls = false;

    // What was chosen: -1 / 0 while nothing was.
    int chosenInput = -1;
    int chosenAudio = -1;
    uint64_t chosenStandard = 0;

    std::vector<V4l2Input> inputs() override { return videoInputs; }
    bool setInput(int index) override { return !failInput && (chosenInput = index, true); }
    std::vector<V4l2AudioInput> audioInputs() override { return soundInputs; }
    bool setAudioInput(int index) override { return !failAudio && (chosenAudio = index, true); }
    bool hasTuner() override { return tuner; }
    uint64_t supportedStandards() override { return standards; }
    bool setStandard(uint64_t standard) override
    {
        return !failStandard && (chosenStandard = standard, true);
    }
    std::optional<ControlRange> queryControl(PictureControl control) override
    {
        auto it = ranges.find(control);
        return it == ranges.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<int32_t> control(PictureControl control) override
    {
        auto it = values.find(control);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool setControl(PictureControl control, int32_t value) override
    {
        if (failControls || !ranges.count(control))
            return false;
        values[control] = value;
        return true;
    }
    // The picture controls under their V4L2 names, then the extra controls.
    std::vector<V4l2Control> extras;
    std::vector<V4l2Control> controls() override
    {
        static const char *names[] = {"Hue", "Brightness", "Contrast"};
        std::vector<V4l2Control> list;
        for (const auto &[control, range] : ranges)
            list.push_back({uint32_t(control), QString::fromLatin1(names[int(control)]), range,
                            values.count(control) ? values[control] : range.defaultValue});
        list.insert(list.end(), extras.begin(), extras.end());
        return list;
    }
    bool setControlValue(uint32_t id, int32_t value) override
    {
        if (failControls)
            return false;
        if (id < 3)
            return setControl(PictureControl(id), value);
        for (V4l2Control &c : extras)
            if (c.id == id)
                return c.value = value, true;
        return false;
    }
    QString lastError() const override { return QStringLiteral("Device or resource busy"); }
};

} // namespace Mq::Media::Fixture
