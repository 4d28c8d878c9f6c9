#pragma once

#include "engine/language/LanguageRegistry.h"
#include "engine/xml/TfsXMLDocument.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace mb {

// One element of a grammar's rules, with its attributes read once (lower-cased
// where the walker compares them) so the walk never parses attribute text.
struct GrammarElement {
    enum class Kind : unsigned char {
        RuleDefinition,
        Char,
        Keyword,
        Ident,
        Number,
        String,
        FRString,
        Eol,
        Sequence,
        Switch,
        OptionalSwitch,
        Loop,
        OptionalLoop,
        Optional,
        RuleCall,
    };

    Kind kind = Kind::Sequence;
    bool hasText = false;
    bool hasAdd = false;
    bool hasAddText = false;
    bool hasErr = false;
    bool term = false;     // err may end a loop
    bool noSkip = false;   // char: read without skipping spaces first
    bool loopSkip = false; // loop: withdraw the recorded error after two rounds
    bool usesNode = false; // node "uses": include the units named
    bool exprNode = false; // node "expr": also record where it ends
    QString text;          // terminal text, or loop separator
    QString node;
    QString add;
    QString addText;
    QString errMessage;
    int rule = -1; // rule call: the definition's element, -1 when the grammar lacks it
    int firstChild = 0;
    int childCount = 0;
    // The tokens (terminal elements) one of which the element must start
    // with, where a walk that starts with none of them fails and leaves
    // nothing behind (no error recorded, nothing emitted that stays): an
    // alternative that cannot start at a token need not be walked.
    // firstTerminalCount is -1 when no such list is known.
    int firstTerminals = 0;
    int firstTerminalCount = -1;
};

// A grammar document made ready for the rule walker. Built once per grammar
// text and shared by every compilation that selects the language.
class CompiledGrammar {
public:
    // The grammar registered under the language name; raises
    // "Language '%s' not found" for an unregistered name.
    static std::shared_ptr<const CompiledGrammar> forLanguage(const QString& name);

    explicit CompiledGrammar(const QString& grammarText, TextAfterProgram after = TextAfterProgram::Ignored);

    const TfsXMLDocument& document() const { return document_; }
    const TfsXMLItem& types() const { return *types_; }
    const QStringList& keywords() const { return keywords_; }
    // Parser settings as (lower-cased name, value).
    const std::vector<std::pair<QString, QString>>& settings() const { return settings_; }
    const GrammarElement& element(int index) const { return elements_[size_t(index)]; }
    int elementCount() const { return int(elements_.size()); }
    int indexOf(const GrammarElement& e) const { return int(&e - elements_.data()); }
    int child(const GrammarElement& e, int i) const { return children_[size_t(e.firstChild + i)]; }
    int firstTerminal(const GrammarElement& e, int i) const { return terminals_[size_t(e.firstTerminals + i)]; }
    int programRule() const { return programRule_; }
    TextAfterProgram textAfterProgram() const { return after_; }

private:
    int compileElement(const TfsXMLItem& item, bool definition);
    // Fills the element's first terminals (see GrammarElement); returns
    // whether they are known.
    bool findFirstTerminals(int index, std::vector<char>& state);

    QString grammarText_;
    TextAfterProgram after_;
    TfsXMLDocument document_;
    const TfsXMLItem* types_ = nullptr;
    const TfsXMLItem* errors_ = nullptr;
    QStringList keywords_;
    std::vector<std::pair<QString, QString>> settings_;
    std::vector<GrammarElement> elements_;
    std::vector<int> children_;
    std::vector<int> terminals_;
    std::vector<std::pair<QString, int>> pendingCalls_; // rule name, call element
    int programRule_ = -1;
};

} // namespace mb
