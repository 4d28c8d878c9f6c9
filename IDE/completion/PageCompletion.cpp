/*
 * Runs the member pop-up and the parameter hint over a QScintilla editor. Typing '.' or '(' starts
 * a timer whose timeout opens the pop-up through scpDemoExecute or the hint through
 * scpParamsExecute. Ctrl+Space and Ctrl+Shift+Space open them at once. Both read the caret's line
 * up to the caret and ask the completion lists what applies there. While either is shown, follow
 * filters the pop-up by the text typed since filterStart_ and walks the call again for the hint.
 * The event filter takes the steering keys while the pop-up is up, and complete replaces the typed
 * part with the selected insert.
 */
#include "IDE/completion/PageCompletion.h"

#include "IDE/completion/CompletionPopup.h"
#include "IDE/completion/ParameterHintPopup.h"
#include "IDE/core/CompletionContext.h"
#include "IDE/core/IdentifierTokenizer.h"
#include "IDE/editor/ControlBytes.h"
#include "IDE/prompts/Prompter.h"
#include "shared/platform/DataPaths.h"

#include <QKeyEvent>
#include <Qsci/qsciscintilla.h>

namespace mb {

namespace {

using Sci = QsciScintillaBase;

// Pause after '.' or '(' before the pop-up or hint opens.
constexpr int kPopupDelayMs = 750;
// Characters that end a member's name: they complete it and are typed too.
constexpr QStringView kCompletingCharacters = u"()[]. ";

bool isSpace(const QKeyEvent* key) {
    return key->key() == Qt::Key_Space;
}

} // namespace

PageCompletion::PageCompletion(QsciScintilla* editor, const QString& metaDataFolder, QObject* parent)
    : QObject(parent), editor_(editor), lists_(loadMetaDataLists(metaDataFolder)),
      scpDemo_(new CompletionPopup(editor)), scpParams_(new ParameterHintPopup(editor)) {
    // The control's own completion and call tips stay off: ours replace them.
    editor_->setAutoCompletionSource(QsciScintilla::AcsNone);
    editor_->setAutoCompletionThreshold(-1);
    editor_->setCallTipsStyle(QsciScintilla::CallTipsNone);

    memberTimer_.setSingleShot(true);
    memberTimer_.setInterval(kPopupDelayMs);
    hintTimer_.setSingleShot(true);
    hintTimer_.setInterval(kPopupDelayMs);
    // A pop-up whose time comes after the editor lost the focus (a dialog
    // opened meanwhile) stays away.
    connect(&memberTimer_, &QTimer::timeout, this, [this] {
        if (editor_->hasFocus())
            scpDemoExecute();
    });
    connect(&hintTimer_, &QTimer::timeout, this, [this] {
        if (editor_->hasFocus())
            scpParamsExecute();
    });

    connect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, &PageCompletion::charAdded);
    // Typing follows at once; caret moves once drawn; other edits (deleting,
    // pasting) once the control has placed its caret.
    connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { follow(); });
    connect(editor_, &QsciScintilla::textChanged, this, [this] {
        // Queued only while something is shown, and at most once: followQueued_ folds several
        // changes before the queued call into one follow.
        if (followQueued_ || (!scpDemo_->isVisible() && !isHintShown()))
            return;
        followQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before follow runs, so a change made during it can queue another.
                followQueued_ = false;
                follow();
            },
            Qt::QueuedConnection);
    });
    connect(editor_, &QsciScintillaBase::SCN_FOCUSOUT, this, [this] {
        memberTimer_.stop();
        hintTimer_.stop();
        closePopup();
        closeHint();
    });
    connect(scpDemo_, &CompletionPopup::chosen, this, &PageCompletion::complete);
    // The filter sees the editor's keys before the editor does.
    editor_->installEventFilter(this);
    // Only lists for which firstReportOfMissingList returns true are reported, joined into one
    // error.
    reportMissingLists();
}

PageCompletion::~PageCompletion() = default;

void PageCompletion::reportMissingLists() const {
    QStringList report;
    // An empty folder means no list folder was found at all; otherwise each unreadable file is
    // named.
    if (lists_.folder.isEmpty()) {
        if (firstReportOfMissingList(QStringLiteral("MetaData")))
            report
                << QStringLiteral(
                       "The completion lists (MetaData) are found neither in \"%1\" nor beside the program.")
                       .arg(dataDir());
    } else {
        for (const QString& path : lists_.missing)
            if (firstReportOfMissingList(path))
                report << QStringLiteral("Cannot read the completion list \"%1\".").arg(path);
    }
    if (!report.isEmpty())
        prompter().showError(report.join(u'\n'));
}

