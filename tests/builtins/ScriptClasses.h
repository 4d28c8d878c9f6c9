#pragma once

// Calls of class members the way compiled scripts make them: through the
// global script's class variables and their member helpers.

#include "engine/classes/TfsClassVariable.h"
#include "engine/items/TfsParamItem.h"
#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace mbtest {

class ScriptClasses {
public:
    mb::TfsClassVariable* cls(const char* name) const {
        mb::TfsClassVariable* c = mb::ScriptGlobalUnit()->FindClass(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    mb::TfsCustomHelper* member(const char* clsName, const char* name) const {
        mb::TfsClassVariable* c = cls(clsName);
        mb::TfsCustomHelper* m = c != nullptr ? c->Find(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(m, nullptr) << clsName << "." << name;
        return m;
    }
    // clsName.Create(args): the class's value (a raw instance), then the constructor.
    mb::Variant create(const char* clsName, std::vector<mb::Variant> args = {}) const {
        mb::Variant raw = cls(clsName)->GetValue();
        return call(raw, clsName, "Create", std::move(args));
    }
    // object.name(args), the member looked up from clsName.
    mb::Variant call(const mb::Variant& object, const char* clsName, const char* name,
                     std::vector<mb::Variant> args = {}) const {
        mb::TfsCustomHelper* m = member(clsName, name);
        for (std::size_t i = 0; i < args.size(); ++i)
            m->GetParam(static_cast<int>(i))->SetValue(args[i]);
        m->SetParentValue(object);
        return m->GetValue();
    }
    // object.name(args) := value
    void assign(const mb::Variant& object, const char* clsName, const char* name, const mb::Variant& value,
                std::vector<mb::Variant> args = {}) const {
        mb::TfsCustomHelper* m = member(clsName, name);
        for (std::size_t i = 0; i < args.size(); ++i)
            m->GetParam(static_cast<int>(i))->SetValue(args[i]);
        m->SetParentValue(object);
        m->SetValue(value);
    }
    // A var argument's value after a call.
    mb::Variant argAfter(const char* clsName, const char* name, int index) const {
        return member(clsName, name)->GetParam(index)->GetValue();
    }
};

// "Class: message" of what f raises, "" when nothing.
inline QString raisedBy(const std::function<void()>& f) {
    try {
        f();
    } catch (const mb::ScriptError& e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return {};
}

} // namespace mbtest
