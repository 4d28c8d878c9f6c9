#pragma once

// The data-set class module: fields and their typed values, field
// definitions, data sources, data sets held in memory with navigation,
// editing, searching, filtering and bookmarks, and query parameters. Qt Core
// only; it follows the core classes (and, in MallowbrineEx, the widget
// modules) and comes before the data controls.

#include "engine/modules/TfsRTTIModule.h"

namespace mb::data_rtti {

// Registers TFieldType, TBlobStreamMode, TLocateOptions, TFilterOptions and
// TParamType, then the classes with TBookmark (a Variant type) before
// TDataSet. One method dispatcher, one getter and one setter serve them.
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

} // namespace mb::data_rtti
