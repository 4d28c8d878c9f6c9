/*
 * Walks a compiled grammar over a script's source with a TfsParser tokenizer, building the
 * intermediate form as ILTree elements collected in state_.out. MakeILScript resets the walk,
 * honours an optional first-line #language, and walks from the grammar's program rule. walk hands
 * each element to walkSwitch, walkLoop, walkOptional or walkElement; a failing path jumps the
 * tokenizer back and rolls output and tree back to a count and mark saved on entry. The first
 * element error recorded stands until withdrawn or cleared, and optional constructs withdraw
 * errors that only mark their absence. A used unit is walked by a nested parser sharing usesList_,
 * sources_ and the context, and its tree is grafted in.
 */
#include "engine/parser/TfsILParser.h"

#include "engine/language/EngineMessages.h"
#include "engine/parser/ILBuilder.h"
#include "engine/runtime/Interrupt.h"
#include "engine/runtime/StackGuard.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/XmlText.h"
#include "shared/platform/NativeFile.h"
#include "shared/text/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <stdexcept>

namespace mb {

namespace {

using Kind = GrammarElement::Kind;

// Names of the elements the walk builds itself rather than from the grammar: the Get call, a
// used-unit block and the program root.
const QString kDsgn = QStringLiteral("dsgn");
const QString kNode = QStringLiteral("node");
const QString kExpr = QStringLiteral("expr");
const QString kString = QStringLiteral("string");
const QString kUses = QStringLiteral("uses");
const QString kProgram = QStringLiteral("program");
// Marks a nodeNames_ or addNames_ slot whose tree id has not been looked up yet.
constexpr std::uint32_t kNoName = ~std::uint32_t(0);

// The text as lines, each ended by CR LF, as a script's lines are joined.
QString asLines(const QString& text) {
    QString lines;
    // Reserves room for roughly one added character per 16; appending past the reserve only grows
    // the string.
    lines.reserve(text.size() + text.size() / 16 + 2);
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // CR or LF ends a line and CR LF counts as one end, so "a\nb\r\nc" becomes
        // "a\r\nb\r\nc\r\n".
        if (c != 13 && c != 10)
            continue;
        lines.append(QStringView(text).mid(run, i - run));
        lines.append(QLatin1String("\r\n"));
        if (c == 13 && i + 1 < text.size() && text[i + 1].unicode() == 10)
            ++i;
        run = i + 1;
    }
    // A last line without its own end still gets CR LF; an empty text, or one ending in a line
    // end, adds nothing here.
    if (run < text.size()) {
        lines.append(QStringView(text).mid(run));
        lines.append(QLatin1String("\r\n"));
    }
    return lines;
}

// Trims every character with code 32 or below from both ends, so tabs, CR and LF go as well as
// spaces; an all-control text gives an empty string.
QString trimmedOfControls(QStringView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= 32)
        ++from;
    while (to > from && text[to - 1].unicode() <= 32)
        --to;
    return text.mid(from, to - from).toString();
}

} // namespace

// The sources store made here is replaced by the parent's in a nested unit parser, so every unit
// of one compile writes to the same store.
TfsILParser::TfsILParser(CompileContext& script) : script_(script), sources_(std::make_shared<ILSources>()) {}

TfsILParser::~TfsILParser() = default;

