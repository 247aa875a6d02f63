// SPDX-License-Identifier: GPL-3.0-or-later
// An analog capture card in memory: inputs, sound inputs, tuner, standards and picture controls
// as the test sets them, failures on demand, and what was chosen on it.
#pragma once

#include <media/engine/iv4l2io.h>

#include <cerrno>
#include <map>

namespace Mq::Media::Fixture {

// Answers every IV4l2Io call from the public fields the test fills in; each setter either records
// its argument or, when its fail flag is set, returns an EBUSY error and records nothing.
class FakeCard final : public IV4l2Io
{
public:
    std::vector<V4l2Input> videoInputs;
    std::vector<V4l2AudioInput> soundInputs;
    bool tuner = false;
    uint64_t standards = 0;
    // Decides which picture controls exist: queryControl, setControl and controls() only see
    // controls with a range here.
    std::map<PictureControl, ControlRange> ranges;
    // Set values; control() gives nullopt for a control with a range but no value yet.
    std::map<PictureControl, int32_t> values;
    // failControls fails both setControl and setControlValue.
    bool failInput = false, failAudio = false, failStandard = false, failControls = false;

    // What was chosen: -1 / 0 while nothing was.
    int chosenInput = -1;
    int chosenAudio = -1;
    uint64_t chosenStandard = 0;

    std::vector<V4l2Input> inputs() override { return videoInputs; }
    Core::Result<void> setInput(int index) override
    {
        if (failInput)
            return busy();
        chosenInput = index;
        return Core::Success();
    }
    std::vector<V4l2AudioInput> audioInputs() override { return soundInputs; }
    Core::Result<void> setAudioInput(int index) override
    {
        if (failAudio)
            return busy();
        chosenAudio = index;
        return Core::Success();
    }
    bool hasTuner() override { return tuner; }
    uint64_t supportedStandards() override { return standards; }
    Core::Result<void> setStandard(uint64_t standard) override
    {
        if (failStandard)
            return busy();
        chosenStandard = standard;
        return Core::Success();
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
    Core::Result<void> setControl(PictureControl control, int32_t value) override
    {
        // A control without a range is refused with the same busy error, and no value is stored
        // for it.
        if (failControls || !ranges.count(control))
            return busy();
        values[control] = value;
        return Core::Success();
    }
    // The picture controls under their V4L2 names, then the extra controls.
    std::vector<V4l2Control> extras;
    std::vector<V4l2Control> controls() override
    {
        // Indexed by the control's integer value, so a control must convert to 0, 1 or 2; entries
        // come in the map's key order.
        static const char *names[] = {"Hue", "Brightness", "Contrast"};
        std::vector<V4l2Control> list;
        for (const auto &[control, range] : ranges)
            list.push_back({uint32_t(control), QString::fromLatin1(names[int(control)]), range,
                            values.count(control) ? values[control] : range.defaultValue});
        list.insert(list.end(), extras.begin(), extras.end());
        return list;
    }
    Core::Result<void> setControlValue(uint32_t id, int32_t value) override
    {
        if (failControls)
            return busy();
        // Ids below 3 go through setControl, so such a control still fails without a range.
        if (id < 3)
            return setControl(PictureControl(id), value);
        for (V4l2Control &c : extras)
            if (c.id == id) {
                c.value = value;
                return Core::Success();
            }
        // An id matching no extra control fails like a device error.
        return busy();
    }

private:
    static Core::Error busy() { return {QStringLiteral("Device or resource busy"), 0, 0, EBUSY}; }
};

} // namespace Mq::Media::Fixture
