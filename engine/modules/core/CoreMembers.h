#pragma once

#include "engine/modules/ClassMember.h"

#include <vector>

namespace mb {

// The members of the core classes, one table per class (in the source file
// of its family).
std::span<const ClassMember> objectMembers();       // TObject
std::span<const ClassMember> persistentMembers();   // TPersistent
std::span<const ClassMember> collectionMembers();   // TCollection
std::span<const ClassMember> listMembers();         // TList
std::span<const ClassMember> componentMembers();    // TComponent
std::span<const ClassMember> stringsMembers();      // TStrings
std::span<const ClassMember> stringListMembers();   // TStringList
std::span<const ClassMember> streamMembers();       // TStream
std::span<const ClassMember> fileStreamMembers();   // TFileStream
std::span<const ClassMember> memoryStreamMembers(); // TMemoryStream
std::span<const ClassMember> xmlItemMembers();      // TfsXMLItem
std::span<const ClassMember> xmlDocumentMembers();  // TfsXMLDocument
std::span<const ClassMember> fmxObjectMembers();    // TFmxObject

// The classes in registration order with their ancestors and members.
const std::vector<ClassEntry>& coreClassTable();

} // namespace mb