void TfsILParser::SelectLanguage(const QString& name) {
    // The tokenizer and needDeclareVars_ are reset first, so a setting the grammar leaves out
    // keeps the cleared value and declarevars defaults to true.
    parser_.Clear();
    needDeclareVars_ = true;
    langName_ = name;
    grammar_ = CompiledGrammar::forLanguage(name);
    for (const QString& keyword : grammar_->keywords())
        parser_.AddKeyword(keyword);
    for (const auto& [setting, value] : grammar_->settings()) {
        // Unknown setting names are ignored. Polarity differs: specstrchar and casesensitive need
        // exactly "1", while declarevars and skipeol hold for anything other than "0".
        if (setting == QLatin1String("identchars"))
            parser_.ConstructCharset(value);
        else if (setting == QLatin1String("commentline1"))
            parser_.SetCommentLine1(value);
        else if (setting == QLatin1String("commentline2"))
            parser_.SetCommentLine2(value);
        else if (setting == QLatin1String("commentblock1"))
            parser_.AssignCommentBlock(1, value);
        else if (setting == QLatin1String("commentblock2"))
            parser_.AssignCommentBlock(2, value);
        else if (setting == QLatin1String("stringquotes"))
            parser_.SetStringQuotes(value);
        else if (setting == QLatin1String("hexsequence"))
            parser_.SetHexSequence(value);
        else if (setting == QLatin1String("specstrchar"))
            parser_.SetSpecStrChar(value == QLatin1String("1"));
        else if (setting == QLatin1String("declarevars"))
            needDeclareVars_ = value != QLatin1String("0");
        else if (setting == QLatin1String("skipeol"))
            parser_.SetSkipEOL(value != QLatin1String("0"));
        else if (setting == QLatin1String("skipchar"))
            parser_.SetSkipChar(value);
        else if (setting == QLatin1String("casesensitive"))
            parser_.SetCaseSensitive(value == QLatin1String("1"));
    }
    // Applied after every grammar setting, whatever order the grammar lists them in.
    if (script_.ExtendedCharset)
        parser_.AddExtendedCharset();
}

bool TfsILParser::MakeILScript(const QString& text) {
    // Each walk starts with empty output and no error, and drops the XML built from the previous
    // tree.
    state_ = WalkState();
    ilScript_.reset();
    parser_.LoadSource(text);
    // The text is stored under this parser's unit name, which is empty for the main script.
    sources_->setText(unitName_, text);
    // Tokenizer positions count from 1; firstTokenFrom uses 0 for "nothing found".
    int start = 1;

    // "#language Name" on the very first character selects the grammar.
    if (text.startsWith(QLatin1Char('#'))) {
        // Position 2 is the character just after the '#'.
        parser_.JumpTo(2);
        if (parser_.ScanIdentifierView().compare(QLatin1String("language"), Qt::CaseInsensitive) == 0) {
            // Position() - 1 is the 0-based index where the tokenizer stopped after "language";
            // the name runs from there to the CR and is trimmed.
            const qsizetype from = parser_.Position() - 1;
            const qsizetype cr = text.indexOf(QLatin1Char('\r'), from);
            SelectLanguage(trimmedOfControls(QStringView(text).mid(from, cr < 0 ? -1 : cr - from)));
            // The walk resumes past the CR and the LF taken to follow it. With the CR at index 20,
            // the next character is index 22, which is position 23. Without a CR, it resumes just
            // past the end.
            start = cr < 0 ? int(text.size()) + 1 : int(cr) + 3;
        }
    }
    // Without a #language line, SelectLanguage must have been called beforehand.
    if (!grammar_)
        throw std::logic_error("no language selected");

    tree_ = std::make_unique<ILTree>(parser_.SourceText());
    // The name caches hold ids of this tree, so they are reset with it.
    nodeNames_.assign(size_t(grammar_->elementCount()), kNoName);
    addNames_.assign(size_t(grammar_->elementCount()), kNoName);
    parser_.JumpTo(start);
    bool walked = false;
    try {
        walked = walk(grammar_->programRule());
    } catch (const ScriptError& error) {
        // Only a stack-overflow script error becomes a compile error here; any other error
        // propagates.
        if (error.className() != errorClassName(ErrorKind::StackOverflow))
            throw;
        // The source nests deeper than the stack allows: a compile error at
        // the token where the walk ran short (the walk leaves the tokenizer
        // where its innermost element began). A used unit's error stands.
        if (!state_.unitFailed) {
            const int at = parser_.Position();
            const int token = firstTokenFrom(at);
            state_.errorMsg = error.message();
            state_.errorPos = parser_.positionText(token != 0 ? token : at);
        }
    }

    // A walk that returned true still fails if an unwithdrawn error was recorded or a used unit
    // failed.
    bool success = walked && state_.errorMsg.isEmpty() && !state_.unitFailed;
    QString message;
    QString position;
    // When the grammar refuses trailing text, any token left where the walk stopped fails the
    // compile at that token.
    if (success && grammar_->textAfterProgram() == TextAfterProgram::Refused) {
        // The statements stopped at something they could not read.
        if (const int rest = firstTokenFrom(parser_.Position())) {
            success = false;
            state_.errorMsg = QStringLiteral("Statement expected");
            state_.errorPos = parser_.positionText(rest);
        }
    }
    if (success) {
        // The grammar's type aliases become the last child of the program root, after the
        // statements.
        state_.out.push_back(tree_->addXml(grammar_->types()));
        tree_->addRaw(tree_->nameId(kProgram), QStringView(), state_.out.data(), state_.out.size());
    } else if (state_.unitFailed) {
        message = state_.unitErrorMsg;
        position = state_.unitErrorPos;
    } else if (!state_.errorMsg.isEmpty()) {
        message = state_.errorMsg;
        position = state_.errorPos;
    } else if (const int first = firstTokenFrom(start)) {
        // A walk that failed without a message: a text with anything in it
        // is reported rather than compiled into nothing.
        message = QStringLiteral("Statement expected");
        position = parser_.positionText(first);
    }
    if (!success)
        tree_.reset();
    // The output list is cleared either way; after a success only the tree holds the form.
    state_.out.clear();
    // Both are empty after a success, which clears an earlier error in the context; ErrorUnit is
    // left untouched.
    script_.ErrorPos = position;
    script_.ErrorMsg = message;
    return success;
}

