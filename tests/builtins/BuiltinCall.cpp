/*
 * Helpers for the built-in tests. callBuiltin finds a name in the category table and hands it to
 * its category's dispatcher, or to the Other dispatcher when the entry is answered by it, and
 * errorOf keeps the message of a ScriptError the call raises. A global gtest environment creates
 * the global script before any test runs.
 */
#include "BuiltinCall.h"

#include "engine/modules/ScriptModules.h"

#include <ostream>

namespace mbtest {

mb::Variant callBuiltin(const QString& name, ArgList& args) {
    // The first entry whose name equals the given one, compared exactly, decides the dispatcher,
    // and the rest of the table is not searched.
    for (const mb::BuiltinCategoryInfo& category : mb::builtinCategories())
        for (const mb::BuiltinFunction& f : category.functions)
            if (name == QLatin1StringView(f.name))
                return mb::dispatchBuiltin(f.answeredByOther ? mb::BuiltinCategory::Other : category.id, name,
                                           args);
    // ADD_FAILURE fails the test but lets it go on, so the caller gets an empty Variant instead of
    // a result.
    ADD_FAILURE() << "no built-in function " << name.toStdString();
    return {};
}

mb::Variant callBuiltin(const QString& name, std::vector<mb::Variant> args) {
    ArgList list(std::move(args));
    return callBuiltin(name, list);
}

QString errorOf(const QString& name, std::vector<mb::Variant> args, QString* className) {
    // Only ScriptError is caught; any other exception leaves the helper, and a call that succeeds
    // gives "" just like an error with an empty message.
    try {
        callBuiltin(name, std::move(args));
    } catch (const mb::ScriptError& e) {
        if (className != nullptr)
            *className = e.className();
        return e.message();
    }
    return {};
}

mb::FormatSettings commaSettings() {
    mb::FormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u':';
    // The "/" of the date formats stands for DateSeparator, so a date prints as 05.03.2024 in the
    // conversion tests.
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.CurrencyString = QStringLiteral("€");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    const char16_t* days[] = {u"Sonntag",    u"Montag",  u"Dienstag", u"Mittwoch",
                              u"Donnerstag", u"Freitag", u"Samstag"};
    const char16_t* months[] = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                                u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
    for (int i = 0; i < 7; ++i) {
        fs.LongDayNames[static_cast<std::size_t>(i)] = QString::fromUtf16(days[i]);
        // Short names are prefixes of the long ones: two letters for days ("So") and three for
        // months ("Mär").
        fs.ShortDayNames[static_cast<std::size_t>(i)] = QString::fromUtf16(days[i]).left(2);
    }
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[static_cast<std::size_t>(i)] = QString::fromUtf16(months[i]);
        fs.ShortMonthNames[static_cast<std::size_t>(i)] = QString::fromUtf16(months[i]).left(3);
    }
    return fs;
}

namespace {

// The global script registers the built-in modules, and with them every
// class description, before any test makes objects of those classes.
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { mb::ScriptGlobalUnit(); }
};

const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

std::string printLocale(const ::testing::TestParamInfo<Locale>& info) {
    return localeName(info.param);
}

} // namespace mbtest

namespace mb {

void PrintTo(const Variant& v, std::ostream* os) {
    QString text;
    try {
        // Arrays and Null get fixed words, and a value whose conversion raises a ScriptError
        // prints "?" instead of ending the test.
        text = v.isArray() ? QStringLiteral("<array>") : v.isNull() ? QStringLiteral("Null") : v.toString();
    } catch (const ScriptError&) {
        text = QStringLiteral("?");
    }
    *os << "Variant(tag " << v.varType() << ", \"" << text.toStdString() << "\")";
}

} // namespace mb
