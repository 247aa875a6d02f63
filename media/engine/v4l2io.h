// SPDX-License-Identifier: GPL-3.0-or-later
// The real analog card: ioctls on a /dev/videoN node, opened for the object's life (closing it
// releases the card). Main thread only.
#pragma once

#include "iv4l2io.h"

#include <QSize>

namespace Mq::Media {

class V4l2Io final : public IV4l2Io
{
public:
    explicit V4l2Io(const QString &devicePath);
    ~V4l2Io() override;
    V4l2Io(const V4l2Io &) = delete;
    V4l2Io &operator=(const V4l2Io &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The card's name (VIDIOC_QUERYCAP); empty when it cannot be read.
    QString cardName();
    // The frame sizes the card offers for capture (discrete sizes, or the stepwise bounds).
    std::vector<QSize> frameSizes();

    std::vector<V4l2Input> inputs() override;
    Core::Result<void> setInput(int index) override;
    std::vector<V4l2AudioInput> audioInputs() override;
    Core::Result<void> setAudioInput(int index) override;
    bool hasTuner() override;
    uint64_t supportedStandards() override;
    Core::Result<void> setStandard(uint64_t standard) override;
    std::optional<ControlRange> queryControl(PictureControl control) override;
    std::optional<int32_t> control(PictureControl control) override;
    Core::Result<void> setControl(PictureControl control, int32_t value) override;
    std::vector<V4l2Control> controls() override;
    Core::Result<void> setControlValue(uint32_t id, int32_t value) override;

private:
    // Fails with the system's reason; on a card that did not open, with the reason it did not.
    Core::Result<void> call(unsigned long request, void *arg);

    int m_fd = -1;
    Core::Error m_openError;
};

} // namespace Mq::Media
