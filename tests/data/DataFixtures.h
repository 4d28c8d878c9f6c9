#pragma once

// Small data sets for the tests, and a PascalScript run under the global
// script with procedure Log(Line: string).

#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TField.h"
#include "engine/modules/data/TFieldDefs.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace datatest {

struct FieldSpec {
    const char* name;
    mb::FieldType type;
    int size = 0;
    bool required = false;
};

// An open data set with these fields and records (one Variant per field).
std::unique_ptr<mb::TDataSet> makeDataSet(std::initializer_list<FieldSpec> fields,
                                          std::initializer_list<std::vector<mb::Variant>> rows = {});
// Appends and posts one record.
void appendRow(mb::TDataSet& ds, const std::vector<mb::Variant>& values);
// The AsString of the field in every visible record, from the first; the
// cursor is left on the last.
QStringList column(mb::TDataSet& ds, const char* field);
// "Class: message" of what f raises, "" when nothing.
QString raised(const std::function<void()>& f);

class DataScript {
public:
    DataScript();
    ~DataScript();
    // Compiles and runs; the uncaught error ("Class: message"), or "". A
    // compile error fails the test and gives "compile: ...".
    QString run(const QString& source);

    mb::TfsScript script;
    QStringList log;
};

} // namespace datatest
