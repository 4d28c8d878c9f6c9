#pragma once

#include "IDE/core/KeywordScanner.h"
#include "IDE/core/MetaDataLists.h"

#include <QObject>
#include <QTimer>

class QsciScintilla;

namespace mb {

class CompletionPopup;
class ParameterHintPopup;

// Completion on one page: after "." the members of the object before it
// (scpDemo), after "(" the parameters of the call the caret stands in
// (scpParams); both are windows of our own, sized to their content. Each opens 750 ms after its
// character, or at once with Ctrl+Space and Ctrl+Shift+Space. The lists come
// from the page's MetaData folder, read when the page is created; the types
// of variables from the page's keyword scanner (AssocList).
class PageCompletion final : public QObject {
    Q_OBJECT
public:
    // Reads the lists of the MetaData folder (see metaDataFolder); a list that
    // cannot be read is reported once per run.
    PageCompletion(QsciScintilla* editor, const QString& metaDataFolder, QObject* parent);
    ~PageCompletion() override;

    const MetaDataLists& lists() const { return lists_; }
    const KeywordPairs& AssocList() const { return assocList_; }
    void setAssocList(const KeywordPairs& pairs) { assocList_ = pairs; }

    // Decides about the member pop-up at the caret and shows it; false (and
    // closed) when there is nothing to show.
    bool scpDemoExecute();
    // Decides about the parameter hint at the caret and shows it, or takes it
    // away when the caret is in no listed call.
    bool scpParamsExecute();

    // The control's whole text as UTF-8: two plain copies around its gap,
    // without moving it.
    QByteArray textBytes() const;

    CompletionPopup* scpDemo() const { return scpDemo_; }
    ParameterHintPopup* scpParams() const { return scpParams_; }
    bool isHintShown() const;
    // The hint's text and its highlighted part (character offsets into the text).
    QString hintText() const { return hintText_; }
    std::pair<int, int> hintHighlight() const { return hintHighlight_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CaretLine {
        QString left; // the line's text left of the caret
        long lineStart;
        long caret;
    };
    CaretLine caretLine() const;
    // The text between two of the control's positions.
    QString textRange(long start, long end) const;
    long bytePosition(const CaretLine& line, qsizetype index) const;
    // The control's area on the screen, which the pop-ups stay within where they fit.
    QRect editorArea() const;
    void charAdded(int ch);
    void follow();
    void complete();
    void closePopup();
    void closeHint();
    void reportMissingLists() const;

    QsciScintilla* editor_;
    MetaDataLists lists_;
    KeywordPairs assocList_;
    CompletionPopup* scpDemo_;
    ParameterHintPopup* scpParams_;
    long filterStart_ = -1; // where the typed part of a shown member pop-up starts
    QTimer memberTimer_;
    QTimer hintTimer_;
    int hintFunction_ = -1;
    long hintAnchor_ = -1; // where the shown hint's function name starts
    QString hintText_;
    std::pair<int, int> hintHighlight_{0, 0};
    bool walking_ = false;
    bool followQueued_ = false;
};

} // namespace mb
