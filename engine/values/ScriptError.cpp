/*
 * Builds and classifies the errors that scripts see. ScriptError keeps a class name and a message,
 * plus the message as a std::string for what(). makeError finds a kind's entry in a constant table
 * and fills its %1 and %2 with the arguments; raiseError throws the result. currentScriptError
 * turns whatever exception is being handled into a ScriptError, so script handlers only ever see
 * that one type.
 */
#include "engine/values/ScriptError.h"

#include "shared/text/NameInMessage.h"

#include <array>
#include <new>
#include <stdexcept>

namespace mb {

// what_ is made from message_ after the move, so both hold the same text, what_ in UTF-8. This
// relies on the members being initialised in declaration order.
ScriptError::ScriptError(QString className, QString message)
    : className_(std::move(className)), message_(std::move(message)), what_(message_.toStdString()) {}

ScriptError::ScriptError(QString message) : ScriptError(QStringLiteral("Exception"), std::move(message)) {}

namespace {

struct ErrorInfo {
    ErrorKind kind;
    const char* className;
    const char* text;
};

// The table holds one entry per ErrorKind. Their order does not matter, because info searches by
// kind.
constexpr std::array kErrors = {
    ErrorInfo{ErrorKind::General, "Exception", "%1"},
    ErrorInfo{ErrorKind::InvalidInteger, "EConvertError", "'%1' is not a valid integer value"},
    ErrorInfo{ErrorKind::InvalidFloat, "EConvertError", "'%1' is not a valid floating point value"},
    ErrorInfo{ErrorKind::InvalidDate, "EConvertError", "'%1' is not a valid date and time"},
    ErrorInfo{ErrorKind::InvalidBoolean, "EConvertError", "'%1' is not a valid boolean value"},
    ErrorInfo{ErrorKind::VariantCast, "EVariantTypeCastError",
              "Could not convert variant of type (%1) into type (%2)"},
    ErrorInfo{ErrorKind::InvalidVariantOp, "EVariantInvalidOpError", "Invalid variant operation"},
    ErrorInfo{ErrorKind::RangeError, "ERangeError", "Range check error"},
    ErrorInfo{ErrorKind::IntOverflow, "EIntOverflow", "Integer overflow"},
    ErrorInfo{ErrorKind::DivByZero, "EDivByZero", "Division by zero"},
    ErrorInfo{ErrorKind::ZeroDivide, "EZeroDivide", "Floating point division by zero"},
    ErrorInfo{ErrorKind::InvalidOp, "EInvalidOp", "Invalid floating point operation"},
    ErrorInfo{ErrorKind::FloatOverflow, "EOverflow", "Floating point overflow"},
    ErrorInfo{ErrorKind::StringIndex, "ERangeError", "String index out of range (%1)"},
    ErrorInfo{ErrorKind::EmptyChar, "EConvertError", "Cannot assign an empty string to a character"},
    ErrorInfo{ErrorKind::ArrayIndex, "EVariantBadIndexError", "Variant or safe array index out of bounds"},
    ErrorInfo{ErrorKind::ArrayCreate, "EVariantArrayCreateError", "Error creating variant or safe array"},
    ErrorInfo{ErrorKind::ArrayRequired, "EVariantInvalidArgError", "Variant is not an array"},
    ErrorInfo{ErrorKind::ListIndex, "EListError", "List index out of bounds (%1)"},
    ErrorInfo{ErrorKind::StringListIndex, "EStringListError", "List index out of bounds (%1)"},
    ErrorInfo{ErrorKind::Duplicates, "EStringListError", "String list does not allow duplicates"},
    ErrorInfo{ErrorKind::FileOpen, "EFOpenError", "Cannot open file \"%1\". %2"},
    ErrorInfo{ErrorKind::FileCreate, "EFCreateError", "Cannot create file \"%1\". %2"},
    ErrorInfo{ErrorKind::InvalidObject, "EInvalidPointer", "Invalid object reference"},
    ErrorInfo{ErrorKind::NilObject, "EInvalidPointer", "Invalid object reference (nil)"},
    ErrorInfo{ErrorKind::NotConstructed, "EInvalidPointer", "Object is not constructed"},
    ErrorInfo{ErrorKind::InvalidCast, "EInvalidCast", "Invalid class typecast"},
    ErrorInfo{ErrorKind::NoConstructor, "EInvalidPointer", "Class %1 cannot be constructed"},
    ErrorInfo{ErrorKind::TooManyObjects, "EOutOfResources", "Too many objects"},
    ErrorInfo{ErrorKind::StackOverflow, "EStackOverflow", "Stack overflow"},
    ErrorInfo{ErrorKind::OutOfMemory, "EOutOfMemory", "Out of memory"},
};

// Searches the table linearly. A kind that is not in it falls back to the first entry, the general
// error whose text is just "%1".
const ErrorInfo& info(ErrorKind kind) {
    for (const ErrorInfo& e : kErrors)
        if (e.kind == kind)
            return e;
    return kErrors[0];
}

} // namespace

QString errorClassName(ErrorKind kind) {
    return QString::fromLatin1(info(kind).className);
}
QString errorText(ErrorKind kind) {
    return QString::fromLatin1(info(kind).text);
}

ScriptError makeError(ErrorKind kind, const QString& name1, const QString& name2) {
    const ErrorInfo& e = info(kind);
    const QString arg1 = nameInMessage(name1);
    const QString arg2 = nameInMessage(name2);
    QString text = QString::fromLatin1(e.text);
    // Replace by hand: arguments may themselves contain "%1".
    qsizetype at = text.indexOf(QLatin1StringView("%1"));
    if (at >= 0)
        text.replace(at, 2, arg1);
    // The search for %2 starts after the inserted first argument, so a "%1" or "%2" inside arg1 is
    // never replaced. With arg1 "%2" and the text "(%1) into (%2)", the second argument goes only
    // into the second place. When the text has no %1, the search starts at 0.
    at = text.indexOf(QLatin1StringView("%2"), at >= 0 ? at + arg1.size() : 0);
    if (at >= 0)
        text.replace(at, 2, arg2);
    return ScriptError(QString::fromLatin1(e.className), text);
}

void raiseError(ErrorKind kind, const QString& arg1, const QString& arg2) {
    throw makeError(kind, arg1, arg2);
}

// Rethrows the exception in flight with throw;, which needs an active handler. Called outside one,
// it makes std::terminate end the program.
ScriptError currentScriptError() {
    try {
        throw;
    } catch (const ScriptError& e) {
        // ScriptError derives from std::exception, so it must be caught before the generic
        // std::exception handler below.
        return e;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc and std::length_error are caught before std::exception, so both become
        // EOutOfMemory rather than a raw library message.
        return makeError(ErrorKind::OutOfMemory);
    } catch (const std::length_error&) {
        // A container asked for more than it can hold.
        return makeError(ErrorKind::OutOfMemory);
    } catch (const std::exception& e) {
        // Other standard exceptions keep their trimmed what() text under the class "Exception". An
        // empty text becomes "Unknown error".
        const QString message = QString::fromUtf8(e.what()).trimmed();
        return ScriptError(message.isEmpty() ? QStringLiteral("Unknown error") : message);
    } catch (...) {
        // Anything not derived from std::exception has no text to show.
        return ScriptError(QStringLiteral("EExternalException"), QStringLiteral("External exception"));
    }
}

} // namespace mb
