// SPDX-License-Identifier: GPL-3.0-or-later
// The help topic of each window: the number it carries in its "helpContext" property, which the
// help folder's "contexts.txt" maps to a page. F1 in the window or any of its children opens it.
// Thread: GUI thread (setTopic touches a widget).
#pragma once

#include <QObject>
#include <QVariant>

namespace Mq::Platform::Help {

enum Topic : int {
    TopicContents = 1,
    TopicEditor = 100,
    TopicOverview = 200,
    TopicPreview = 300,
    TopicVideo = 400,
    TopicTimeBar = 500,
    TopicNotes = 600,
    TopicPreferences = 700,
    TopicCueBoxes = 800,
    TopicDisplayMode = 900,
    TopicFileProperties = 1000,
    TopicFind = 1100,
    TopicReplace = 1110,
    TopicGoto = 1120,
    TopicRangeEdit = 1200,
    TopicUnicodeSelector = 1210,
    TopicGlobalCheck = 1300,
    TopicSpellCheck = 1400,
    TopicCompare = 1500,
    TopicAutoTranslate = 1600,
    TopicHotkeys = 1700,
    TopicLayout = 1800,
    TopicVideoClipManager = 1900,
    TopicAdjustTimecode = 1910,
    TopicVideoConfiguration = 1920,
    TopicRecording = 2000,
    TopicPlugins = 2100,
    TopicImport = 2200,
    TopicExport = 2210,
    TopicBatchConvert = 2220,
    TopicPrint = 2230,
    TopicBackupRecovery = 2300,
    TopicTimeCodeReader = 2400,
};

inline constexpr Topic AllTopics[] = {
    TopicContents,
    TopicEditor,
    TopicOverview,
    TopicPreview,
    TopicVideo,
    TopicTimeBar,
    TopicNotes,
    TopicPreferences,
    TopicCueBoxes,
    TopicDisplayMode,
    TopicFileProperties,
    TopicFind,
    TopicReplace,
    TopicGoto,
    TopicRangeEdit,
    TopicUnicodeSelector,
    TopicGlobalCheck,
    TopicSpellCheck,
    TopicCompare,
    TopicAutoTranslate,
    TopicHotkeys,
    TopicLayout,
    TopicVideoClipManager,
    TopicAdjustTimecode,
    TopicVideoConfiguration,
    TopicRecording,
    TopicPlugins,
    TopicImport,
    TopicExport,
    TopicBatchConvert,
    TopicPrint,
    TopicBackupRecovery,
    TopicTimeCodeReader,
};

inline void setTopic(QObject *window, Topic topic)
{
    window->setProperty("helpContext", static_cast<int>(topic));
}

} // namespace Mq::Platform::Help
