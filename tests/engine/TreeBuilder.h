/*
 * Tree builds script trees for tests. A Tree owns a main TfsScript parented to the global unit.
 * var, proc and param declare entities in a script and hand back raw pointers to what the script
 * now owns. dsgn, expr and set assemble designators, expressions and set constructors from lists
 * of Item. assign, callStmt and stmt append statements to a statement list, positioned by the
 * list's count. raised runs a callable and turns a thrown ScriptError into text.
 */
#pragma once

// Builds statement and expression trees directly, the way the front end will,
// so the interpreter can be tested without source text.

#include "engine/classes/TfsClassVariable.h"
#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsExpression.h"
#include "engine/expressions/TfsSetExpression.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/items/TfsVariable.h"
#include "engine/modules/ScriptModules.h"
#include "engine/objects/HostClass.h"
#include "engine/script/TfsScript.h"
#include "engine/statements/TfsStatements.h"
#include "engine/values/ScriptError.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <variant>

namespace mbtest {

using namespace mb;

// One item of an expression: a constant, an operator text, a designator, or a set.
struct Item {
    // kind says which one field carries the item: value for Const, op for Op, dsgn for Dsgn, set
    // for Set.
    enum Kind { Const, Op, Dsgn, Set } kind;
    Variant value;
    QString op;
    // Holds the address of the temporary unique_ptr the item was built from, so it is valid only
    // within the full expression that writes the list, such as expr({dsgn(v)}); expr then moves
    // the object out of it.
    std::unique_ptr<TfsDesignator>* dsgn = nullptr;
    std::unique_ptr<TfsSetExpression>* set = nullptr;

    // Separate int, double and bool overloads let a bare literal become a constant item; going
    // through Variant would take two user-defined conversions, which implicit conversion does not
    // allow.
    Item(const Variant& v) : kind(Const), value(v) {}
    Item(int v) : kind(Const), value(v) {}
    Item(double v) : kind(Const), value(v) {}
    Item(bool v) : kind(Const), value(v) {}
    // A C string always becomes an operator item; a text constant must be wrapped with S first.
    Item(const char* o) : kind(Op), op(QString::fromUtf8(o)) {}
    Item(std::unique_ptr<TfsDesignator>&& d) : kind(Dsgn), dsgn(&d) {}
    Item(std::unique_ptr<TfsSetExpression>&& s) : kind(Set), set(&s) {}
};

// Wraps a text as a Variant, so that it reaches Item as a constant and not as an operator.
inline Variant S(const char* s) {
    return Variant(QString::fromUtf8(s));
}

class Tree {
public:
    TfsScript main;

    Tree() { main.SetParent(ScriptGlobalUnit()); }

    // String and char variables get TfsStringVariable and every other type gets TfsVariable; the
    // variable is declared in where, or in main when where is null.
    TfsVariable* var(const QString& name, TfsVarType typ, const Variant& value = Variant(),
                     TfsScript* where = nullptr) {
        TfsScript* s = where != nullptr ? where : &main;
        std::unique_ptr<TfsVariable> v;
        if (typ == fvtString || typ == fvtChar)
            v = std::make_unique<TfsStringVariable>(name, typ, QString());
        else
            v = std::make_unique<TfsVariable>(name, typ, QString());
        // The default Variant() is empty, so it leaves the variable at its initial value; an empty
        // value cannot be assigned through this parameter.
        if (!value.isEmpty())
            v->SetValue(value);
        TfsVariable* raw = v.get();
        s->Add(name, std::move(v));
        return raw;
    }

    // A designator of one or more steps; each step is an entity with its arguments.
    struct Step {
        TfsCustomVariable* ref;
        std::vector<std::unique_ptr<TfsCustomExpression>> args;
    };
    // The one-step form: a plain reference with no arguments.
    std::unique_ptr<TfsDesignator> dsgn(TfsCustomVariable* ref, TfsScript* prog = nullptr) {
        std::vector<Step> steps;
        steps.push_back(Step{ref, {}});
        return dsgn(std::move(steps), prog);
    }
    // Steps are taken by value because their argument expressions are moved into the designator
    // items, in step order; FinalizeDesignator then yields the finished designator.
    std::unique_ptr<TfsDesignator> dsgn(std::vector<Step> steps, TfsScript* prog = nullptr) {
        auto d = std::make_unique<TfsDesignator>(prog != nullptr ? prog : &main);
        for (Step& s : steps) {
            TfsDesignatorItem* item = d->AddStep(s.ref);
            for (auto& a : s.args)
                item->AddArgument(std::move(a));
        }
        return FinalizeDesignator(std::move(d));
    }
    // A call step: the entity with argument expressions.
    template <class... A> Step call(TfsCustomVariable* ref, A&&... args) {
        Step s{ref, {}};
        (s.args.push_back(std::forward<A>(args)), ...);
        return s;
    }

