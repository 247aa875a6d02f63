// SPDX-License-Identifier: GPL-3.0-or-later
// What the video settings and the driver items need of a capture device: the three picture
// controls (ranges, values), the broadcast standard, and the device's whole list of controls for
// the generic properties dialog. The capture layer implements it on its V4L2 device; tests use a
// fake. Thread: main thread.
#pragma once

#include <QList>
#include <QString>

namespace Mq::App::Video {

enum class PictureControl { Hue, Brightness, Contrast };

struct ControlRange
{
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
};

// One control of the device as the properties dialog shows it.
struct DeviceProperty
{
    QString name;
    ControlRange range;
    int value = 0;
};

class ICaptureControls
{
public:
    virtual ~ICaptureControls() = default;
    // False when the device has no such control.
    virtual bool QueryRange(PictureControl control, ControlRange &range) = 0;
    // False when the device refused the value.
    virtual bool SetValue(PictureControl control, int value) = 0;
    // False when the device does not take the standard (one of BroadcastStandards).
    virtual bool ApplyStandard(const QString &standard) = 0;
    // Every control the device offers, with its current value; empty when it offers none.
    virtual QList<DeviceProperty> Properties() = 0;
    virtual bool SetProperty(const QString &name, int value) = 0;
};

} // namespace Mq::App::Video