// Built from the tree on first call and cached until the next MakeILScript; after a failed walk it
// is an empty document.
TfsXMLDocument& TfsILParser::ILScript() {
    if (!ilScript_) {
        ilScript_ = std::make_unique<TfsXMLDocument>();
        if (tree_)
            tree_->fillXml(tree_->root().index(), *ilScript_->Root());
    }
    return *ilScript_;
}

bool TfsILParser::tokenMatches(QStringView token, const GrammarElement& e) const {
    // An empty token (nothing read) never matches. An element without text matches any token;
    // otherwise the texts are compared with the tokenizer's case sensitivity.
    if (token.isEmpty())
        return false;
    if (!e.hasText)
        return true;
    return TfsParser::sameText(token, e.text, parser_.CaseSensitive());
}

int TfsILParser::firstTokenFrom(int position) {
    // Alternates SkipSpaces and GetEOL until no line end follows, and leaves the tokenizer at the
    // result rather than restoring it.
    parser_.JumpTo(position);
    do {
        parser_.SkipSpaces();
    } while (parser_.GetEOL());
    return parser_.Position() <= parser_.Size() ? parser_.Position() : 0;
}

int TfsILParser::skippedFrom(int position) {
    // Skips only what SkipSpaces skips, with no GetEOL loop as in firstTokenFrom, and restores the
    // tokenizer's position.
    const int saved = parser_.Position();
    parser_.JumpTo(position);
    parser_.SkipSpaces();
    const int skipped = parser_.Position();
    parser_.JumpTo(saved);
    return skipped;
}

bool TfsILParser::walkElement(const GrammarElement& e) {
    // Abort is polled once for every element walked.
    pollCompileAbort();
    const int pos0 = parser_.Position();
    // count0 and mark record the output and tree on entry; every rollback below returns to them.
    size_t count0 = state_.out.size();
    const ILTree::Mark mark = tree_->mark();
    bool matched = true;
    bool result = true;

    // A rule is walked in the frame of its call: both start at the same
    // position with the same output, so the definition needs no frame of
    // its own, and a level of nesting in the source costs less stack.
    const GrammarElement* rule = nullptr;
    if (e.kind == Kind::RuleCall) {
        // A call whose rule index is negative names no rule and raises InvalidLanguage.
        if (e.rule < 0)
            raiseEngineError(EngineMessage::InvalidLanguage);
        rule = &grammar_->element(e.rule);
    } else if (e.kind == Kind::RuleDefinition) {
        rule = &e;
    }
    if (rule != nullptr) {
        // A separate copy, because applyNode may advance it when it inserts used-unit blocks, and
        // that must not move the call's own count0.
        size_t ruleCount0 = count0;
        // What the rule adds is emitted before its children, so it comes first among the rule's
        // output.
        if (rule->hasAdd)
            emitAdd(*rule, rule->hasAddText ? QStringView(rule->addText) : QStringView(), parser_.Position());
        for (int i = 0; i < rule->childCount && result; ++i)
            result = walk(grammar_->child(*rule, i));
        if (!result)
            parser_.JumpTo(pos0);
        // If the rule has a node, it wraps what the children emitted, or drops that output on
        // failure.
        applyNode(*rule, result, pos0, ruleCount0, mark);
        // A definition walked directly ends here: its children were walked above and must not be
        // walked again below.
        if (rule == &e)
            return result;
        matched = result;
        if (matched) {
            // After a matched rule, the call's own node wraps the rule's output, and the call's
            // children, if any, are walked below.
            applyNode(e, true, pos0, count0, mark);
            if (e.hasAdd)
                emitAdd(e, e.hasAddText ? QStringView(e.addText) : QStringView(), parser_.Position());
        }
    } else if (e.kind == Kind::Sequence) {
        // A sequence's node is added before its children are walked, so it wraps only what was
        // emitted since count0; the children's output follows it.
        applyNode(e, true, pos0, count0, mark);
        if (e.hasAdd)
            emitAdd(e, e.hasAddText ? QStringView(e.addText) : QStringView(), parser_.Position());
    } else {
        matched = walkTerminal(e, pos0, count0, mark);
    }

    if (matched) {
        for (int i = 0; i < e.childCount && result; ++i)
            result = walk(grammar_->child(e, i));
    } else {
        recordError(e, pos0);
        result = false;
    }
    if (!result) {
        // The tokenizer always returns to where the element began, so the caller's next
        // alternative reads the same text.
        parser_.JumpTo(pos0);
        if (e.kind == Kind::Sequence)
            dropOutput(count0, mark);
    }
    return result;
}