QString PageCompletion::textRange(long start, long end) const {
    if (end <= start)
        return {};
    // SCI_GETTEXTRANGE writes end - start bytes plus a terminating zero, hence the extra byte,
    // chopped afterwards; for example start 10 and end 13 give a 4-byte buffer.
    QByteArray bytes(static_cast<qsizetype>(end - start) + 1, '\0');
    editor_->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.chop(1);
    return QString::fromUtf8(bytes);
}

QByteArray PageCompletion::textBytes() const {
    return controlBytes(*editor_, 0, editor_->SendScintilla(Sci::SCI_GETLENGTH));
}

PageCompletion::CaretLine PageCompletion::caretLine() const {
    CaretLine line;
    line.caret = editor_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    // Positions here are byte offsets into the control's text; line.left is that range decoded as
    // UTF-8.
    const long number =
        editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(line.caret));
    line.lineStart = editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(number));
    line.left = textRange(line.lineStart, line.caret);
    return line;
}

long PageCompletion::bytePosition(const CaretLine& line, qsizetype index) const {
    // Turns a character index in line.left into a byte position. For left "é.x", index 2 covers
    // "é.", 3 bytes in UTF-8, giving lineStart + 3.
    return line.lineStart + static_cast<long>(QStringView(line.left).left(index).toUtf8().size());
}

bool PageCompletion::scpDemoExecute() {
    // Stopping the timer keeps a pending timeout from opening the pop-up a second time after
    // Ctrl+Space.
    memberTimer_.stop();
    const CaretLine line = caretLine();
    const std::optional<MemberQuery> query = memberQueryAt(line.left, assocList_, lists_);
    std::optional<MemberList> members;
    if (query)
        members = loadMemberList(lists_.folder, query->typeName, query->secondLevel);
    // With no query, or no member list for its type, any open pop-up is closed.
    if (!members) {
        closePopup();
        return false;
    }
    scpDemo_->setTitle(query->title);
    scpDemo_->setItems(members->items, members->inserts);
    if (scpDemo_->setFilter(query->filter) == 0) {
        closePopup();
        return false;
    }
    // The start of the typed part; follow filters by the text from here to the caret, and complete
    // replaces that text.
    filterStart_ = bytePosition(line, query->filterStart);
    const int x = static_cast<int>(editor_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, filterStart_));
    const int y = static_cast<int>(editor_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, filterStart_));
    const long lineNumber =
        editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(filterStart_));
    const int height =
        static_cast<int>(editor_->SendScintilla(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(lineNumber)));
    // Placed just under the line at filterStart_, passing the line height and the editor's area on
    // for placement.
    scpDemo_->showAt(editor_->viewport()->mapToGlobal(QPoint(x, y + height)), height, editorArea());
    return true;
}

QRect PageCompletion::editorArea() const {
    // The editor's rectangle in global coordinates, which the pop-ups try to stay within.
    return QRect(editor_->mapToGlobal(QPoint(0, 0)), editor_->size());
}

bool PageCompletion::isHintShown() const {
    return scpParams_->isVisible();
}

void PageCompletion::closeHint() {
    scpParams_->hide();
    // Resetting both to -1 forces the next walk to place the hint anew.
    hintFunction_ = -1;
    hintAnchor_ = -1;
    hintText_.clear();
}

bool PageCompletion::scpParamsExecute() {
    hintTimer_.stop();
    // walking_ makes follow skip its own walk until this one ends.
    walking_ = true;
    const CaretLine line = caretLine();
    const std::optional<CallQuery> call = callQueryAt(line.left, lists_);
    const QString parameters = call ? lists_.parameters(call->function) : QString();
    // No call at the caret, or no parameters known for its function, closes the hint.
    if (parameters.isEmpty()) {
        closeHint();
        walking_ = false;
        return false;
    }
    const ParameterHint hint = parameterHint(parameters, call->parameter);
    const long anchor = bytePosition(line, call->nameStart);
    // The hint is placed anew only when it is hidden, belongs to another function, or is anchored
    // at another name; otherwise only the highlighted parameter moves.
    if (!isHintShown() || call->function != hintFunction_ || anchor != hintAnchor_) {
        const int x = static_cast<int>(editor_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, anchor));
        const int y = static_cast<int>(editor_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, anchor));
        const long lineNumber =
            editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(anchor));
        const int height = static_cast<int>(
            editor_->SendScintilla(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(lineNumber)));
        scpParams_->showHint(hint.text, static_cast<int>(hint.highlightStart),
                             static_cast<int>(hint.highlightEnd),
                             editor_->viewport()->mapToGlobal(QPoint(x, y + height)), height, editorArea());
        hintFunction_ = call->function;
        hintAnchor_ = anchor;
        hintText_ = hint.text;
    } else {
        scpParams_->setHighlight(static_cast<int>(hint.highlightStart), static_cast<int>(hint.highlightEnd));
    }
    hintHighlight_ = {static_cast<int>(hint.highlightStart), static_cast<int>(hint.highlightEnd)};
    walking_ = false;
    return true;
}

