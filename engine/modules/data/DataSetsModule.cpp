/*
 * Registers the data-access classes with a script: first the enum and set types their declarations
 * use, then every class of the class table with its member list. The members are lambdas that read
 * script arguments by position and forward to the native TField, TFieldDefs, TDataSet, TParam and
 * TParams, turning results into Variants or script objects. Calls, property reads and writes are
 * dispatched through TableDispatchers over table(). Procedures return the integer 0, and set
 * arguments, given as set constructors or plain integers, are reduced to bit masks by setBits
 * before they reach the native code.
 */
#include "engine/modules/data/DataSetsModule.h"

#include "engine/events/TfsEventBridges.h"
#include "engine/modules/ClassTable.h"
#include "engine/modules/core/FileShareLock.h"
#include "engine/modules/core/TStream.h"
#include "engine/modules/core/TStrings.h"
#include "engine/modules/data/DataClasses.h"
#include "engine/modules/data/DataEventBridges.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TField.h"
#include "engine/modules/data/TFieldDefs.h"
#include "engine/modules/data/TFields.h"
#include "engine/modules/data/TParam.h"
#include "engine/script/TfsScript.h"
#include "shared/platform/NativeFile.h"

#include <QFile>

namespace mb::data_rtti {

namespace {

// Runs the body and then gives the procedure's dummy result 0, so each procedure lambda stays one
// expression; an exception from the body leaves before the 0 is made.
template <class Body> Variant done(Body body) {
    body();
    return Variant(0);
}

// A set as bits: an integer is taken as it is; a set constructor gives the
// union of its elements, whose constants are their bits (1, 2, 4, ...).
int setBits(const Variant& v) {
    // A value that is not an array is an integer mask already: empty or null counts as the empty
    // set, 0.
    if (!v.isArray())
        return v.isEmptyOrNull() ? 0 : v.toInt32();
    int bits = 0;
    // For [loCaseInsensitive, loPartialKey], with bits 1 and 2, the loop gives 1 | 2 = 3; for []
    // it gives 0, and empty or null elements add nothing.
    for (int i = 0; i < v.arrayElementCount(); ++i)
        if (const Variant& e = v.arrayFlat(i); !e.isEmptyOrNull())
            bits |= e.toInt32();
    return bits;
}

// These accessors give the native object behind the script object for the member lambdas below.
TField& field(ScriptObject* o) {
    return self<TField>(o);
}
TDataSet& dataSet(ScriptObject* o) {
    return self<TDataSet>(o);
}
TParam& param(ScriptObject* o) {
    return self<TParam>(o);
}

// ---- TField ---------------------------------------------------------------

const ClassMember kField[] = {
    property(
        "AsBoolean", "Boolean", [](ScriptObject* o) { return Variant(field(o).AsBoolean()); },
        [](ScriptObject* o, const Variant& v) { field(o).SetAsBoolean(v.toBool()); }),
    property(
        "AsCurrency", "Currency", [](ScriptObject* o) { return Variant(field(o).AsCurrency()); },
        [](ScriptObject* o, const Variant& v) { field(o).SetAsCurrency(v.toDouble()); }),
    property(
        "AsDateTime", "TDateTime", [](ScriptObject* o) { return Variant(field(o).AsDateTime()); },
        [](ScriptObject* o, const Variant& v) { field(o).SetAsDateTime(v.toDouble()); }),
    property(
        "AsFloat", "Double", [](ScriptObject* o) { return Variant(field(o).AsFloat()); },
        [](ScriptObject* o, const Variant& v) { field(o).SetAsFloat(v.toDouble()); }),
    property(
        "AsInteger", "Integer", [](ScriptObject* o) { return Variant(field(o).AsInteger()); },
        [](ScriptObject* o, const Variant& v) { field(o).SetAsInteger(v.toInt32()); }),
    property(
        "AsString", "String", [](ScriptObject* o) { return Variant(field(o).AsString()); },
        [](ScriptObject* o, const Variant& v) { field(o).SetAsString(v.toString()); }),
    property(
        "AsVariant", "Variant", [](ScriptObject* o) { return field(o).AsVariant(); },
        [](ScriptObject* o, const Variant& v) { field(o).SetAsVariant(v); }),
    property("DataType", "TFieldType",
             [](ScriptObject* o) { return Variant(static_cast<int>(field(o).DataType())); }),
    property("DisplayName", "String", [](ScriptObject* o) { return Variant(field(o).DisplayName()); }),
    property("DisplayText", "String", [](ScriptObject* o) { return Variant(field(o).DisplayText()); }),
    property("IsNull", "Boolean", [](ScriptObject* o) { return Variant(field(o).IsNull()); }),
    property(
        "Size", "Integer", [](ScriptObject* o) { return Variant(field(o).Size()); },
        [](ScriptObject* o, const Variant& v) { field(o).SetSize(v.toInt32()); }),
    property(
        "Value", "Variant", [](ScriptObject* o) { return field(o).AsVariant(); },
        [](ScriptObject* o, const Variant& v) { field(o).SetAsVariant(v); }),
    property("OldValue", "Variant", [](ScriptObject* o) { return field(o).OldValue(); }),
    event("OnGetText", eventClass<TfsFieldGetTextEvent>),
};

// TFields offers only its default indexed property, so fields[i] in a script reaches the field at
// position i.
const ClassMember kFields[] = {
    defaultProperty(
        "Fields", "Integer", "TField",
        [](ScriptObject* o, BuiltinArgs& a) { return objectValue(self<TFields>(o).Fields(argInt(a, 0))); }),
};

// Opens the file through openNativeFile, which returns nonzero on failure and puts the reason in
// why; in that case a FileOpen error is raised with the name and that reason.
QByteArray readFile(const QString& name) {
    QFile f;
    QString why;
    if (openNativeFile(f, name, QIODevice::ReadOnly, &why) != 0)
        raiseError(ErrorKind::FileOpen, name, why);
    // Reads the whole file into memory; the QFile closes the file when it goes out of scope on
    // return.
    return f.readAll();
}

// Blob fields move their bytes as one block between the field and a file or a script TStream.
const ClassMember kBlobField[] = {
    method("procedure LoadFromFile(const FileName: String)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The file is read completely before setBlobBytes is called, so an error while
               // opening leaves the field's contents unchanged.
               return done([&] { field(o).setBlobBytes(readFile(argText(a, 0))); });
           }),
    method("procedure LoadFromStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { field(o).setBlobBytes(argRequired<TStream>(a, 0).ReadRest()); });
           }),
    method("procedure SaveToFile(const FileName: String)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The field's bytes are written to the named file in one call to saveWholeFile.
               return done([&] { saveWholeFile(argText(a, 0), field(o).blobBytes()); });
           }),
    method("procedure SaveToStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { argRequired<TStream>(a, 0).WriteBytes(field(o).blobBytes()); });
           }),
};

