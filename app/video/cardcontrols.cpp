// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardcontrols.h"

#include <media/engine/capturedevices.h>
#include <media/engine/capturetables.h>
#include <media/engine/iv4l2io.h>
#include <media/engine/v4l2io.h>

namespace Mq::App::Video {

namespace {

Media::PictureControl cardControl(PictureControl control)
{
    switch (control) {
    case PictureControl::Hue:
        return Media::PictureControl::Hue;
    case PictureControl::Brightness:
        return Media::PictureControl::Brightness;
    case PictureControl::Contrast:
        return Media::PictureControl::Contrast;
    }
    // Reached only for a value outside the three enumerators, such as an integer cast to
    // PictureControl; it then falls back to Hue so that the function always returns a control.
    return Media::PictureControl::Hue;
}

ControlRange rangeOf(const Media::ControlRange &r)
{
    // A field-for-field copy in the order minimum, maximum, step and default, so the two range
    // types must keep these four fields.
    return ControlRange{r.minimum, r.maximum, r.step, r.defaultValue};
}

} // namespace

CardControls::CardControls(std::unique_ptr<Media::IV4l2Io> card) : m_card(std::move(card)) {}

CardControls::~CardControls() = default;

bool CardControls::QueryRange(PictureControl control, ControlRange &range)
{
    // An empty optional means the card does not offer this control; range is then left exactly as
    // the caller passed it in.
    const std::optional<Media::ControlRange> r = m_card->queryControl(cardControl(control));
    if (!r)
        return false;
    range = rangeOf(*r);
    return true;
}

bool CardControls::SetValue(PictureControl control, int value)
{
    return m_card->setControl(cardControl(control), value);
}

bool CardControls::ApplyStandard(const QString &standard)
{
    // Zero from BroadcastStandardId counts as an unknown name. The && chain short-circuits: the
    // card is asked to switch only when the id is non-zero and shares a bit with the card's
    // supported set. For example, an unknown name gives 0 and returns false without touching the
    // card.
    const uint64_t id = Media::BroadcastStandardId(standard);
    return id != 0 && (m_card->supportedStandards() & id) && m_card->setStandard(id);
}

QList<DeviceProperty> CardControls::Properties()
{
    QList<DeviceProperty> list;
    // The card's control list is read afresh on each call, so each property carries the value the
    // card reports now.
    for (const Media::V4l2Control &c : m_card->controls())
        list.append(DeviceProperty{c.name, rangeOf(c.range), c.value});
    return list;
}

bool CardControls::SetProperty(const QString &name, int value)
{
    // The property is found by exact display name, and the first match wins. An unknown name
    // returns false without writing to the card.
    for (const Media::V4l2Control &c : m_card->controls())
        if (c.name == name)
            return m_card->setControlValue(c.id, value);
    return false;
}

std::unique_ptr<ICaptureControls> OpenCardControls(const QString &device)
{
    const std::vector<Media::CaptureSource> sources = Media::VideoCaptureSources();
    const Media::CaptureSource *source = Media::FindCaptureSource(sources, device);
    // A device that is not found, or one with no V4L2 path, yields null, so callers must cope with
    // having no card controls.
    if (!source || source->v4l2Path.isEmpty())
        return nullptr;
    auto card = std::make_unique<Media::V4l2Io>(source->v4l2Path);
    // A card that fails to open is freed here with its unique_ptr instead of being wrapped.
    if (!card->isOpen())
        return nullptr;
    return std::make_unique<CardControls>(std::move(card));
}

} // namespace Mq::App::Video