void PageCompletion::charAdded(int ch) {
    // Each '.' or '(' restarts its timer, so the pop-up waits for a pause in typing; every
    // character still goes through follow.
    if (ch == '.')
        memberTimer_.start();
    else if (ch == '(')
        hintTimer_.start();
    follow();
}

// While the pop-up is up the typed part filters it; while the hint is up the
// call is walked again.
void PageCompletion::follow() {
    if (scpDemo_->isVisible()) {
        const CaretLine line = caretLine();
        // The pop-up stays only while the caret is at or after the typed part's start and that
        // start lies on the caret's line; moving left past it, or to another line, closes it.
        bool keep = line.caret >= filterStart_ && filterStart_ >= line.lineStart;
        if (keep) {
            const QString typed = textRange(filterStart_, line.caret);
            // Any character that is not an identifier character in the typed part closes the
            // pop-up, as does a filter that leaves no item.
            for (QChar c : typed)
                keep = keep && isIdentifierChar(c);
            keep = keep && scpDemo_->setFilter(typed) > 0;
        }
        if (!keep)
            closePopup();
    }
    if (!walking_ && isHintShown())
        scpParamsExecute();
}

void PageCompletion::complete() {
    const QString insert = scpDemo_->currentInsert();
    const long caret = editor_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    closePopup();
    // With nothing to insert, no start, or the caret before the start, the text is left as it is;
    // the pop-up is closed in every case.
    if (insert.isEmpty() || filterStart_ < 0 || caret < filterStart_)
        return;
    // Example: filterStart_ 20 and caret 23 with "Cou" typed select those three bytes, and the
    // insert, say "Count", replaces them.
    editor_->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(filterStart_), caret);
    editor_->SendScintilla(Sci::SCI_REPLACESEL, 0UL, insert.toUtf8().constData());
}

void PageCompletion::closePopup() {
    scpDemo_->hide();
}

bool PageCompletion::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_ ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only Ctrl, Shift, Alt and Meta are compared, so keypad and other modifiers do not change the
    // match.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrlSpace = isSpace(key) && mods == Qt::ControlModifier;
    const bool ctrlShiftSpace = isSpace(key) && mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool popup = scpDemo_->isVisible();
    const bool hintEscape = !popup && key->key() == Qt::Key_Escape && isHintShown();
    const bool steering =
        hintEscape ||
        (popup && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                   key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown ||
                   key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab));
    // ShortcutOverride comes before KeyPress; accepting it makes the key arrive here as a KeyPress
    // instead of firing a window shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        // These keys are ours while we use them, not a window shortcut's.
        if (ctrlSpace || ctrlShiftSpace || steering)
            event->accept();
        return false;
    }
    if (ctrlSpace) {
        scpDemoExecute();
        return true;
    }
    if (ctrlShiftSpace) {
        scpParamsExecute();
        return true;
    }
    if (!popup) {
        // Escape takes the hint away, as it always has.
        if (key->key() == Qt::Key_Escape && isHintShown()) {
            closeHint();
            return true;
        }
        // With no pop-up up, and no hint for Escape to close, keys go on to the editor.
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        closePopup();
        return true;
    case Qt::Key_Up:
        scpDemo_->moveSelection(-1);
        return true;
    case Qt::Key_Down:
        scpDemo_->moveSelection(1);
        return true;
    case Qt::Key_PageUp:
        scpDemo_->moveSelection(-scpDemo_->pageSteps());
        return true;
    case Qt::Key_PageDown:
        scpDemo_->moveSelection(scpDemo_->pageSteps());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        complete();
        return true;
    default:
        break;
    }
    // Only keys without Ctrl, Alt or Meta count as typing; Shift is allowed.
    const bool typing = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing && key->text().size() == 1 && kCompletingCharacters.contains(key->text().front()))
        complete(); // and the character is typed after the completion
    // Returning false lets the editor handle the key as usual.
    return false;
}

} // namespace mb