// ---- TFieldDefs ---------------------------------------------------------------

TFieldDefs& defs(ScriptObject* o) {
    return self<TFieldDefs>(o);
}

// TFieldDefs members: AddFieldDef and Find hand back native references, whose addresses become
// script objects.
const ClassMember kFieldDefs[] = {
    method("function AddFieldDef: TFieldDef",
           [](ScriptObject* o, BuiltinArgs&) { return objectValue(&defs(o).AddFieldDef()); }),
    method("function Find(const Name: string): TFieldDef",
           [](ScriptObject* o, BuiltinArgs& a) { return objectValue(&defs(o).Find(argText(a, 0))); }),
    method("procedure Add(const Name: string; DataType: TFieldType; Size: Word; Required: Boolean)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] {
                   // DataType arrives as the ordinal of a TFieldType constant and is converted by
                   // fieldTypeOf; Size, declared Word, is read as an int, and Required is
                   // converted with toBool.
                   defs(o).Add(argText(a, 0), fieldTypeOf(argInt(a, 1)), argInt(a, 2), a.get(3).toBool());
               });
           }),
    method("procedure Clear", [](ScriptObject* o, BuiltinArgs&) { return done([&] { defs(o).Clear(); }); }),
    method("procedure Update", [](ScriptObject* o, BuiltinArgs&) { return done([&] { defs(o).Update(); }); }),
    defaultProperty("Items", "Integer", "TFieldDef",
                    [](ScriptObject* o, BuiltinArgs& a) { return objectValue(defs(o).Items(argInt(a, 0))); }),
};

// ---- TDataSet -----------------------------------------------------------------

template <void (TDataSet::*op)()> Variant dataSetCall(ScriptObject* o, BuiltinArgs&) {
    (dataSet(o).*op)();
    return Variant(0);
}
// These templates, with dataSetCall above, turn a TDataSet member pointer into a dispatcher
// function, so each navigation procedure and each Find function below is a single table entry with
// no lambda of its own.
template <bool (TDataSet::*op)()> Variant dataSetFind(ScriptObject* o, BuiltinArgs&) {
    return Variant((dataSet(o).*op)());
}

