/*
 * Turns a grammar's XML text into a flat table of GrammarElement records for the rule walker. Each
 * XML item becomes one element, and each element's child indexes sit as one contiguous run in
 * children_. Rule calls are bound to their definitions by name only after every definition is
 * compiled. The constructor then works out, for each element, the terminals it must start with,
 * stored as runs in terminals_. forLanguage keeps one compiled grammar per lower-cased language
 * name and reuses it while the registered text and the text-after-program setting stay the same.
 */
#include "engine/parser/CompiledGrammar.h"

#include "engine/language/LanguageRegistry.h"

#include <QHash>

#include <mutex>

namespace mb {

namespace {

using Kind = GrammarElement::Kind;

// Any name not in the table is taken as a call of the rule with that name, so an item named
// "expression" becomes a RuleCall whose target is bound later in the constructor.
Kind kindOfName(const QString& lowerName) {
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("char"), Kind::Char},
        {QStringLiteral("keyword"), Kind::Keyword},
        {QStringLiteral("ident"), Kind::Ident},
        {QStringLiteral("number"), Kind::Number},
        {QStringLiteral("string"), Kind::String},
        {QStringLiteral("frstring"), Kind::FRString},
        {QStringLiteral("eol"), Kind::Eol},
        {QStringLiteral("sequence"), Kind::Sequence},
        {QStringLiteral("switch"), Kind::Switch},
        {QStringLiteral("optionalswitch"), Kind::OptionalSwitch},
        {QStringLiteral("loop"), Kind::Loop},
        {QStringLiteral("optionalloop"), Kind::OptionalLoop},
        {QStringLiteral("optional"), Kind::Optional},
    };
    return kinds.value(lowerName, Kind::RuleCall);
}

} // namespace

std::shared_ptr<const CompiledGrammar> CompiledGrammar::forLanguage(const QString& name) {
    // Read from the registry on every call and outside the lock, so an unregistered name raises
    // before the cache is touched.
    const QString text = GetScriptLanguage(name);
    const TextAfterProgram after = ScriptLanguageTextAfterProgram(name);
    // Process-wide like the registry; locked because compilations may run on
    // more than one thread (the editor, for instance).
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<const CompiledGrammar>> cache;
    // Lower-cased so that "Pascal" and "pascal" share one entry.
    const QString key = name.toLower();
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = cache.constFind(key);
        // A cached grammar is reused only if its text and setting still match what the registry
        // holds now; a language registered again with new text gets compiled afresh.
        if (it != cache.cend() && it.value()->grammarText_ == text && it.value()->after_ == after)
            return it.value();
    }
    // Compiled outside the lock so other threads can read the cache meanwhile; two threads that
    // miss the same key each build a grammar, and the later insert replaces the earlier one.
    auto compiled = std::make_shared<const CompiledGrammar>(text, after);
    std::lock_guard<std::mutex> guard(lock);
    cache.insert(key, compiled);
    return compiled;
}

CompiledGrammar::CompiledGrammar(const QString& grammarText, TextAfterProgram after)
    : grammarText_(grammarText), after_(after) {
    document_.loadFromBytes(grammarText.toUtf8());
    TfsXMLItem* root = document_.Root();
    // A section the grammar lacks behaves as an empty one.
    TfsXMLItem* parser = root->FindItem(QStringLiteral("parser"));
    TfsXMLItem* keywords = parser->FindItem(QStringLiteral("keywords"));
    errors_ = parser->FindItem(QStringLiteral("errors"));
    types_ = root->FindItem(QStringLiteral("types"));
    root->FindItem(QStringLiteral("program"));

    // Keyword names are kept in document order and exactly as written.
    for (int i = 0; i < keywords->Count(); ++i)
        keywords_.append(keywords->GetItems(i)->Name());
    for (int i = 0; i < parser->Count(); ++i) {
        const TfsXMLItem* setting = parser->GetItems(i);
        // Setting names are lower-cased for lookup; their values are kept as written.
        settings_.emplace_back(setting->Name().toLower(), setting->GetProp(u"text"));
    }

    // Rule definitions are the root's children other than the two sections;
    // a call finds the first of them with its name.
    QHash<QString, int> rules;
    for (int i = 0; i < root->Count(); ++i) {
        const TfsXMLItem* item = root->GetItems(i);
        if (item == parser || item == types_)
            continue;
        // A duplicate definition is still compiled and takes its own elements, but only the first
        // index under each name goes into rules.
        const int index = compileElement(*item, true);
        const QString name = item->Name().toLower();
        if (!rules.contains(name))
            rules.insert(name, index);
    }
    // Binding waits until every definition is known, so a call may name a rule defined further
    // down; a name with no definition gets -1.
    for (auto& [name, call] : pendingCalls_)
        elements_[size_t(call)].rule = rules.value(name, -1);
    // Stays -1 when the grammar defines no "program" rule.
    programRule_ = rules.value(QStringLiteral("program"), -1);
    // One state vector is shared by the whole loop: the recursion from an early element may
    // already finish later ones, and those are then not computed again.
    std::vector<char> state(elements_.size(), 0);
    for (int i = 0; i < int(elements_.size()); ++i)
        findFirstTerminals(i, state);
}

