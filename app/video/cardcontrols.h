// SPDX-License-Identifier: GPL-3.0-or-later
// The settings' picture controls, broadcast standard and generic properties on an analog capture
// card (IV4l2Io). Owns the card; main thread.
#pragma once

#include "capturecontrols.h"

#include <memory>

namespace Mq::Media {
class IV4l2Io;
}

namespace Mq::App::Video {

class CardControls final : public ICaptureControls
{
public:
    explicit CardControls(std::unique_ptr<Media::IV4l2Io> card);
    ~CardControls() override;

    bool QueryRange(PictureControl control, ControlRange &range) override;
    bool SetValue(PictureControl control, int value) override;
    bool ApplyStandard(const QString &standard) override;
    QList<DeviceProperty> Properties() override;
    bool SetProperty(const QString &name, int value) override;

private:
    std::unique_ptr<Media::IV4l2Io> m_card;
};

// The controls of the named capture device's V4L2 card; null for a device without one (the test
// picture) or a card that cannot be opened.
std::unique_ptr<ICaptureControls> OpenCardControls(const QString &device);

} // namespace Mq::App::Video
