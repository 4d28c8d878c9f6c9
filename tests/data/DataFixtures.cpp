/*
 * Builds the data sets and the script host that the data tests use. makeDataSet defines the
 * fields, opens the set and fills it through appendRow, and column walks it from First. raised and
 * DataScript::run both turn a ScriptError into "Class: message". DataScript places its script
 * under the global unit and adds Log, which appends its one argument to log.
 */
#include "DataFixtures.h"

#include "engine/modules/ScriptModules.h"

namespace datatest {

using namespace mb;

// Fields are defined before Open, since an open data set refuses FieldDefs.Add.
std::unique_ptr<TDataSet> makeDataSet(std::initializer_list<FieldSpec> fields,
                                      std::initializer_list<std::vector<Variant>> rows) {
    auto ds = std::make_unique<TDataSet>();
    for (const FieldSpec& f : fields)
        ds->FieldDefs().Add(QString::fromLatin1(f.name), f.type, f.size, f.required);
    ds->Open();
    for (const auto& row : rows)
        appendRow(*ds, row);
    // First is skipped on an empty set; otherwise the cursor goes back from the last appended
    // record.
    if (!ds->IsEmpty())
        ds->First();
    return ds;
}

void appendRow(TDataSet& ds, const std::vector<Variant>& values) {
    ds.Append();
    // Values go to fields by position; a shorter row leaves the later fields unassigned.
    for (std::size_t i = 0; i < values.size(); ++i)
        ds.FieldAt(static_cast<int>(i))->SetAsVariant(values[i]);
    ds.Post();
}

QStringList column(TDataSet& ds, const char* field) {
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName(QString::fromLatin1(field)).AsString();
        ds.Next();
    }
    return out;
}

// Only ScriptError is caught; any other exception leaves this function.
QString raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScriptError& e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return {};
}

DataScript::DataScript() {
    script.SetParent(ScriptGlobalUnit());
    script.AddMethod(
        QStringLiteral("procedure Log(Line: string)"),
        TfsCallMethodEvent([this](ScriptObject*, const HostClass*, const QString&, Variant& params) {
            log << params.arrayElement(0).toString();
            return Variant();
        }));
}

DataScript::~DataScript() {
    script.Clear();
}

QString DataScript::run(const QString& source) {
    QStringList lines = source.split(QLatin1Char('\n'));
    script.SetLines(lines);
    // ADD_FAILURE fails the test without stopping it, so the caller still gets the message.
    if (!script.Compile()) {
        ADD_FAILURE() << "compile: " << script.ErrorMsg().toStdString() << " @ "
                      << script.ErrorPos().toStdString();
        return QStringLiteral("compile: ") + script.ErrorMsg();
    }
    try {
        script.Execute();
    } catch (const ScriptError& e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return {};
}

} // namespace datatest
