// SPDX-License-Identifier: GPL-3.0-or-later
#include "analogrouting.h"

#include "iv4l2io.h"

namespace Mq::Media {

namespace {

// A sound input counts as the tuner's when its name mentions Television or Tuner in any case, or
// when a tuner video input has its bit set in audioset: audioset 0b100 matches sound index 2.
// Indices of 32 or more are never matched by the bit test.
bool isTunerSound(const V4l2AudioInput &audio, const std::vector<V4l2Input> &inputs)
{
    if (audio.name.contains(QLatin1String("Television"), Qt::CaseInsensitive) ||
        audio.name.contains(QLatin1String("Tuner"), Qt::CaseInsensitive))
        return true;
    for (const V4l2Input &input : inputs)
        if (input.isTuner && audio.index < 32 && (input.audioset >> audio.index) & 1u)
            return true;
    return false;
}

} // namespace

bool RouteAnalogInputs(IV4l2Io &card, const CaptureReporter &report)
{
    report.log(QStringLiteral("TVidCache1.Init(var result : boolean); - started"));
    const std::vector<V4l2Input> inputs = card.inputs();
    if (inputs.size() < 2) {
        // One input or none: nothing to choose between.
        report.log(QStringLiteral("Could not find video crossbar!"));
        return true;
    }
    // A missing tuner is only logged: the composite and sound routing below still run.
    if (!card.hasTuner())
        report.log(QStringLiteral("Could not find tv tuner!"));

    int composite = -1;
    // Each match overwrites the last one, so the last composite input in list order wins. With
    // none, the video input is left as the card has it.
    for (const V4l2Input &input : inputs)
        if (input.name.contains(QLatin1String("Composite"), Qt::CaseInsensitive))
            composite = input.index;
    if (composite >= 0) {
        report.log(
            QStringLiteral("Found PhysConn_Video_Composite input at index: %1").arg(composite));
        // A failed switch tells the subtitler the card's error and which route failed. It answers
        // false before any sound is routed.
        if (auto routed = card.setInput(composite); !routed) {
            report.message(routed.error() + QLatin1Char('\n') +
                           QStringLiteral("Could not route Composite video!"));
            return false;
        }
    }

    const std::vector<V4l2AudioInput> sounds = card.audioInputs();
    int tunerSound = -1;
    // As with video, the last matching sound input in list order is the one routed.
    for (const V4l2AudioInput &audio : sounds)
        if (isTunerSound(audio, inputs))
            tunerSound = audio.index;
    // No tuner sound is not a failure: it is logged and the function still answers true.
    if (tunerSound < 0) {
        report.log(QStringLiteral("Could not find tv audio!"));
    } else {
        report.log(QStringLiteral("Found PhysConn_Audio_Tuner input at index: %1").arg(tunerSound));
        if (auto routed = card.setAudioInput(tunerSound); !routed) {
            report.message(routed.error() + QLatin1Char('\n') +
                           QStringLiteral("Could not route Audio!"));
            return false;
        }
    }
    report.log(QStringLiteral("TVidCache1.Init(var result : boolean); - finished"));
    return true;
}

} // namespace Mq::Media
