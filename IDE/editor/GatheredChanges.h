#pragma once

#include <QMetaObject>

class QsciScintilla;

namespace mb {

// The control tells of each single change with a notice that costs it a count
// of the characters from the start of the text up to the change, whether or
// not anything listens: a key typed at the end of a large page costs the whole
// page, and a command that changes every line (indenting a block, typing into
// a column, undoing either) the square of it. While one of these lives, the
// control sends only its cheap notice before each change; at the end the page
// hears once that the text (and the number of lines) changed. While an
// assistive technology listens, every notice is sent, as it follows each
// change.
class GatheredChanges {
public:
    explicit GatheredChanges(QsciScintilla& editor);
    ~GatheredChanges();
    GatheredChanges(const GatheredChanges&) = delete;
    GatheredChanges& operator=(const GatheredChanges&) = delete;

private:
    QsciScintilla& editor_;
    long mask_ = -1; // the notices the control sent before; -1 while all go on
    int lines_;
    int changes_ = 0;
    QMetaObject::Connection counting_;
};

} // namespace mb
