#pragma once

// A small fruit data set behind a data source, and a script that sees both
// (DS, Src) and the controls a test hands it.

#include "data/DataFixtures.h"
#include "gui/GuiScript.h"

#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TDataSource.h"
#include "engine/modules/data/TField.h"
#include "engine/runtime/PendingError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace dctest {

// Name (string), Qty (integer), Fresh (Boolean), Kind (string):
//   apple 3 True pome / banana 0 False berry / cherry 5 True drupe
inline std::unique_ptr<mb::TDataSet> fruit() {
    using mb::FieldType;
    using mb::Variant;
    return datatest::makeDataSet(
        {{"Name", FieldType::ftString, 20},
         {"Qty", FieldType::ftInteger},
         {"Fresh", FieldType::ftBoolean},
         {"Kind", FieldType::ftString, 10}},
        {{Variant(QStringLiteral("apple")), Variant(3), Variant(true), Variant(QStringLiteral("pome"))},
         {Variant(QStringLiteral("banana")), Variant(0), Variant(false), Variant(QStringLiteral("berry"))},
         {Variant(QStringLiteral("cherry")), Variant(5), Variant(true), Variant(QStringLiteral("drupe"))}});
}

class DataControls : public ::testing::Test {
protected:
    DataControls() : ds(fruit()) {
        src.SetDataSet(ds.get());
        add("DS", *ds);
        add("Src", src);
    }
    ~DataControls() override {
        script.reset();
        mb::clearPendingScriptError();
    }

    void add(const char* name, mb::ScriptObject& o) { objects_.emplace_back(QString::fromLatin1(name), &o); }
    // Runs a script (each in a script of its own) that sees the objects
    // added; its uncaught error, or "". What it logs is added to log().
    // Fire(What, Target) in the script calls onFire.
    QString run(const QString& body, const QString& decls = {}, std::function<void()> onFire = {}) {
        script = std::make_unique<guitest::GuiScript>();
        if (onFire)
            script->onFire = [onFire](const QString&, mb::FmxQtObject*) { onFire(); };
        for (const auto& [name, object] : objects_)
            script->script.AddObject(name, object);
        const QString error =
            script->run(decls + QStringLiteral("\nbegin\n") + body + QStringLiteral("\nend."));
        log_ << script->log;
        return error;
    }
    QStringList& log() { return log_; }
    mb::TField& field(const char* name) { return ds->FieldByName(QString::fromLatin1(name)); }
    // The pending error a user's action left ("Class: message"), cleared; "" for none.
    static QString pendingError() {
        return datatest::raised([] { mb::raisePendingScriptError(); });
    }

    std::unique_ptr<mb::TDataSet> ds;
    mb::TDataSource src;
    std::unique_ptr<guitest::GuiScript> script;

private:
    std::vector<std::pair<QString, mb::ScriptObject*>> objects_;
    QStringList log_;
};

} // namespace dctest
