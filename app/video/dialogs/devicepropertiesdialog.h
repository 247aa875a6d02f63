// SPDX-License-Identifier: GPL-3.0-or-later
// The capture device's settings as one generic dialog: a slider per control the device offers,
// each change sent to the device at once; a refused value is shown under the controls. GUI
// thread only.
#pragma once

#include <QDialog>

class QLabel;

namespace Mq::Media {
class IV4l2Io;
}

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App::Video {

class DevicePropertiesDialog final : public QDialog
{
public:
    DevicePropertiesDialog(Media::IV4l2Io &controls, const QString &title,
                           QWidget *parent = nullptr);

private:
    QLabel *m_status = nullptr;
};

// Shows the dialog over controls; without a device, or a device without controls, says so.
void ShowDeviceProperties(Media::IV4l2Io *controls, const QString &title,
                          Platform::Prompts::Prompts &prompts, QWidget *parent);

} // namespace Mq::App::Video