// TDataSet members: navigation and editing procedures, field access, bookmarks, Locate and
// filtering, and the events, whose handler classes decide how arguments are passed to the script.
const ClassMember kDataSet[] = {
    method("procedure Open", dataSetCall<&TDataSet::Open>),
    method("procedure Close", dataSetCall<&TDataSet::Close>),
    method("procedure First", dataSetCall<&TDataSet::First>),
    method("procedure Last", dataSetCall<&TDataSet::Last>),
    method("procedure Next", dataSetCall<&TDataSet::Next>),
    method("procedure Prior", dataSetCall<&TDataSet::Prior>),
    method("procedure Cancel", dataSetCall<&TDataSet::Cancel>),
    method("procedure Delete", dataSetCall<&TDataSet::Delete>),
    method("procedure Post", dataSetCall<&TDataSet::Post>),
    method("procedure Append", dataSetCall<&TDataSet::Append>),
    method("procedure Insert", dataSetCall<&TDataSet::Insert>),
    method("procedure Edit", dataSetCall<&TDataSet::Edit>),
    method(
        "function FieldByName(const FieldName: string): TField",
        [](ScriptObject* o, BuiltinArgs& a) { return objectValue(&dataSet(o).FieldByName(argText(a, 0))); }),
    method("procedure GetFieldNames(List: TStrings)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The field names replace the lines of the script's TStrings through setLines.
               return done([&] { argRequired<TStrings>(a, 0).setLines(dataSet(o).GetFieldNames()); });
           }),
    method("function FindFirst: Boolean", dataSetFind<&TDataSet::FindFirst>),
    method("function FindLast: Boolean", dataSetFind<&TDataSet::FindLast>),
    method("function FindNext: Boolean", dataSetFind<&TDataSet::FindNext>),
    method("function FindPrior: Boolean", dataSetFind<&TDataSet::FindPrior>),
    // A bookmark is a plain value: nothing to free.
    method("procedure FreeBookmark(Bookmark: TBookmark)",
           [](ScriptObject*, BuiltinArgs&) { return Variant(0); }),
    method("function GetBookmark: TBookmark",
           [](ScriptObject* o, BuiltinArgs&) { return dataSet(o).GetBookmark(); }),
    method("procedure GotoBookmark(Bookmark: TBookmark)",
           [](ScriptObject* o, BuiltinArgs& a) { return done([&] { dataSet(o).GotoBookmark(a.get(0)); }); }),
    method(
        "function Locate(const KeyFields: string; const KeyValues: Variant;Options: TLocateOptions): Boolean",
        [](ScriptObject* o, BuiltinArgs& a) {
            // Options are reduced to bits and masked with 3, keeping only loCaseInsensitive (1)
            // and loPartialKey (2); an integer 7 passed by a script, for example, reaches Locate
            // as 3.
            return Variant(dataSet(o).Locate(argText(a, 0), a.get(1), setBits(a.get(2)) & 3));
        }),
    method("function IsEmpty: Boolean",
           [](ScriptObject* o, BuiltinArgs&) { return Variant(dataSet(o).IsEmpty()); }),
    method("procedure EnableControls", dataSetCall<&TDataSet::EnableControls>),
    method("procedure DisableControls", dataSetCall<&TDataSet::DisableControls>),
    property("Bof", "Boolean", [](ScriptObject* o) { return Variant(dataSet(o).Bof()); }),
    property("Eof", "Boolean", [](ScriptObject* o) { return Variant(dataSet(o).Eof()); }),
    property("FieldCount", "Integer", [](ScriptObject* o) { return Variant(dataSet(o).FieldCount()); }),
    property("FieldDefs", "TFieldDefs", [](ScriptObject* o) { return objectValue(&dataSet(o).FieldDefs()); }),
    property("Fields", "TFields", [](ScriptObject* o) { return objectValue(&dataSet(o).Fields()); }),
    property(
        "Filter", "string", [](ScriptObject* o) { return Variant(dataSet(o).Filter()); },
        [](ScriptObject* o, const Variant& v) { dataSet(o).SetFilter(v.toString()); }),
    property(
        "Filtered", "Boolean", [](ScriptObject* o) { return Variant(dataSet(o).Filtered()); },
        [](ScriptObject* o, const Variant& v) { dataSet(o).SetFiltered(v.toBool()); }),
    property(
        "FilterOptions", "TFilterOptions",
        [](ScriptObject* o) { return Variant(dataSet(o).FilterOptions() & 3); },
        [](ScriptObject* o, const Variant& v) { dataSet(o).SetFilterOptions(setBits(v) & 3); }),
    property(
        "Active", "Boolean", [](ScriptObject* o) { return Variant(dataSet(o).Active()); },
        [](ScriptObject* o, const Variant& v) { dataSet(o).SetActive(v.toBool()); }),
    event("BeforeOpen", eventClass<TfsDatasetNotifyEvent>),
    event("AfterOpen", eventClass<TfsDatasetNotifyEvent>),
    event("BeforeClose", eventClass<TfsDatasetNotifyEvent>),
    event("AfterClose", eventClass<TfsDatasetNotifyEvent>),
    event("BeforeInsert", eventClass<TfsDatasetNotifyEvent>),
    event("AfterInsert", eventClass<TfsDatasetNotifyEvent>),
    event("BeforeEdit", eventClass<TfsDatasetNotifyEvent>),
    event("AfterEdit", eventClass<TfsDatasetNotifyEvent>),
    event("BeforePost", eventClass<TfsDatasetNotifyEvent>),
    event("AfterPost", eventClass<TfsDatasetNotifyEvent>),
    event("BeforeCancel", eventClass<TfsDatasetNotifyEvent>),
    event("AfterCancel", eventClass<TfsDatasetNotifyEvent>),
    event("BeforeDelete", eventClass<TfsDatasetNotifyEvent>),
    event("AfterDelete", eventClass<TfsDatasetNotifyEvent>),
    event("BeforeScroll", eventClass<TfsDatasetNotifyEvent>),
    event("AfterScroll", eventClass<TfsDatasetNotifyEvent>),
    event("OnCalcFields", eventClass<TfsDatasetNotifyEvent>),
    event("OnFilterRecord", eventClass<TfsFilterRecordEvent>),
    event("OnNewRecord", eventClass<TfsDatasetNotifyEvent>),
};

