#pragma once

#include "engine/values/ScriptError.h"

#include <QString>

namespace mb {

// The engine's fixed messages. All are raised as ScriptError of the class
// "Exception"; the front end turns them into ErrorMsg during Compile.
enum class EngineMessage {
    LanguageNotFound = 1,     // Language '%s' not found
    InvalidLanguage,          // Invalid language definition
    IdentifierRedeclared,     // Identifier redeclared: 'name'
    UnknownType,              // Unknown type: 'name'
    IncompatibleTypes,        // Incompatible types[: 'target', 'source']
    UndeclaredIdentifier,     // Undeclared identifier: 'name'
    ClassTypeRequired,        // Class type required
    IndexRequired,            // Index required
    StringsHaveNoMembers,     // Strings doesn't have properties or methods
    NoDefaultProperty,        // Class %s does not have a default property
    ArrayTypeRequired,        // Array type required
    VariableRequired,         // Variable required
    NotEnoughParameters,      // Not enough actual parameters
    TooManyParameters,        // Too many actual parameters
    LeftSideCannotBeAssigned, // Left side cannot be assigned to
    ForLoopVariable,          // For loop variable must be numeric variable
    EventHandlerProcedure,    // Event handler must be a procedure
};

// The message text. `name` fills the place the message has for a name: %s
// (messages 1 and 10) or the quoted name after the text (3, 4 and 6).
QString engineMessageText(EngineMessage message, const QString& name = {});
ScriptError engineError(EngineMessage message, const QString& name = {});
[[noreturn]] void raiseEngineError(EngineMessage message, const QString& name = {});
// "Incompatible types: 'target', 'source'" for assignments and arguments.
[[noreturn]] void raiseIncompatibleTypes(const QString& targetType, const QString& sourceType);

} // namespace mb
