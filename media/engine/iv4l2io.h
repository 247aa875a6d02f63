// SPDX-License-Identifier: GPL-3.0-or-later
// What the capture code and the video settings dialog need of an analog capture card: its video
// and audio inputs, the tuner, the broadcast standards and the picture controls. V4l2Io is the
// real card (ioctl on /dev/videoN); tests use a fake card. No FFmpeg or V4L2 types cross it.
//
// A setting the card refuses fails with the system's reason ("Device or resource busy").
//
// Threads: one user at a time (the main thread); an implementation need not lock.
#pragma once

#include <core/result.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace Mq::Media {

struct V4l2Input
{
    int index = 0;
    QString name;          // the driver's name ("Composite1", "Television", "S-Video")
    bool isTuner = false;  // V4L2_INPUT_TYPE_TUNER
    uint32_t audioset = 0; // bit n: audio input n belongs to this input
};

struct V4l2AudioInput
{
    int index = 0;
    QString name;
};

// The picture controls the settings offer ("Color" is the hue control).
enum class PictureControl { Hue, Brightness, Contrast };

struct ControlRange
{
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    uint32_t flags = 0;
};

// One control of the card as a generic properties list shows it.
struct V4l2Control
{
    uint32_t id = 0;
    QString name; // the driver's name ("Brightness", "Chroma AGC")
    ControlRange range;
    int32_t value = 0;
};

class IV4l2Io
{
public:
    virtual ~IV4l2Io() = default;

    virtual std::vector<V4l2Input> inputs() = 0;
    virtual Core::Result<void> setInput(int index) = 0;
    virtual std::vector<V4l2AudioInput> audioInputs() = 0;
    virtual Core::Result<void> setAudioInput(int index) = 0;
    // A television tuner is present (presence only).
    virtual bool hasTuner() = 0;
    // The standards the card offers as a v4l2_std_id mask; 0 when it has none.
    virtual uint64_t supportedStandards() = 0;
    virtual Core::Result<void> setStandard(uint64_t standard) = 0;
    // Nullopt when the card lacks the control.
    virtual std::optional<ControlRange> queryControl(PictureControl control) = 0;
    virtual std::optional<int32_t> control(PictureControl control) = 0;
    virtual Core::Result<void> setControl(PictureControl control, int32_t value) = 0;
    // Every control the card offers (numbers, switches, menus) with its value.
    virtual std::vector<V4l2Control> controls() = 0;
    virtual Core::Result<void> setControlValue(uint32_t id, int32_t value) = 0;
};

} // namespace Mq::Media
