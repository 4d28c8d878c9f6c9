#pragma once

// The descriptions of the data-set classes that scripts see, with their
// published properties and events.

#include "engine/modules/data/FieldTypes.h"
#include "engine/objects/HostClass.h"

namespace mb {

const HostClass&
fieldClass(); // TField: FieldName, DisplayLabel, DisplayWidth, Index, ReadOnly, Required, Visible; OnGetText
const HostClass& fieldsClass();        // TFields
const HostClass& stringFieldClass();   // TStringField
const HostClass& numericFieldClass();  // TNumericField
const HostClass& integerFieldClass();  // TIntegerField
const HostClass& smallintFieldClass(); // TSmallintField
const HostClass& wordFieldClass();     // TWordField
const HostClass& autoIncFieldClass();  // TAutoIncField
const HostClass& floatFieldClass();    // TFloatField
const HostClass& currencyFieldClass(); // TCurrencyField
const HostClass& booleanFieldClass();  // TBooleanField
const HostClass& dateTimeFieldClass(); // TDateTimeField
const HostClass& dateFieldClass();     // TDateField
const HostClass& timeFieldClass();     // TTimeField
const HostClass& binaryFieldClass();   // TBinaryField
const HostClass& bytesFieldClass();    // TBytesField
const HostClass& varBytesFieldClass(); // TVarBytesField
const HostClass& bcdFieldClass();      // TBCDField
const HostClass& blobFieldClass();     // TBlobField
const HostClass& memoFieldClass();     // TMemoField
const HostClass& graphicFieldClass();  // TGraphicField
const HostClass& fieldDefClass();      // TFieldDef: Name, DataType, Size, Required
const HostClass& fieldDefsClass();     // TFieldDefs
const HostClass& dataSourceClass();    // TDataSource: DataSet, Enabled, AutoEdit
const HostClass& dataSetClass();       // TDataSet: its notification and filter events
const HostClass& paramClass();         // TParam: Name, DataType, ParamType, Value
const HostClass& paramsClass();        // TParams

// The class of the fields made for a type (TLargeintField and
// TVariantField are not registered: scripts see them as TField).
const HostClass* fieldClassFor(FieldType type);

} // namespace mb
