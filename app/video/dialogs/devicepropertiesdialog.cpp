// SPDX-License-Identifier: GPL-3.0-or-later
#include "devicepropertiesdialog.h"

#include <media/engine/iv4l2io.h>
#include <platform/prompts/prompts.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Mq::App::Video {

// Each slider's value is set before its connections are made, so building the dialog sends nothing
// to the device.
DevicePropertiesDialog::DevicePropertiesDialog(Media::IV4l2Io &controls, const QString &title,
                                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DevicePropertiesDialog"));
    setWindowTitle(title);
    auto *form = new QFormLayout;
    // One row per control the device reports. ShowDeviceProperties never builds the dialog over an
    // empty list; it shows a message instead.
    for (const Media::V4l2Control &p : controls.controls()) {
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(p.name);
        slider->setRange(p.range.minimum, p.range.maximum);
        // A step of zero or less from the device becomes 1, so the keyboard still moves the
        // slider.
        slider->setSingleStep(std::max(1, p.range.step));
        slider->setValue(p.value);
        auto *spin = new QSpinBox;
        spin->setRange(p.range.minimum, p.range.maximum);
        spin->setValue(p.value);
        // Slider and spin box mirror each other. Qt emits valueChanged only on a real change, so
        // the pair settles and does not loop. A spin box edit reaches the device through the
        // slider's connection below.
        connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
        connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        const QString name = p.name;
        const uint32_t id = p.id;
        // The controls object is captured by reference, so it must outlive the dialog;
        // ShowDeviceProperties keeps it alive by running the dialog modally. Name and id are
        // copied because p is an element of a returned temporary list.
        connect(slider, &QSlider::valueChanged, this, [this, &controls, name, id](int value) {
            // A value the device accepts clears the line, so the status shows only the latest
            // refusal.
            m_status->setText(
                controls.setControlValue(id, value)
                    ? QString()
                    : QStringLiteral("The device refused %1 = %2.").arg(name).arg(value));
        });
        auto *line = new QHBoxLayout;
        line->addWidget(slider);
        line->addWidget(spin);
        form->addRow(p.name, line);
    }
    // The label is made after the loop. The lambdas above read m_status only when a slider moves,
    // and by then it exists.
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("PropertyStatus"));
    auto *buttons = new QDialogButtonBox;
    connect(buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole),
            &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
}

void ShowDeviceProperties(Media::IV4l2Io *controls, const QString &title,
                          Platform::Prompts::Prompts &prompts, QWidget *parent)
{
    using Platform::Prompts::Button;
    using Platform::Prompts::Kind;
    // A null device gets a message rather than an empty dialog.
    if (!controls) {
        prompts.message(Kind::Information,
                        QStringLiteral("There is no capture device, so there are no device "
                                       "settings to change."),
                        Button::Ok);
        return;
    }
    if (controls->controls().empty()) {
        prompts.message(Kind::Information,
                        QStringLiteral("The capture device has no settings to change."),
                        Button::Ok);
        return;
    }
    // The dialog lives on the stack and exec blocks until Close, so the reference the lambdas hold
    // stays valid for its whole life.
    DevicePropertiesDialog dialog(*controls, title, parent);
    dialog.exec();
}

} // namespace Mq::App::Video