    // Before each item is added the source position is set to "1:n", with n counting from 1, so
    // the third item is at "1:3". The text Finalize returns is copied to failPos when one is
    // given.
    std::unique_ptr<TfsExpression> expr(std::initializer_list<Item> items, QString* failPos = nullptr,
                                        TfsScript* prog = nullptr) {
        auto e = std::make_unique<TfsExpression>(prog != nullptr ? prog : &main);
        int n = 0;
        for (const Item& it : items) {
            e->SetSourcePos(QStringLiteral("1:%1").arg(++n));
            switch (it.kind) {
            case Item::Const:
                e->AddConst(it.value);
                break;
            case Item::Op:
                e->AddOperator(it.op);
                break;
            case Item::Dsgn:
                // Moving works through the const Item because dsgn points at a non-const
                // unique_ptr; the temporary is left null.
                e->AddDesignator(std::move(*it.dsgn));
                break;
            case Item::Set:
                e->AddSet(std::move(*it.set));
                break;
            }
        }
        QString pos = e->Finalize();
        if (failPos != nullptr)
            *failPos = pos;
        return e;
    }
    std::unique_ptr<TfsExpression> constant(const Variant& v) { return expr({v}); }
    std::unique_ptr<TfsExpression> of(TfsCustomVariable* v) { return expr({dsgn(v)}); }

    // A set constructor: values, with a range written as {low, "..", high}.
    std::unique_ptr<TfsSetExpression> set(std::initializer_list<Variant> values,
                                          bool rangeAfterFirst = false) {
        // Only the first value is followed by a range marker: set({1, 5}, true) gives the range
        // 1..5, and any later values stay plain elements.
        auto s = std::make_unique<TfsSetExpression>();
        int i = 0;
        for (const Variant& v : values) {
            s->AddExpression(constant(v));
            if (rangeAfterFirst && i == 0)
                s->AddRangeMarker();
            ++i;
        }
        return s;
    }

    // Statements, appended to a list.
    template <class T = TfsAssignmentStmt>
    T* assign(TfsStatement* list, std::unique_ptr<TfsDesignator> target,
              std::unique_ptr<TfsCustomExpression> source) {
        // A statement's position is "k:1", where k is its 1-based place in the list: the first
        // statement added to an empty list gets "1:1". Optimize runs only after both parts are
        // set.
        auto st =
            std::make_unique<T>(list->Program(), QString(), QStringLiteral("%1:1").arg(list->Count() + 1));
        st->SetParts(std::move(target), std::move(source));
        st->Optimize();
        return list->Add(std::move(st));
    }
    // x := x op e as the front end builds it: Optimize picks the statement class.
    TfsAssignmentStmt* assignOptimized(TfsStatement* list, TfsCustomVariable* target,
                                       std::unique_ptr<TfsExpression> source) {
        // The designator is built on the list's program. The source's Optimize, given the target,
        // returns an operator text. "+", "-", "*" and "/" choose the matching compound assignment
        // class, and any other text gives a plain assignment.
        std::unique_ptr<TfsDesignator> d = dsgn(target, list->Program());
        QString op = source->Optimize(d.get());
        if (op == QLatin1StringView("+"))
            return assign<TfsAssignPlusStmt>(list, std::move(d), std::move(source));
        if (op == QLatin1StringView("-"))
            return assign<TfsAssignMinusStmt>(list, std::move(d), std::move(source));
        if (op == QLatin1StringView("*"))
            return assign<TfsAssignMulStmt>(list, std::move(d), std::move(source));
        if (op == QLatin1StringView("/"))
            return assign<TfsAssignDivStmt>(list, std::move(d), std::move(source));
        return assign(list, std::move(d), std::move(source));
    }
    // mod defaults to an empty Modificator.
    TfsCallStmt* callStmt(TfsStatement* list, std::unique_ptr<TfsDesignator> d, const QString& mod = {}) {
        auto st = std::make_unique<TfsCallStmt>(list->Program(), QString(),
                                                QStringLiteral("%1:1").arg(list->Count() + 1));
        st->SetDesignator(std::move(d));
        st->Modificator = mod;
        return list->Add(std::move(st));
    }
    // A statement of type T with no parts, at the next position of the list.
    template <class T> T* stmt(TfsStatement* list) {
        return list->Add(
            std::make_unique<T>(list->Program(), QString(), QStringLiteral("%1:1").arg(list->Count() + 1)));
    }

    // A procedure or function declared in `where` (main by default).
    TfsProcVariable* proc(const QString& name, bool isFunc, TfsVarType typ = fvtVariant,
                          TfsScript* where = nullptr) {
        // The procedure's own script is where it is declared, so its locals can be declared by
        // passing it as where.
        TfsScript* s = where != nullptr ? where : &main;
        auto p = std::make_unique<TfsProcVariable>(name, typ, QString(), s, isFunc);
        TfsProcVariable* raw = p.get();
        s->Add(name, std::move(p));
        return raw;
    }
    TfsParamItem* param(TfsProcVariable* p, const QString& name, TfsVarType typ, bool isVar = false) {
        auto item = std::make_unique<TfsParamItem>(name, typ, QString(), false, isVar);
        TfsParamItem* raw = item.get();
        p->AddParam(std::move(item));
        return raw;
    }

    // A host function of the main script.
    TfsMethodHelper* host(const QString& decl, TfsCallMethodEvent fn) {
        // LastMethod is read right after AddMethod, so it gives the helper for this declaration.
        main.AddMethod(decl, std::move(fn));
        return main.LastMethod();
    }

    TfsStatement* body() { return main.Statement(); }
    void run() { main.Execute(); }
    Variant value(const QString& name) { return main.GetVariable(name); }
};

// The class name and message of what f raises, or "" when it raises nothing.
inline QString raised(const std::function<void()>& f) {
    // Only ScriptError is caught; any other exception leaves raised. Because a caught error always
    // yields at least ": ", an empty result means f returned normally.
    try {
        f();
    } catch (const ScriptError& e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return QString();
}

} // namespace mbtest
