#pragma once

#include "engine/parser/CompileContext.h"
#include "engine/parser/CompiledGrammar.h"
#include "engine/parser/ILTree.h"
#include "engine/runtime/StackGuard.h"
#include "engine/tokenizer/TfsParser.h"
#include "engine/xml/TfsXMLDocument.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace mb {

class ILSources;
class TfsScript;

// The front end of the compiler: selects a grammar, configures the tokenizer
// from it and walks the grammar's rules over the source, producing the
// intermediate form (an XML document) in which every syntax looks the same.
//
// The walk keeps its output as a list of complete elements of an ILTree:
// wrapping a node makes the elements emitted since the node began the
// children of a new element, so the form is built once, without text in
// between; what a failed alternative emitted is taken back from the tree.
class TfsILParser {
public:
    explicit TfsILParser(CompileContext& script);
    ~TfsILParser();
    TfsILParser(const TfsILParser&) = delete;
    TfsILParser& operator=(const TfsILParser&) = delete;

    // Loads the grammar registered under the name and applies its settings.
    void SelectLanguage(const QString& name);
    // Walks the source; on success fills ILScript(). Sets the context's
    // ErrorPos and ErrorMsg (both empty after a success).
    bool MakeILScript(const QString& text);

    // Builds the script's items and statements from the form (Compile calls
    // it after a successful MakeILScript), consuming it. Errors are reported
    // through the script's ErrorMsg, ErrorPos and ErrorUnit.
    void ParseILScript(TfsScript& program);

    // The form of the last successful walk as the XML document it stands for.
    TfsXMLDocument& ILScript();
    // The form as the compiler holds it (nullptr before a successful walk).
    const ILTree* Tree() const { return tree_.get(); }
    // The grammar's type aliases, or nullptr before a language is selected.
    const TfsXMLItem* GrammarTypes() const { return grammar_ ? &grammar_->types() : nullptr; }
    const TfsXMLDocument* Grammar() const { return grammar_ ? &grammar_->document() : nullptr; }
    TfsParser& Parser() { return parser_; }
    const QString& LangName() const { return langName_; }
    bool NeedDeclareVars() const { return needDeclareVars_; }
    const QStringList& UsesList() const { return usesList_; }
    const QString& UnitName() const { return unitName_; }
    CompileContext& Script() { return script_; }

private:
    struct WalkState {
        std::vector<std::uint32_t> out; // nodes of tree_
        QString errorMsg;
        QString errorPos;
        int errorAt = 0; // where errorPos points, as a position of the text
        bool term = false;
        // An error inside a used unit stands whatever loops withdraw later.
        bool unitFailed = false;
        QString unitErrorMsg;
        QString unitErrorPos;
    };

    // One grammar element against the source. Each kind of element is
    // walked by a function of its own, so that the frames that nest as the
    // source nests hold only what their kind needs.
    [[gnu::always_inline]] bool walk(int index) {
        // Nesting in the source nests the walk: deep enough nesting ends the
        // compilation with "Stack overflow" instead of exhausting the stack.
        checkStackDepth();
        const GrammarElement& e = grammar_->element(index);
        switch (e.kind) {
        case GrammarElement::Kind::Switch:
        case GrammarElement::Kind::OptionalSwitch:
            return walkSwitch(e);
        case GrammarElement::Kind::Loop:
        case GrammarElement::Kind::OptionalLoop:
            return walkLoop(e);
        case GrammarElement::Kind::Optional:
            return walkOptional(e);
        default:
            return walkElement(e);
        }
    }
    // Rule calls (with the rule they call), rule definitions, sequences and
    // terminals.
    [[gnu::noinline]] bool walkElement(const GrammarElement& e);
    // A terminal's token read and matched; on a match its node and what it
    // adds are emitted. Out of line: a token copied out of the source is no
    // business of the frames that nest.
    [[gnu::noinline]] bool walkTerminal(const GrammarElement& e, int pos0, size_t& count0,
                                        const ILTree::Mark& mark);
    [[gnu::noinline]] bool walkSwitch(const GrammarElement& e);
    [[gnu::noinline]] bool walkLoop(const GrammarElement& e);
    [[gnu::noinline]] bool walkOptional(const GrammarElement& e);
    // The recorded error as an optional construct (optional, optionalloop,
    // optionalswitch) or a switch found it on entry.
    struct ErrorMark {
        bool recorded = false;
        bool term = false;
    };
    ErrorMark errorMark() const { return {!state_.errorMsg.isEmpty(), state_.term}; }
    // An optional construct that matched nothing, or the alternatives of a
    // switch tried before the one that matched: an error recorded where they
    // would have begun only said that they are not there. Left standing, it
    // would win over the real error of a later statement.
    void withdrawErrorAtStart(int pos0, const ErrorMark& before);
    // The tokens at a position, read once for all the alternatives of a
    // switch.
    struct Peek {
        int position = 0;
        bool charRead = false, rawCharRead = false, wordRead = false;
        QStringView skippedChar, rawChar, word;
    };
    // True when the element cannot start at the peeked position (see
    // GrammarElement::firstTerminals): walking it would fail and leave nothing.
    bool cannotStart(const GrammarElement& e, Peek& peek);
    // Drops what was emitted since count0, and takes it back from the tree.
    void dropOutput(size_t count0, const ILTree::Mark& mark);
    void applyNode(const GrammarElement& e, bool success, int pos0, size_t& count0,
                                     const ILTree::Mark& mark);
    void recordError(const GrammarElement& e, int pos0);
    void includeUsedUnit(QStringView rawName, size_t& count0);
    // The tree's name of a grammar element's node or of what it adds.
    std::uint32_t nodeName(const GrammarElement& e);
    std::uint32_t addName(const GrammarElement& e);
    std::uint32_t emitToken(std::uint32_t name, QStringView text, int position);
    void emitAdd(const GrammarElement& e, QStringView text, int position);
    void emitGetCall(QStringView inner);
    bool tokenMatches(QStringView token, const GrammarElement& e) const;
    int skippedFrom(int position);
    // Where the first token at or after the position starts (spaces, comments
    // and line ends skipped); 0 when only those follow.
    int firstTokenFrom(int position);
    QString positionAfterSpaces(int position);
    static QString unitText(CompileContext& script, const QString& name);

    CompileContext& script_;
    TfsParser parser_;
    std::shared_ptr<const CompiledGrammar> grammar_;
    std::unique_ptr<ILTree> tree_;
    std::unique_ptr<TfsXMLDocument> ilScript_;
    // Names of the grammar's elements in tree_, by element index.
    std::vector<std::uint32_t> nodeNames_;
    std::vector<std::uint32_t> addNames_;
    QString langName_;
    bool needDeclareVars_ = true;
    QStringList usesList_;
    QString unitName_;
    // The texts walked, by unit name (the main text under the empty name),
    // for the source text of expressions.
    std::shared_ptr<ILSources> sources_;
    WalkState state_;
};

} // namespace mb
