/*
 * Narrows the control's change notices to the cheap before-change ones for one scope and counts
 * them. When the scope ends it restores the former mask and emits textChanged once if anything
 * changed, and linesChanged as well if the line count moved.
 */
#include "IDE/editor/GatheredChanges.h"

#include <QAccessible>
#include <Qsci/qsciscintilla.h>

namespace mb {

using Sci = QsciScintillaBase;

GatheredChanges::GatheredChanges(QsciScintilla& editor) : editor_(editor), lines_(editor.lines()) {
    if (QAccessible::isActive())
        return;
    // Within another gathering, that one tells of the changes.
    mask_ = editor_.SendScintilla(Sci::SCI_GETMODEVENTMASK);
    // This exact mask means an outer gathering is live; mask_ set to -1 makes this one restore
    // nothing and report nothing.
    if (mask_ == (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)) {
        mask_ = -1;
        return;
    }
    editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK,
                          static_cast<unsigned long>(Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE));
    counting_ = QObject::connect(&editor_, &Sci::SCN_MODIFIED, &editor_,
                                 [this](int, int, const char*, int, int, int, int, int, int, int) { ++changes_; });
}

GatheredChanges::~GatheredChanges() {
    if (mask_ < 0)
        return;
    QObject::disconnect(counting_);
    editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask_));
    if (changes_ == 0)
        return;
    emit editor_.textChanged();
    // lines_ was read in the constructor, before any change.
    if (editor_.lines() != lines_)
        emit editor_.linesChanged();
}

} // namespace mb
