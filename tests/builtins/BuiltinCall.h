#pragma once

#include "engine/builtins/BuiltinFunctions.h"
#include "engine/values/ScriptError.h"
#include "shared/locale/FormatSettings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace mbtest {

// Arguments held in a vector; var arguments are written back into it.
class ArgList : public mb::BuiltinArgs {
public:
    explicit ArgList(std::vector<mb::Variant> values) : values_(std::move(values)) {}
    mb::Variant get(int index) const override { return values_.at(static_cast<std::size_t>(index)); }
    void set(int index, const mb::Variant& value) override {
        values_.at(static_cast<std::size_t>(index)) = value;
    }
    const mb::Variant& operator[](int index) const { return values_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<mb::Variant> values_;
};

// Calls a built-in function by its upper-case name through the dispatcher
// that answers it.
mb::Variant callBuiltin(const QString& name, ArgList& args);
mb::Variant callBuiltin(const QString& name, std::vector<mb::Variant> args);

// The message of the error a call raises ("" when it raises none); the class
// name goes to *className.
QString errorOf(const QString& name, std::vector<mb::Variant> args, QString* className = nullptr);

// Settings of a comma-decimal locale: "," for decimals, "." for thousands
// and dates (dd.mm.yyyy), German names, the euro after the amount.
mb::FormatSettings commaSettings();

// The two settings records the locale-dependent tables run in.
enum class Locale { C, Comma };
inline const char* localeName(Locale l) {
    return l == Locale::C ? "C" : "Comma";
}

// Installs the settings of a locale for one test and forgets them after it.
class LocaleTest : public ::testing::TestWithParam<Locale> {
protected:
    void SetUp() override {
        mb::setFormatSettings(GetParam() == Locale::C ? mb::FormatSettings::english() : commaSettings());
    }
    void TearDown() override { mb::resetFormatSettings(); }
    bool comma() const { return GetParam() == Locale::Comma; }
    // The expectation for the current locale.
    const char* pick(const char* c, const char* commaText) const { return comma() ? commaText : c; }
};

// Installs the C settings for tests that do not depend on the locale.
class CLocaleTest : public ::testing::Test {
protected:
    void SetUp() override { mb::setFormatSettings(mb::FormatSettings::english()); }
    void TearDown() override { mb::resetFormatSettings(); }
};

std::string printLocale(const ::testing::TestParamInfo<Locale>& info);

} // namespace mbtest

namespace mb {
// Readable values in gtest messages.
void PrintTo(const Variant& v, std::ostream* os);
} // namespace mb