// Works depth-first through first children and rule targets. Re-entering an element that is still
// being visited (state 1) returns false, so a left-recursive rule and everything whose list
// depends on it end up with no list. Unknown elements are still marked 2 and keep
// firstTerminalCount at -1, so later lookups return false at once.
bool CompiledGrammar::findFirstTerminals(int index, std::vector<char>& state) {
    // state: 0 not visited, 1 being visited (a rule that starts with itself
    // has no list), 2 done.
    GrammarElement& e = elements_[size_t(index)];
    if (state[size_t(index)] == 2)
        return e.firstTerminalCount >= 0;
    if (state[size_t(index)] == 1)
        return false;
    state[size_t(index)] = 1;
    std::vector<int> found;
    bool known = false;
    // Adds the child's list to found. It fails, and leaves found unchanged, when the child's list
    // is unknown.
    auto firstOf = [&](int element) {
        if (!findFirstTerminals(element, state))
            return false;
        const GrammarElement& f = elements_[size_t(element)];
        // Indexed on each pass rather than held by reference, because the recursive call may have
        // appended to terminals_.
        for (int i = 0; i < f.firstTerminalCount; ++i)
            found.push_back(terminals_[size_t(f.firstTerminals + i)]);
        return true;
    };
    switch (e.kind) {
    case Kind::Char:
    case Kind::Keyword:
    case Kind::Ident:
        // A token that does not match fails at once; with err it would
        // record the error.
        known = !e.hasErr;
        // A terminal's list is just itself: a keyword element at index 7 gets the list [7].
        if (known)
            found.push_back(index);
        break;
    case Kind::Sequence:
    case Kind::Loop:
        // The first child fails, and what the element emitted goes with it.
        known = e.childCount > 0 && firstOf(children_[size_t(e.firstChild)]);
        break;
    case Kind::RuleDefinition:
        // Something it adds itself would stay when its node is empty.
        known = !e.hasAdd && e.childCount > 0 && firstOf(children_[size_t(e.firstChild)]);
        break;
    case Kind::RuleCall:
        // An unbound call (rule -1) has no list.
        known = !e.hasErr && e.rule >= 0 && firstOf(e.rule);
        break;
    case Kind::Switch:
        // The list is the union of every alternative's list, duplicates included: a switch over a
        // Char "(" and an Ident gets both. One alternative without a list makes the whole switch
        // unknown.
        known = !e.hasErr && e.childCount > 0;
        for (int i = 0; i < e.childCount && known; ++i)
            known = firstOf(children_[size_t(e.firstChild + i)]);
        break;
    default:
        break; // optional parts never fail; the others read or emit more
    }
    state[size_t(index)] = 2;
    if (!known)
        return false;
    // The element's own run is appended only after all the recursion below it is done, so it stays
    // contiguous at the end of terminals_.
    e.firstTerminals = int(terminals_.size());
    e.firstTerminalCount = int(found.size());
    terminals_.insert(terminals_.end(), found.begin(), found.end());
    return true;
}

// Compiles in pre-order, so a parent's index is lower than its descendants'. The parent's run of
// child indexes can't be reserved beforehand, because each child's recursion appends its own run
// to children_ first. So the kids are gathered and appended afterwards.
int CompiledGrammar::compileElement(const TfsXMLItem& item, bool definition) {
    GrammarElement e;
    const QString name = item.Name().toLower();
    // Top-level items are definitions whatever their name; only nested items take their kind from
    // the name.
    e.kind = definition ? Kind::RuleDefinition : kindOfName(name);
    if (item.PropExists(u"text")) {
        e.hasText = true;
        e.text = item.GetProp(u"text").toLower();
    }
    e.node = item.GetProp(u"node").toLower();
    e.usesNode = e.node == QLatin1String("uses");
    e.exprNode = e.node == QLatin1String("expr");
    if (item.PropExists(u"add")) {
        e.hasAdd = true;
        e.add = item.GetProp(u"add");
    }
    if (item.PropExists(u"addtext")) {
        e.hasAddText = true;
        e.addText = item.GetProp(u"addtext");
    }
    if (item.PropExists(u"err")) {
        e.hasErr = true;
        // err names an entry in the grammar's errors section. An unknown name leaves errMessage
        // empty, but hasErr is still set.
        const int entry = errors_->Find(item.GetProp(u"err"));
        if (entry >= 0)
            e.errMessage = errors_->GetItems(entry)->GetProp(u"text");
        // term is read only together with err.
        e.term = item.GetProp(u"term") == QLatin1String("1");
    }
    const QString skip = item.GetProp(u"skip");
    // Only "0" and "1" mean anything; any other value, or none, leaves both flags false.
    e.noSkip = skip == QLatin1String("0");
    e.loopSkip = skip == QLatin1String("1");

    const int index = int(elements_.size());
    // Pushed before recursing so that its index is fixed; from here on the vector may reallocate,
    // so the element is reached through elements_[index] rather than through e.
    elements_.push_back(e);
    // The lower-cased name is kept so the constructor can bind the call once all definitions
    // exist.
    if (e.kind == Kind::RuleCall)
        pendingCalls_.emplace_back(name, index);

    std::vector<int> kids;
    kids.reserve(size_t(item.Count()));
    for (int i = 0; i < item.Count(); ++i)
        kids.push_back(compileElement(*item.GetItems(i), false));
    elements_[size_t(index)].firstChild = int(children_.size());
    elements_[size_t(index)].childCount = int(kids.size());
    children_.insert(children_.end(), kids.begin(), kids.end());
    return index;
}

} // namespace mb