bool TfsILParser::walkTerminal(const GrammarElement& e, int pos0, size_t& count0, const ILTree::Mark& mark) {
    QStringView token;
    QString ownedToken;
    bool matched = false;
    switch (e.kind) {
    case Kind::Char:
        // Only a Char calls SkipSpaces here, and not when the element is marked noSkip.
        if (!e.noSkip)
            parser_.SkipSpaces();
        token = parser_.GetCharView();
        matched = tokenMatches(token, e);
        break;
    case Kind::Keyword:
        token = parser_.ScanIdentifierView();
        matched = tokenMatches(token, e);
        break;
    case Kind::Ident:
        token = parser_.GetIdentView();
        matched = tokenMatches(token, e);
        break;
    case Kind::Number:
        // GetNumber and GetString return owned strings, so the view points into ownedToken, which
        // lives until the function returns.
        ownedToken = parser_.GetNumber();
        token = ownedToken;
        matched = tokenMatches(token, e);
        break;
    case Kind::String:
        ownedToken = parser_.GetString();
        token = ownedToken;
        matched = tokenMatches(token, e);
        break;
    case Kind::FRString:
        token = parser_.GetFRStringView();
        // The Get call is emitted whenever an FRString is read, before the token is matched.
        emitGetCall(token);
        matched = tokenMatches(token, e);
        break;
    case Kind::Eol:
        // An Eol reads no token, so what it adds is its addText or an empty text.
        matched = parser_.GetEOL();
        break;
    default:
        break;
    }
    if (matched) {
        applyNode(e, true, pos0, count0, mark);
        if (e.hasAdd)
            emitAdd(e, e.hasAddText ? QStringView(e.addText) : token, parser_.Position());
    }
    return matched;
}

bool TfsILParser::walkSwitch(const GrammarElement& e) {
    // Alternatives are tried in grammar order and the first that walks wins; an alternative whose
    // first terminals rule it out is skipped without walking.
    const int pos0 = parser_.Position();
    const ErrorMark before = errorMark();
    // One Peek serves every alternative, so each kind of token at pos0 is read at most once.
    Peek peek;
    peek.position = pos0;
    for (int i = 0; i < e.childCount; ++i) {
        const int alternative = grammar_->child(e, i);
        if (cannotStart(grammar_->element(alternative), peek))
            continue;
        if (walk(alternative)) {
            // An alternative tried before it was not there.
            withdrawErrorAtStart(pos0, before);
            return true;
        }
    }
    if (e.kind == Kind::OptionalSwitch) {
        // An optional switch with no matching alternative succeeds, and its absence error is
        // withdrawn.
        withdrawErrorAtStart(pos0, before);
        return true;
    }
    recordError(e, pos0);
    return false;
}

