// SPDX-License-Identifier: GPL-3.0-or-later
#include "v4l2io.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Mq::Media {

namespace {

// Maps each picture control to its V4L2 control id; a value outside the enum falls through to the
// hue id.
uint32_t controlId(PictureControl control)
{
    switch (control) {
    case PictureControl::Hue:
        return V4L2_CID_HUE;
    case PictureControl::Brightness:
        return V4L2_CID_BRIGHTNESS;
    case PictureControl::Contrast:
        return V4L2_CID_CONTRAST;
    }
    return V4L2_CID_HUE;
}

// Driver strings are fixed-size arrays that may fill up without a terminating NUL, so strnlen
// stops at the first NUL or at the array size and at most that many bytes are decoded as UTF-8.
QString text(const __u8 *bytes, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes),
                             int(strnlen(reinterpret_cast<const char *>(bytes), size)));
}

} // namespace

V4l2Io::V4l2Io(const QString &devicePath)
{
    // O_NONBLOCK keeps the open from waiting on the device, and O_CLOEXEC keeps the descriptor out
    // of child processes. On failure errno is kept, so every later call fails with this same
    // reason.
    m_fd = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        m_openError = {QString::fromLocal8Bit(std::strerror(errno)), 0, 0, errno};
}

V4l2Io::~V4l2Io()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Each ioctl is retried while a signal interrupts it (EINTR); any other failure returns the
// system's text with errno as the error's code.
Core::Result<void> V4l2Io::call(unsigned long request, void *arg)
{
    // On a device that never opened, every enumeration loop below stops at its first call and
    // returns an empty list.
    if (m_fd < 0)
        return m_openError;
    int r;
    do {
        r = ::ioctl(m_fd, request, arg);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return Core::Error{QString::fromLocal8Bit(std::strerror(errno)), 0, 0, errno};
    return Core::Success();
}

QString V4l2Io::cardName()
{
    v4l2_capability cap{};
    if (!call(VIDIOC_QUERYCAP, &cap))
        return {};
    return text(cap.card, sizeof cap.card);
}

std::vector<QSize> V4l2Io::frameSizes()
{
    std::vector<QSize> sizes;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Every enumeration here counts the index up from 0 until the driver refuses it, so any
    // failure, not just the end of the list, ends the enumeration.
    for (format.index = 0; call(VIDIOC_ENUM_FMT, &format); ++format.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; call(VIDIOC_ENUM_FRAMESIZES, &size); ++size.index) {
            // Discrete sizes are deduplicated across pixel formats, so 640x480 offered by two
            // formats is listed once. A stepwise or continuous range contributes only its minimum
            // and maximum, without deduplication, and the loop breaks because such a range is
            // described by index 0 alone.
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                const QSize s(int(size.discrete.width), int(size.discrete.height));
                if (std::find(sizes.begin(), sizes.end(), s) == sizes.end())
                    sizes.push_back(s);
            } else {
                sizes.emplace_back(int(size.stepwise.min_width), int(size.stepwise.min_height));
                sizes.emplace_back(int(size.stepwise.max_width), int(size.stepwise.max_height));
                break;
            }
        }
    }
    return sizes;
}

std::vector<V4l2Input> V4l2Io::inputs()
{
    std::vector<V4l2Input> list;
    v4l2_input input{};
    // Each input keeps its index, its name, whether it is a tuner input and its audioset bitmask
    // of audio inputs.
    for (input.index = 0; call(VIDIOC_ENUMINPUT, &input); ++input.index)
        list.push_back({int(input.index), text(input.name, sizeof input.name),
                        input.type == V4L2_INPUT_TYPE_TUNER, input.audioset});
    return list;
}

Core::Result<void> V4l2Io::setInput(int index)
{
    return call(VIDIOC_S_INPUT, &index);
}

std::vector<V4l2AudioInput> V4l2Io::audioInputs()
{
    std::vector<V4l2AudioInput> list;
    v4l2_audio audio{};
    for (audio.index = 0; call(VIDIOC_ENUMAUDIO, &audio); ++audio.index)
        list.push_back({int(audio.index), text(audio.name, sizeof audio.name)});
    return list;
}

Core::Result<void> V4l2Io::setAudioInput(int index)
{
    v4l2_audio audio{};
    audio.index = uint32_t(index);
    return call(VIDIOC_S_AUDIO, &audio);
}

bool V4l2Io::hasTuner()
{
    v4l2_tuner tuner{};
    // True when the driver answers for tuner 0, the index left by zero-initialisation.
    return call(VIDIOC_G_TUNER, &tuner).ok();
}

uint64_t V4l2Io::supportedStandards()
{
    uint64_t all = 0;
    v4l2_standard standard{};
    // Each standard's id bits are ORed into one mask, so two standards with bits 1 and 2 give 3.
    for (standard.index = 0; call(VIDIOC_ENUMSTD, &standard); ++standard.index)
        all |= standard.id;
    return all;
}

Core::Result<void> V4l2Io::setStandard(uint64_t standard)
{
    v4l2_std_id id = standard;
    return call(VIDIOC_S_STD, &id);
}

std::optional<ControlRange> V4l2Io::queryControl(PictureControl control)
{
    v4l2_queryctrl query{};
    query.id = controlId(control);
    // A control the driver reports as disabled is treated as absent.
    if (!call(VIDIOC_QUERYCTRL, &query) || (query.flags & V4L2_CTRL_FLAG_DISABLED))
        return std::nullopt;
    return ControlRange{query.minimum, query.maximum, query.step, query.default_value, query.flags};
}

std::optional<int32_t> V4l2Io::control(PictureControl control)
{
    v4l2_control value{};
    value.id = controlId(control);
    if (!call(VIDIOC_G_CTRL, &value))
        return std::nullopt;
    return value.value;
}

Core::Result<void> V4l2Io::setControl(PictureControl control, int32_t value)
{
    v4l2_control c{};
    c.id = controlId(control);
    c.value = value;
    return call(VIDIOC_S_CTRL, &c);
}

std::vector<V4l2Control> V4l2Io::controls()
{
    std::vector<V4l2Control> list;
    v4l2_queryctrl query{};
    // The next-control flag with id 0 asks the driver for the first control; each answer then
    // gives the control after the id passed in, and the loop ends when the driver reports no more.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (call(VIDIOC_QUERYCTRL, &query)) {
        // Only controls that are not disabled and are integer, boolean or menu controls are
        // listed.
        const bool shown =
            !(query.flags & V4L2_CTRL_FLAG_DISABLED) &&
            (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN ||
             query.type == V4L2_CTRL_TYPE_MENU);
        if (shown) {
            v4l2_control value{};
            value.id = query.id;
            // One that cannot be read shows 0.
            static_cast<void>(call(VIDIOC_G_CTRL, &value));
            list.push_back({query.id, text(query.name, sizeof query.name),
                            ControlRange{query.minimum, query.maximum, query.step,
                                         query.default_value, query.flags},
                            value.value});
        }
        // The driver writes back the found control's plain id, so the flag is set again to ask for
        // the one after it.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return list;
}

Core::Result<void> V4l2Io::setControlValue(uint32_t id, int32_t value)
{
    v4l2_control c{};
    c.id = id;
    c.value = value;
    return call(VIDIOC_S_CTRL, &c);
}

} // namespace Mq::Media