// ---- TParam, TParams ----------------------------------------------------------

const ClassMember kParam[] = {
    method("procedure Clear", [](ScriptObject* o, BuiltinArgs&) { return done([&] { param(o).Clear(); }); }),
    property(
        "AsBoolean", "Boolean", [](ScriptObject* o) { return Variant(param(o).AsBoolean()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetAsBoolean(v.toBool()); }),
    property(
        "AsCurrency", "Currency", [](ScriptObject* o) { return Variant(param(o).AsCurrency()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetAsCurrency(v.toDouble()); }),
    property(
        "AsDateTime", "TDateTime", [](ScriptObject* o) { return Variant(param(o).AsDateTime()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetAsDateTime(v.toDouble()); }),
    property(
        "AsFloat", "Double", [](ScriptObject* o) { return Variant(param(o).AsFloat()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetAsFloat(v.toDouble()); }),
    property(
        "AsInteger", "Integer", [](ScriptObject* o) { return Variant(param(o).AsInteger()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetAsInteger(v.toInt32()); }),
    property(
        "AsDate", "TDate", [](ScriptObject* o) { return Variant(param(o).AsDateTime()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetAsDate(v.toDouble()); }),
    property(
        "AsTime", "TTime", [](ScriptObject* o) { return Variant(param(o).AsDateTime()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetAsTime(v.toDouble()); }),
    property(
        "AsString", "String", [](ScriptObject* o) { return Variant(param(o).AsString()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetAsString(v.toString()); }),
    property(
        "Bound", "Boolean", [](ScriptObject* o) { return Variant(param(o).Bound); },
        [](ScriptObject* o, const Variant& v) { param(o).Bound = v.toBool(); }),
    property("IsNull", "Boolean", [](ScriptObject* o) { return Variant(param(o).IsNull()); }),
    property(
        "Text", "String", [](ScriptObject* o) { return Variant(param(o).AsString()); },
        [](ScriptObject* o, const Variant& v) { param(o).SetText(v.toString()); }),
};

// ParamByName yields a reference whose address becomes the script object, while FindParam yields a
// pointer that is passed on as it is.
const ClassMember kParams[] = {
    method("function ParamByName(const Value: string): TParam",
           [](ScriptObject* o, BuiltinArgs& a) {
               return objectValue(&self<TParams>(o).ParamByName(argText(a, 0)));
           }),
    method("function FindParam(const Value: string): TParam",
           [](ScriptObject* o, BuiltinArgs& a) {
               return objectValue(self<TParams>(o).FindParam(argText(a, 0)));
           }),
    defaultProperty(
        "Items", "Integer", "TParam",
        [](ScriptObject* o, BuiltinArgs& a) { return objectValue(self<TParams>(o).Items(argInt(a, 0))); }),
};

// One entry per class: its description accessor, the name of its script parent and its member
// list, where {} means the class adds only its name. The parent names follow the parents given in
// the description accessors, and the table is built once as a function-local static.
const ClassTable& table() {
    static const ClassTable t({
        {&fieldClass, "TComponent", kField},       {&fieldsClass, "TObject", kFields},
        {&stringFieldClass, "TField", {}},         {&numericFieldClass, "TField", {}},
        {&integerFieldClass, "TNumericField", {}}, {&smallintFieldClass, "TIntegerField", {}},
        {&wordFieldClass, "TIntegerField", {}},    {&autoIncFieldClass, "TIntegerField", {}},
        {&floatFieldClass, "TNumericField", {}},   {&currencyFieldClass, "TFloatField", {}},
        {&booleanFieldClass, "TField", {}},        {&dateTimeFieldClass, "TField", {}},
        {&dateFieldClass, "TDateTimeField", {}},   {&timeFieldClass, "TDateTimeField", {}},
        {&binaryFieldClass, "TField", {}},         {&bytesFieldClass, "TBinaryField", {}},
        {&varBytesFieldClass, "TBinaryField", {}}, {&bcdFieldClass, "TNumericField", {}},
        {&blobFieldClass, "TField", kBlobField},   {&memoFieldClass, "TBlobField", {}},
        {&graphicFieldClass, "TBlobField", {}},    {&fieldDefClass, "TPersistent", {}},
        {&fieldDefsClass, "TObject", kFieldDefs},  {&dataSourceClass, "TComponent", {}},
        {&dataSetClass, "TComponent", kDataSet},   {&paramClass, "TPersistent", kParam},
        {&paramsClass, "TPersistent", kParams},
    });
    return t;
}

using Dispatch = TableDispatchers<table>;

} // namespace

// Enums and sets are declared before any class is registered, and the member declarations of the
// classes name TFieldType, TLocateOptions, TFilterOptions and TParamType.
TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    // Scripts receive DataType as the integer of FieldType and send it back through fieldTypeOf,
    // so these names line up with FieldType only while this list keeps the order of that enum.
    AScript->AddEnum(
        QStringLiteral("TFieldType"),
        QStringLiteral("ftUnknown, ftString, ftSmallint, ftInteger, ftWord,ftBoolean, ftFloat, "
                       "ftCurrency, ftBCD, ftDate, ftTime, ftDateTime,ftBytes, ftVarBytes, ftAutoInc, "
                       "ftBlob, ftMemo, ftGraphic, ftFmtMemo,ftParadoxOle, ftDBaseOle, ftTypedBinary, "
                       "ftCursor, ftFixedChar, ftWideString,ftLargeint, ftADT, ftArray, ftReference, "
                       "ftDataSet, ftOraBlob, ftOraClob,ftVariant, ftInterface, ftIDispatch, ftGuid, "
                       "ftTimeStamp, ftFMTBcd"));
    AScript->AddEnum(QStringLiteral("TBlobStreamMode"), QStringLiteral("bmRead, bmWrite, bmReadWrite"));
    // These two are sets, whose script values setBits turns into masks; both the Locate call and
    // the FilterOptions property keep only their two low bits.
    AScript->AddEnumSet(QStringLiteral("TLocateOptions"), QStringLiteral("loCaseInsensitive, loPartialKey"));
    AScript->AddEnumSet(QStringLiteral("TFilterOptions"),
                        QStringLiteral("foCaseInsensitive, foNoPartialCompare"));
    AScript->AddEnum(QStringLiteral("TParamType"),
                     QStringLiteral("ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult"));
    // Calls, gets and sets of every registered class are routed to the table's dispatchers;
    // methodsFromTable answers true for every class, and properties are taken from the table too.
    ModuleDispatchers dispatchers(Dispatch::call, Dispatch::get, Dispatch::set);
    dispatchers.methodsFromTable = [](const HostClass*) { return true; };
    dispatchers.propertiesFromTable = true;
    for (const ClassEntry& entry : table().entries()) {
        // TBookmark is declared as a Variant type just before TDataSet is registered, because
        // GetBookmark and GotoBookmark name it; exactly one entry matches dataSetClass, so it is
        // declared once.
        if (&entry.cls() == &dataSetClass())
            AScript->AddType(QStringLiteral("TBookmark"), fvtVariant);
        // Each class is registered with the shared dispatchers and a pointer to the same table the
        // dispatchers read from.
        ClassTable::registerClass(AScript, entry, dispatchers, &table());
    }
}

} // namespace mb::data_rtti
