#pragma once

namespace mb {

// What a transfer does with a target that exists (the scripts' enumeration).
enum TFileExistsAction { feaOverwriteIfDiffSize, feaOverwrite, feaSkip, feaAppendToEnd, feaResume };

// What a client's running transfer does; read by its file-operation and progress handlers.
enum TDoing { doNothing, doUpload, doDownload };

// How the transfer engine treats one existing target.
enum class TransferMode {
    Overwrite,           // replace it
    Skip,                // leave it
    AppendToEnd,         // add the whole source after its end
    Resume,              // go on from its size when it is shorter than the source; equal: leave it
    OverwriteIfDiffSize, // replace it unless its size equals the source's
};

// feaOverwriteIfDiffSize..feaResume map one to one; any other value skips.
constexpr TransferMode transferModeFor(int fileExistsAction) {
    switch (fileExistsAction) {
    case feaOverwriteIfDiffSize:
        return TransferMode::OverwriteIfDiffSize;
    case feaOverwrite:
        return TransferMode::Overwrite;
    case feaAppendToEnd:
        return TransferMode::AppendToEnd;
    case feaResume:
        return TransferMode::Resume;
    default:
        return TransferMode::Skip;
    }
}

} // namespace mb
