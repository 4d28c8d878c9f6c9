#pragma once

// The descriptions of the core classes that scripts see. TObject is
// HostClass::root(); the others descend from it as the scripts see them.

#include "engine/objects/HostClass.h"

namespace mb {

const HostClass& persistentClass();     // TPersistent
const HostClass& collectionItemClass(); // TCollectionItem
const HostClass& collectionClass();     // TCollection
const HostClass& listClass();           // TList
const HostClass& stringsClass();        // TStrings
const HostClass& stringListClass();     // TStringList
const HostClass& streamClass();         // TStream
const HostClass& fileStreamClass();     // TFileStream
const HostClass& memoryStreamClass();   // TMemoryStream
const HostClass& componentClass();      // TComponent: Name and Tag published
const HostClass& rectFClass();          // TfsRectF: Left, Top, Right, Bottom
const HostClass& matrixClass();         // TfsMatrix: m11 ... m33
const HostClass& pointFClass();         // TfsPointF: pX, pY
const HostClass& vectorClass();         // TfsVector: pX, pY, pW
const HostClass& fmxObjectClass();      // TFmxObject: BindingName, StyleName
const HostClass& dragObjectClass();     // TfsDragObject: Source, Data, Files
const HostClass& xmlItemClass();        // TfsXMLItem
const HostClass& xmlDocumentClass();    // TfsXMLDocument

} // namespace mb
