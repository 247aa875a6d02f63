// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's command ids: one constant per command, its string the QAction's object name
// (so the hot-key file and the menu-state routines keep finding commands by name). Code names a
// command by its constant, so a mistyped id does not compile; the registry checks at start that
// every id the menu list places is defined exactly once. A command added later declares its id
// in its area's header, beside its definition.
#pragma once

#include <QString>

namespace Mq::App {

struct CommandId
{
    const char *name;
    QString Name() const { return QString::fromLatin1(name); }
};

namespace Cmd {

inline constexpr CommandId MenuGroupFile{"MenuGroupFile"};
inline constexpr CommandId FileNew{"FileNew"};
inline constexpr CommandId FileOpen{"FileOpen"};
inline constexpr CommandId FileReopen{"FileReopen"};
inline constexpr CommandId FileSave{"FileSave"};
inline constexpr CommandId FileSaveAs{"FileSaveAs"};
inline constexpr CommandId FileProperties{"FileProperties"};
inline constexpr CommandId FileAppendfile{"FileAppendfile"};
inline constexpr CommandId FileReadalternatefile{"FileReadalternatefile"};
inline constexpr CommandId FileAutoSaveRecovery{"FileAutoSaveRecovery"};
inline constexpr CommandId FileImport{"FileImport"};
inline constexpr CommandId FileExport{"FileExport"};
inline constexpr CommandId FilePrint{"FilePrint"};
inline constexpr CommandId FilePrintPreview{"FilePrintPreview"};
inline constexpr CommandId FileSendTo{"FileSendTo"};
inline constexpr CommandId TBItem2{"TBItem2"};
inline constexpr CommandId FileSendToNew{"FileSendToNew"};
inline constexpr CommandId TBMRUListItem1{"TBMRUListItem1"};
inline constexpr CommandId FileEditFlipBidiMode{"FileEditFlipBidiMode"};
inline constexpr CommandId FileExit{"FileExit"};
inline constexpr CommandId MenuGroupEdit{"MenuGroupEdit"};
inline constexpr CommandId EditUndo{"EditUndo"};
inline constexpr CommandId EditRedo{"EditRedo"};
inline constexpr CommandId EditCut{"EditCut"};
inline constexpr CommandId EditCopy{"EditCopy"};
inline constexpr CommandId EditPaste{"EditPaste"};
inline constexpr CommandId EditDeleteRange{"EditDeleteRange"};
inline constexpr CommandId EditInsert{"EditInsert"};
inline constexpr CommandId EditDelete{"EditDelete"};
inline constexpr CommandId EditDeletetext{"EditDeletetext"};
inline constexpr CommandId EditDeleteline{"EditDeleteline"};
inline constexpr CommandId EditClearLine{"EditClearLine"};
inline constexpr CommandId EditInsertCharacter{"EditInsertCharacter"};
inline constexpr CommandId EditSelectNotesBox{"EditSelectNotesBox"};
inline constexpr CommandId EditSelectall{"EditSelectall"};
inline constexpr CommandId EditSelectInCueBox{"EditSelectInCueBox"};
inline constexpr CommandId EditSelectOutCueBox{"EditSelectOutCueBox"};
inline constexpr CommandId MenuGroupSearch{"MenuGroupSearch"};
inline constexpr CommandId SearchFind{"SearchFind"};
inline constexpr CommandId SearchReplace{"SearchReplace"};
inline constexpr CommandId SearchSearchagain{"SearchSearchagain"};
inline constexpr CommandId SearchGotoTextnumber{"SearchGotoTextnumber"};
inline constexpr CommandId SearchGotoNextNote{"SearchGotoNextNote"};
inline constexpr CommandId SearchGotoPreviousNote{"SearchGotoPreviousNote"};
inline constexpr CommandId SearchFindinfiles{"SearchFindinfiles"};
inline constexpr CommandId SearchIncrementalsearch{"SearchIncrementalsearch"};
inline constexpr CommandId MenuGroupFormat{"MenuGroupFormat"};
inline constexpr CommandId FormatToggleItalic{"FormatToggleItalic"};
inline constexpr CommandId FormatToggleJustification{"FormatToggleJustification"};
inline constexpr CommandId FormatToggleLineJustification{"FormatToggleLineJustification"};
inline constexpr CommandId FormatLineJustificationLeft{"FormatLineJustificationLeft"};
inline constexpr CommandId FormatLineJustificationCenter{"FormatLineJustificationCenter"};
inline constexpr CommandId FormatLineJustificationRight{"FormatLineJustificationRight"};
inline constexpr CommandId FormatToggleEmdash{"FormatToggleEmdash"};
inline constexpr CommandId FormatColorSubmenu{"FormatColorSubmenu"};
inline constexpr CommandId FormatColorWhite{"FormatColorWhite"};
inline constexpr CommandId FormatColorBlue{"FormatColorBlue"};
inline constexpr CommandId FormatColorCyan{"FormatColorCyan"};
inline constexpr CommandId FormatColorGreen{"FormatColorGreen"};
inline constexpr CommandId FormatColorMagenta{"FormatColorMagenta"};
inline constexpr CommandId FormatColorRed{"FormatColorRed"};
inline constexpr CommandId FormatColorYellow{"FormatColorYellow"};
inline constexpr CommandId FormatColorBlack{"FormatColorBlack"};
inline constexpr CommandId FormatColorApplyToSubtitle{"FormatColorApplyToSubtitle"};
inline constexpr CommandId FormatColorRemoveColorTag{"FormatColorRemoveColorTag"};
inline constexpr CommandId FormatMoveLineUp{"FormatMoveLineUp"};
inline constexpr CommandId FormatMoveLineDown{"FormatMoveLineDown"};
inline constexpr CommandId FormatMoveLastWordDown{"FormatMoveLastWordDown"};
inline constexpr CommandId FormatMoveFirstWordUp{"FormatMoveFirstWordUp"};
inline constexpr CommandId FormatToggleTextType{"FormatToggleTextType"};
inline constexpr CommandId FormatSplit{"FormatSplit"};
inline constexpr CommandId FormatMerge{"FormatMerge"};
inline constexpr CommandId FormatDeletepreviousword{"FormatDeletepreviousword"};
inline constexpr CommandId FormatDeletenextword1{"FormatDeletenextword1"};
inline constexpr CommandId FormatSpellcheck{"FormatSpellcheck"};
inline constexpr CommandId FormatGlobalcheck{"FormatGlobalcheck"};
inline constexpr CommandId FormatRangeEdit{"FormatRangeEdit"};
inline constexpr CommandId FormatRangeRecut{"FormatRangeRecut"};
inline constexpr CommandId FormatRangeTimeCodeInterval{"FormatRangeTimeCodeInterval"};
inline constexpr CommandId FormatRangeSortByIncue{"FormatRangeSortByIncue"};
inline constexpr CommandId FormatRangeItalic{"FormatRangeItalic"};
inline constexpr CommandId FormatCorrectItalic{"FormatCorrectItalic"};
inline constexpr CommandId FormatRangeUpperLowerCase{"FormatRangeUpperLowerCase"};
inline constexpr CommandId FormatRangeJustification{"FormatRangeJustification"};
inline constexpr CommandId FormatRangeDelete{"FormatRangeDelete"};
inline constexpr CommandId FormatRangeSetTextColor{"FormatRangeSetTextColor"};
inline constexpr CommandId FormatRangeChangeTextType{"FormatRangeChangeTextType"};
inline constexpr CommandId FormatRangeDeleteLine{"FormatRangeDeleteLine"};
inline constexpr CommandId FormatModeLeft{"FormatModeLeft"};
inline constexpr CommandId FormatModeCentered{"FormatModeCentered"};
inline constexpr CommandId FormatModeRight{"FormatModeRight"};
inline constexpr CommandId FormatDeleteCurrentCues{"FormatDeleteCurrentCues"};
inline constexpr CommandId FormatCaptureincue1{"FormatCaptureincue1"};
inline constexpr CommandId FormatCaptureoutcue1{"FormatCaptureoutcue1"};
inline constexpr CommandId FormatCaptureOutIncue{"FormatCaptureOutIncue"};
inline constexpr CommandId FormatOverrideCueCapturing{"FormatOverrideCueCapturing"};
inline constexpr CommandId FormatOverrideCaptureInCue{"FormatOverrideCaptureInCue"};
inline constexpr CommandId FormatOverrideCaptureOutCue{"FormatOverrideCaptureOutCue"};
inline constexpr CommandId FormatOverrideCaptureOutInCue{"FormatOverrideCaptureOutInCue"};
inline constexpr CommandId FormatFitOutToInCue{"FormatFitOutToInCue"};
inline constexpr CommandId FormatFitNextInToOutCue{"FormatFitNextInToOutCue"};
inline constexpr CommandId MenuGroupEditModes{"MenuGroupEditModes"};
inline constexpr CommandId EditModesEditmode{"EditModesEditmode"};
inline constexpr CommandId EditModesDisplayMode{"EditModesDisplayMode"};
inline constexpr CommandId EditModesWordEdit{"EditModesWordEdit"};
inline constexpr CommandId ModesRecordmode{"ModesRecordmode"};
inline constexpr CommandId EditModesFullScreen{"EditModesFullScreen"};
inline constexpr CommandId MenuGroupSetup{"MenuGroupSetup"};
inline constexpr CommandId SetupPreferences{"SetupPreferences"};
inline constexpr CommandId SetupKeyboardconfiguration{"SetupKeyboardconfiguration"};
inline constexpr CommandId SetupLayoutConfiguration{"SetupLayoutConfiguration"};
inline constexpr CommandId SetupLayoutQuickChange{"SetupLayoutQuickChange"};
inline constexpr CommandId SetupUpperWindow{"SetupUpperWindow"};
inline constexpr CommandId SetupLowerWindow{"SetupLowerWindow"};
inline constexpr CommandId SetupOverViewWindow{"SetupOverViewWindow"};
inline constexpr CommandId SetupNotesWindow{"SetupNotesWindow"};
inline constexpr CommandId SetupResetWindows{"SetupResetWindows"};
inline constexpr CommandId SetupShowviews1{"SetupShowviews1"};
inline constexpr CommandId SetupShowviewsFilebar1{"SetupShowviewsFilebar1"};
inline constexpr CommandId SetupShowviewsMaintoolbar1{"SetupShowviewsMaintoolbar1"};
inline constexpr CommandId SetupShowviewsVideocachebar1{"SetupShowviewsVideocachebar1"};
inline constexpr CommandId SetupShowviewsFormatColorBar{"SetupShowviewsFormatColorBar"};
inline constexpr CommandId SetupShowFormattingTags{"SetupShowFormattingTags"};
inline constexpr CommandId Textindent{"Textindent"};
inline constexpr CommandId SetupVideo{"SetupVideo"};
inline constexpr CommandId SetupOnOff{"SetupOnOff"};
inline constexpr CommandId SetupVideoSource{"SetupVideoSource"};
inline constexpr CommandId SetupVideoFormat{"SetupVideoFormat"};
inline constexpr CommandId SetupVideoDisplay{"SetupVideoDisplay"};
inline constexpr CommandId SetupVideoConfiguration{"SetupVideoConfiguration"};
inline constexpr CommandId MenuGroupTools{"MenuGroupTools"};
inline constexpr CommandId ToolsBatchprocessing{"ToolsBatchprocessing"};
inline constexpr CommandId ToolsAutoTranslate{"ToolsAutoTranslate"};
inline constexpr CommandId ToolsFileCompare{"ToolsFileCompare"};
inline constexpr CommandId MenuGroupVideo{"MenuGroupVideo"};
inline constexpr CommandId VideoVideoPlay{"VideoVideoPlay"};
inline constexpr CommandId VideoStop{"VideoStop"};
inline constexpr CommandId VideoRecord{"VideoRecord"};
inline constexpr CommandId VideoLiveVideoInput{"VideoLiveVideoInput"};
inline constexpr CommandId VideoFastRewind{"VideoFastRewind"};
inline constexpr CommandId VideoFastForward{"VideoFastForward"};
inline constexpr CommandId VideoFramestepforward1{"VideoFramestepforward1"};
inline constexpr CommandId VideoFramestepback1{"VideoFramestepback1"};
inline constexpr CommandId VideoGotoNextSceneChange{"VideoGotoNextSceneChange"};
inline constexpr CommandId VideoGotopreviousscenechange{"VideoGotopreviousscenechange"};
inline constexpr CommandId VideoGotoNextUnchainedOutCue{"VideoGotoNextUnchainedOutCue"};
inline constexpr CommandId VideoJumpForward{"VideoJumpForward"};
inline constexpr CommandId VideoJumpBackward{"VideoJumpBackward"};
inline constexpr CommandId VideoChangeSpeedForward{"VideoChangeSpeedForward"};
inline constexpr CommandId VideoChangeSpeedBackward{"VideoChangeSpeedBackward"};
inline constexpr CommandId VideoGotoLastStop{"VideoGotoLastStop"};
inline constexpr CommandId VideoJumpToInCue{"VideoJumpToInCue"};
inline constexpr CommandId VideoJumpToOutCue{"VideoJumpToOutCue"};
inline constexpr CommandId VideoScanVideoContent{"VideoScanVideoContent"};
inline constexpr CommandId VideoCorrectCuesToScenechanges{"VideoCorrectCuesToScenechanges"};
inline constexpr CommandId VideoAdjustvideotimecode1{"VideoAdjustvideotimecode1"};
inline constexpr CommandId VideoVideofilemanager{"VideoVideofilemanager"};
inline constexpr CommandId VideoCheckForDroppedFrames{"VideoCheckForDroppedFrames"};
inline constexpr CommandId VideoCorrectEverything{"VideoCorrectEverything"};
inline constexpr CommandId VideoScanVideoAndAudioStreams{"VideoScanVideoAndAudioStreams"};
inline constexpr CommandId VideoPlayButton{"VideoPlayButton"};
inline constexpr CommandId VideoStopButton{"VideoStopButton"};
inline constexpr CommandId VideoFastRewindButton{"VideoFastRewindButton"};
inline constexpr CommandId VideoFastForwardButton{"VideoFastForwardButton"};
inline constexpr CommandId VideoRecordButton{"VideoRecordButton"};
inline constexpr CommandId VideoLiveButton{"VideoLiveButton"};
inline constexpr CommandId VideoVideoManagerButton{"VideoVideoManagerButton"};
inline constexpr CommandId MenuGroupHelp{"MenuGroupHelp"};
inline constexpr CommandId Index1{"Index1"};
inline constexpr CommandId HelpIndexsearch{"HelpIndexsearch"};
inline constexpr CommandId HelpViewChangelog{"HelpViewChangelog"};
inline constexpr CommandId HelpOpenLogfile{"HelpOpenLogfile"};
inline constexpr CommandId HelpUpdateProgram{"HelpUpdateProgram"};
inline constexpr CommandId HelpInspectItem{"HelpInspectItem"};
inline constexpr CommandId HelpChangeSize{"HelpChangeSize"};
inline constexpr CommandId HelpAbout{"HelpAbout"};
inline constexpr CommandId Test{"Test"};
inline constexpr CommandId ToolbarOpenButton{"ToolbarOpenButton"};
inline constexpr CommandId ToolbarSaveButton{"ToolbarSaveButton"};
inline constexpr CommandId EditUndoButton{"EditUndoButton"};
inline constexpr CommandId EditRedoButton{"EditRedoButton"};
inline constexpr CommandId EditCutButton{"EditCutButton"};
inline constexpr CommandId EditCopyButton{"EditCopyButton"};
inline constexpr CommandId EditPasteButton{"EditPasteButton"};
inline constexpr CommandId EditDeleteRangeButton{"EditDeleteRangeButton"};
inline constexpr CommandId FormatToggleItalicButton{"FormatToggleItalicButton"};
inline constexpr CommandId FormatToggleJustificationButton{"FormatToggleJustificationButton"};
inline constexpr CommandId ColorSelectionFontButton{"ColorSelectionFontButton"};
inline constexpr CommandId FormatColorApplyToSubtitleButton{"FormatColorApplyToSubtitleButton"};
inline constexpr CommandId FormatColorRemoveColorTagButton{"FormatColorRemoveColorTagButton"};
inline constexpr CommandId FormatSpellcheckButton{"FormatSpellcheckButton"};
inline constexpr CommandId FormatGlobalcheckButton{"FormatGlobalcheckButton"};
inline constexpr CommandId DisplayModeButton{"DisplayModeButton"};
inline constexpr CommandId WordModeButton{"WordModeButton"};
inline constexpr CommandId HelpChangeSize1200x1000{"HelpChangeSize1200x1000"};
inline constexpr CommandId HelpChangeSize1024x768{"HelpChangeSize1024x768"};
inline constexpr CommandId HelpChangeSize800x600{"HelpChangeSize800x600"};
inline constexpr CommandId HelpChangeSize640x480{"HelpChangeSize640x480"};

} // namespace Cmd

} // namespace Mq::App