bool TfsILParser::walkOptional(const GrammarElement& e) {
    // Always succeeds: either every child walked, or the tokenizer, output and tree return to
    // where the construct began.
    const int pos0 = parser_.Position();
    const size_t count0 = state_.out.size();
    const ILTree::Mark mark = tree_->mark();
    const ErrorMark before = errorMark();
    for (int i = 0; i < e.childCount; ++i) {
        if (!walk(grammar_->child(e, i))) {
            // What the failed part emitted goes with it.
            parser_.JumpTo(pos0);
            dropOutput(count0, mark);
            withdrawErrorAtStart(pos0, before);
            break;
        }
    }
    return true;
}

bool TfsILParser::cannotStart(const GrammarElement& e, Peek& peek) {
    // A negative count means the first terminals are unknown, so the element must be walked.
    if (e.firstTerminalCount < 0)
        return false;
    // The element can start if any first terminal matches the token peeked for that terminal's
    // kind; on a match the tokenizer goes back to the peek position.
    for (int i = 0; i < e.firstTerminalCount; ++i) {
        const GrammarElement& t = grammar_->element(grammar_->firstTerminal(e, i));
        QStringView token;
        switch (t.kind) {
        case Kind::Char:
            // A noSkip Char and a skipping Char read different characters at the same position, so
            // each is cached separately.
            if (t.noSkip) {
                if (!peek.rawCharRead) {
                    parser_.JumpTo(peek.position);
                    peek.rawChar = parser_.GetCharView();
                    peek.rawCharRead = true;
                }
                token = peek.rawChar;
            } else {
                if (!peek.charRead) {
                    parser_.JumpTo(peek.position);
                    parser_.SkipSpaces();
                    peek.skippedChar = parser_.GetCharView();
                    peek.charRead = true;
                }
                token = peek.skippedChar;
            }
            break;
        default:
            if (!peek.wordRead) {
                parser_.JumpTo(peek.position);
                peek.word = parser_.ScanIdentifierView();
                peek.wordRead = true;
            }
            // Every kind other than Char is checked against the identifier scanned there, and an
            // Ident never matches a keyword.
            token = t.kind == Kind::Ident && parser_.IsKeyWord(peek.word) ? QStringView() : peek.word;
            break;
        }
        if (tokenMatches(token, t)) {
            parser_.JumpTo(peek.position);
            return false;
        }
    }
    // Where a walk that failed would have left the tokenizer.
    parser_.JumpTo(peek.position);
    return true;
}

bool TfsILParser::walkLoop(const GrammarElement& e) {
    // Repeats the children until a round fails, reads nothing, or is not followed by the separator
    // (when the element has text).
    const int pos0 = parser_.Position();
    const ErrorMark before = errorMark();
    int rounds = 0;
    int end = pos0;
    bool complete = true;
    for (;;) {
        ++rounds;
        const int roundStart = parser_.Position();
        complete = true;
        for (int i = 0; i < e.childCount && complete; ++i)
            complete = walk(grammar_->child(e, i));
        end = parser_.Position();
        // The separator matches when it has e.text's length and starts with the same character;
        // otherwise the tokenizer returns to end and the loop stops with the round complete.
        if (complete && e.hasText) {
            parser_.SkipSpaces();
            const QStringView separator = parser_.GetCharView();
            if (separator.size() != e.text.size() ||
                (!separator.isEmpty() && separator.front() != e.text.front())) {
                parser_.JumpTo(end);
                break;
            }
        }
        // A round that reads nothing ends the loop, so a body that can match empty text cannot
        // loop forever.
        if (!complete || parser_.Position() == roundStart)
            break;
    }
    bool success;
    // For "a, b, c" with ',' the loop reads a, b and c, then finds no comma: rounds is 3 and it
    // succeeds at end, just after c. With two or more rounds it succeeds whatever the last round
    // did; a single round succeeds only if complete.
    if (rounds >= 2) {
        // An error from the rounds is cleared only for a loopSkip loop or an error whose element
        // was marked term.
        if (e.loopSkip || state_.term)
            state_.errorMsg.clear();
        parser_.JumpTo(end);
        success = true;
    } else {
        success = complete;
    }
    // An optional loop that failed succeeds at pos0, and its absence error is withdrawn.
    if (!success && e.kind == Kind::OptionalLoop) {
        parser_.JumpTo(pos0);
        withdrawErrorAtStart(pos0, before);
        success = true;
    }
    return success;
}

