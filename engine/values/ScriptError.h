#pragma once

#include <QString>

#include <exception>
#include <string>

namespace mb {

// The engine's errors. Every error that a script's try ... except can catch is
// a ScriptError: it carries the script-visible class name (what
// ExceptionClassName reads) and the message (what ExceptionMessage reads).
// Host call-backs raise it too, with any class name they choose.
class ScriptError : public std::exception {
public:
    ScriptError(QString className, QString message);
    // A general error of the class "Exception".
    explicit ScriptError(QString message);

    const QString& className() const { return className_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString className_;
    QString message_;
    std::string what_;
};

// The fixed errors of the value type, the handle table and the interpreter.
// One table (ScriptError.cpp) holds their class names and texts; %1 and %2 in
// a text are replaced by the arguments.
enum class ErrorKind {
    General,          // Exception: the message as given
    InvalidInteger,   // EConvertError: '%1' is not a valid integer value
    InvalidFloat,     // EConvertError: '%1' is not a valid floating point value
    InvalidDate,      // EConvertError: '%1' is not a valid date and time
    InvalidBoolean,   // EConvertError: '%1' is not a valid boolean value
    VariantCast,      // EVariantTypeCastError: Could not convert variant of type (%1) into type (%2)
    InvalidVariantOp, // EVariantInvalidOpError: Invalid variant operation
    RangeError,       // ERangeError: Range check error
    IntOverflow,      // EIntOverflow: Integer overflow
    DivByZero,        // EDivByZero: Division by zero
    ZeroDivide,       // EZeroDivide: Floating point division by zero
    InvalidOp,        // EInvalidOp: Invalid floating point operation
    FloatOverflow,    // EOverflow: Floating point overflow
    StringIndex,      // ERangeError: String index out of range (%1)
    EmptyChar,        // EConvertError: Cannot assign an empty string to a character
    ArrayIndex,       // EVariantBadIndexError: Variant or safe array index out of bounds
    ArrayCreate,      // EVariantArrayCreateError: Error creating variant or safe array
    ArrayRequired,    // EVariantInvalidArgError: Variant is not an array
    ListIndex,        // EListError: List index out of bounds (%1)
    StringListIndex,  // EStringListError: List index out of bounds (%1)
    Duplicates,       // EStringListError: String list does not allow duplicates
    FileOpen,         // EFOpenError: Cannot open file "%1". %2
    FileCreate,       // EFCreateError: Cannot create file "%1". %2
    InvalidObject,    // EInvalidPointer: Invalid object reference
    NilObject,        // EInvalidPointer: Invalid object reference (nil)
    NotConstructed,   // EInvalidPointer: Object is not constructed
    InvalidCast,      // EInvalidCast: Invalid class typecast
    NoConstructor,    // EInvalidPointer: Class %1 cannot be constructed
    TooManyObjects,   // EOutOfResources: Too many objects
    StackOverflow,    // EStackOverflow: Stack overflow
    OutOfMemory,      // EOutOfMemory: Out of memory
};

ScriptError makeError(ErrorKind kind, const QString& arg1 = {}, const QString& arg2 = {});
// The exception being handled, as a script sees it: a ScriptError as it is;
// whatever else host code or a library raised (the standard exceptions, out
// of memory, types the engine does not know) as a script error with a
// readable message. Only inside a catch handler.
ScriptError currentScriptError();
[[noreturn]] void raiseError(ErrorKind kind, const QString& arg1 = {}, const QString& arg2 = {});
// The class name and the raw text (with %1, %2) of a kind.
QString errorClassName(ErrorKind kind);
QString errorText(ErrorKind kind);

} // namespace mb
