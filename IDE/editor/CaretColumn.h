#pragma once

#include <QObject>
#include <QPoint>

class QsciScintilla;

namespace mb {

// Where the caret stands, as the status bar shows it: the column in
// characters from the start of the line and the line, both from 1. Counting
// the column walks the line, milliseconds on a line of a million characters,
// and the status bar asks whenever the event loop runs dry (each caret blink):
// the count is kept until the caret moves or the text changes.
class CaretColumn final : public QObject {
    Q_OBJECT
public:
    explicit CaretColumn(QsciScintilla& editor);

    QPoint caretPoint();

private:
    QsciScintilla& editor_;
    long position_ = -1; // the caret's position the kept count is for; -1: none kept
    QPoint point_;
};

} // namespace mb
