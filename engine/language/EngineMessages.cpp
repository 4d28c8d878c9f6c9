/*
 * Builds the text of each engine message from a fixed table and wraps it in a ScriptError, which
 * the raise functions throw.
 */
#include "engine/language/EngineMessages.h"

#include <array>

namespace mb {

namespace {

// Holds one text per EngineMessage in enum order; the enum starts at 1, so message n reads entry n
// - 1.
constexpr std::array<const char*, 17> kTexts = {
    "Language '%s' not found",
    "Invalid language definition",
    "Identifier redeclared: ",
    "Unknown type: ",
    "Incompatible types",
    "Undeclared identifier: ",
    "Class type required",
    "Index required",
    "Strings doesn't have properties or methods",
    "Class %s does not have a default property",
    "Array type required",
    "Variable required",
    "Not enough actual parameters",
    "Too many actual parameters",
    "Left side cannot be assigned to",
    "For loop variable must be numeric variable",
    "Event handler must be a procedure",
};

} // namespace

QString engineMessageText(EngineMessage message, const QString& name) {
    // For example, LanguageNotFound (1) reads entry 0.
    QString text = QString::fromLatin1(kTexts[static_cast<std::size_t>(message) - 1]);
    // Messages with %s get the name in its place, and identifier messages get it quoted after the
    // colon, so UnknownType with Foo gives "Unknown type: 'Foo'".
    switch (message) {
    case EngineMessage::LanguageNotFound:
    case EngineMessage::NoDefaultProperty:
        text.replace(QLatin1StringView("%s"), name);
        break;
    case EngineMessage::IdentifierRedeclared:
    case EngineMessage::UnknownType:
    case EngineMessage::UndeclaredIdentifier:
        text += u'\'' + name + u'\'';
        break;
    default:
        break;
    }
    return text;
}

ScriptError engineError(EngineMessage message, const QString& name) {
    return ScriptError(engineMessageText(message, name));
}

void raiseEngineError(EngineMessage message, const QString& name) {
    throw engineError(message, name);
}

void raiseIncompatibleTypes(const QString& targetType, const QString& sourceType) {
    // Gives, for example, "Incompatible types: 'Integer', 'String'", with the target first.
    throw ScriptError(engineMessageText(EngineMessage::IncompatibleTypes) + QStringLiteral(": '") +
                      targetType + QStringLiteral("', '") + sourceType + u'\'');
}

} // namespace mb