void TfsILParser::dropOutput(size_t count0, const ILTree::Mark& mark) {
    // Every node added since the mark belongs to what is dropped.
    state_.out.resize(count0);
    tree_->rollback(mark);
}

std::uint32_t TfsILParser::nodeName(const GrammarElement& e) {
    // The element's tree id is looked up on first use and cached for the rest of the walk.
    std::uint32_t& name = nodeNames_[size_t(grammar_->indexOf(e))];
    if (name == kNoName)
        name = tree_->nameId(e.node);
    return name;
}

std::uint32_t TfsILParser::addName(const GrammarElement& e) {
    std::uint32_t& name = addNames_[size_t(grammar_->indexOf(e))];
    if (name == kNoName)
        name = tree_->nameId(e.add);
    return name;
}

void TfsILParser::applyNode(const GrammarElement& e, bool success, int pos0, size_t& count0,
                            const ILTree::Mark& mark) {
    // An element without a node leaves the output as it is, even on failure.
    if (e.node.isEmpty())
        return;
    auto& out = state_.out;
    // A uses node is never added as an element: each token emitted since count0 is taken as a unit
    // name and replaced by a used-unit block inserted at count0.
    if (e.usesNode) {
        // Each string token emitted since count0 names a unit; the last named
        // is included first and so ends up first.
        while (out.size() > count0) {
            const ILRef last = tree_->ref(out.back());
            out.pop_back();
            // The name as written, quotes taken off (still escaped, as the
            // attribute keeps it).
            QString raw;
            appendEscapedXmlText(raw, last.text());
            // A raw text shorter than two characters gives an empty name.
            includeUsedUnit(raw.size() >= 2 ? QStringView(raw).mid(1, raw.size() - 2) : QStringView(),
                            count0);
        }
        return;
    }
    if (!success) {
        dropOutput(count0, mark);
        return;
    }
    // The element's position is the first non-space where it began; an expression node also
    // records where it ended.
    int line = 0, column = 0, line1 = 0, column1 = 0;
    parser_.lineColumn(skippedFrom(pos0), line, column);
    if (e.exprNode)
        parser_.lineColumn(parser_.Position(), line1, column1);
    // Everything emitted since count0 becomes the new element's children and is replaced by it:
    // out [x, a, b] with count0 1 becomes [x, E(a, b)].
    const std::uint32_t element = tree_->addElement(nodeName(e), out.data() + count0, out.size() - count0,
                                                    line, column, line1, column1);
    out.resize(count0);
    out.push_back(element);
}

void TfsILParser::recordError(const GrammarElement& e, int pos0) {
    // Only an element carrying an error message records one, and only while no error is recorded;
    // errorAt is kept for withdrawErrorAtStart.
    if (!e.hasErr || !state_.errorMsg.isEmpty())
        return;
    state_.errorMsg = e.errMessage;
    state_.errorAt = skippedFrom(pos0);
    state_.errorPos = parser_.positionText(state_.errorAt);
    state_.term = e.term;
}

void TfsILParser::withdrawErrorAtStart(int pos0, const ErrorMark& before) {
    // Only an error recorded inside the construct, in this text (a used
    // unit's error stands), and at the construct's first token: one further
    // in tells what is wrong with a construct that had begun.
    if (before.recorded || state_.errorMsg.isEmpty() || state_.unitFailed)
        return;
    if (state_.errorAt != skippedFrom(pos0))
        return;
    state_.errorMsg.clear();
    state_.errorPos.clear();
    // term returns to its value on entry, since the withdrawn error had set it.
    state_.term = before.term;
}

std::uint32_t TfsILParser::emitToken(std::uint32_t name, QStringView text, int position) {
    int line = 0, column = 0;
    parser_.lineColumn(position, line, column);
    return tree_->addToken(name, text, line, column);
}

void TfsILParser::emitAdd(const GrammarElement& e, QStringView text, int position) {
    state_.out.push_back(emitToken(addName(e), text, position));
}

