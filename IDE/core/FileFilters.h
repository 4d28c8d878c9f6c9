#pragma once

#include "IDE/core/Highlighters.h"

#include <QString>

namespace mb {

// "All files|*.*|", the filter of the save dialog without a highlighter.
QString allFilesFilter();

// The open dialog's filter: all known scripts, the listed highlighters' filters, all files.
QString openDialogFilter(const HighlighterList& highlighters);

// Turns a filter of caption and pattern pairs joined by "|" ("Scripts (*.a;*.b)|*.a;*.b|")
// into the form file dialogs take ("Scripts (*.a *.b)", entries joined by ";;").
// The patterns in the caption's own parentheses are replaced by the pair's
// patterns, and "*.*" becomes "*" (on Linux a file need not have a dot).
QString toDialogFilter(const QString& filter);

} // namespace mb