void TfsILParser::emitGetCall(QStringView inner) {
    // "<Name>" in an expression is the call Get('Name').
    const int position = parser_.Position();
    QString quoted;
    quoted.reserve(inner.size() + 2);
    quoted.append(QLatin1Char('\''));
    quoted.append(inner);
    quoted.append(QLatin1Char('\''));
    int line = 0, column = 0;
    parser_.lineColumn(position, line, column);
    // Builds dsgn(node "Get", expr(string "'Name'")) and pushes the dsgn as a single output entry.
    const std::uint32_t string = emitToken(tree_->nameId(kString), quoted, position);
    const std::uint32_t expr = tree_->addElement(tree_->nameId(kExpr), &string, 1, line, column);
    const std::uint32_t parts[] = {emitToken(tree_->nameId(kNode), u"Get", position), expr};
    state_.out.push_back(tree_->addElement(tree_->nameId(kDsgn), parts, 2, line, column));
}

QString TfsILParser::unitText(CompileContext& script, const QString& name) {
    QString text;
    // When the context has a unit event, it supplies the text and the include path is not
    // searched.
    if (script.OnGetUnit) {
        script.OnGetUnit(name, text);
        // Unit text is turned into CR LF lines, as the script's own text is.
        return asLines(text);
    }
    QString path = name;
    // Entries are tried in order and the first holding a native file wins. If none does, the path
    // built from the last entry is opened; with no entries, the bare name is.
    for (const QString& entry : script.IncludePath) {
        path = entry.isEmpty() || entry.endsWith(QLatin1Char('/')) ? entry + name
                                                                   : entry + QLatin1Char('/') + name;
        if (isNativeFile(path))
            break;
    }
    QFile file;
    QString why;
    // A file that cannot be opened raises a FileOpen error naming the path and the reason.
    if (openNativeFile(file, path, QIODevice::ReadOnly, &why) != 0)
        raiseError(ErrorKind::FileOpen, path, why);
    return asLines(decodeTextFile(file.readAll()).text);
}

void TfsILParser::includeUsedUnit(QStringView rawName, size_t& count0) {
    // The attribute keeps the name as written (escaped); files and the list
    // of included units use the name itself.
    const QString name = UnescapeXmlText(rawName);
    // A unit already included (names compared without case) adds nothing, not even an empty block.
    if (usesList_.contains(name, Qt::CaseInsensitive))
        return;
    // The name is listed before walking, so a unit that uses itself, directly or through others,
    // is not walked again.
    usesList_.append(name);
    const QString text = unitText(script_, name);

    QString attributes = QStringLiteral("unit=\"");
    attributes.append(rawName);
    attributes.append(QLatin1Char('"'));
    std::uint32_t unitRoot = 0;
    bool included = false;
    // An empty text gives a uses block with no child.
    if (!text.isEmpty()) {
        // The nested parser shares the context, sources and language and starts from this list; on
        // success its longer list, holding everything it included, replaces this one.
        TfsILParser nested(script_);
        nested.unitName_ = name;
        nested.SelectLanguage(langName_);
        nested.usesList_ = usesList_;
        nested.sources_ = sources_;
        if (nested.MakeILScript(text)) {
            usesList_ = nested.usesList_;
            unitRoot = tree_->graft(*nested.tree_, nested.tree_->root().index());
            included = true;
        } else if (!script_.ErrorMsg.isEmpty()) {
            state_.errorMsg = script_.ErrorMsg;
            state_.errorPos = script_.ErrorPos;
            state_.unitFailed = true;
            state_.unitErrorMsg = script_.ErrorMsg;
            state_.unitErrorPos = script_.ErrorPos;
            if (script_.ErrorUnit.isEmpty())
                script_.ErrorUnit = name;
        }
    }
    const std::uint32_t block = tree_->addRaw(tree_->nameId(kUses), attributes, &unitRoot, included ? 1 : 0);
    // The block goes at count0 and count0 moves past it, which keeps applyNode's loop popping only
    // the tokens after it.
    state_.out.insert(state_.out.begin() + std::ptrdiff_t(count0), block);
    ++count0;
}

void TfsILParser::ParseILScript(TfsScript& program) {
    // needDeclareVars_ reaches the builder through the shared sources; without a tree nothing is
    // built.
    sources_->NeedDeclareVars = needDeclareVars_;
    ILBuilder builder(&program, sources_, GrammarTypes());
    if (tree_)
        builder.ParseILScript(*tree_, tree_->root());
}

} // namespace mb
