// Fields of every type: the class a definition makes, how values are kept
// and read back, Nulls, conversions and the writes that are refused.
#include "DataFixtures.h"

#include "engine/modules/data/DataClasses.h"
#include "shared/locale/DateTimeText.h"
#include "shared/locale/FormatSettings.h"

using namespace datatest;
using mb::FieldType;
using mb::Variant;

namespace {

// Sets English format settings for each test so numbers, dates and booleans read back as the
// expected texts, and restores the defaults afterwards.
class Fields : public ::testing::Test {
protected:
    void SetUp() override { mb::setFormatSettings(mb::FormatSettings::english()); }
    void TearDown() override { mb::resetFormatSettings(); }
};

TEST_F(Fields, EachTypeMakesItsClassAndKeepsItsKindOfValue) {
    // A date is a day number and the time of day its fraction; moment is day plus three quarters
    // of a day, which the date, time and date-time cases split differently.
    const double day = *mb::encodeDate(2024, 3, 5);
    const double moment = day + 0.75; // 18:00
    struct Case {
        FieldType type;
        int size;
        Variant written;
        const char* cls;
        // Expected text after writing: a string field of size 5 cuts "abcdefg" to "abcde",
        // currency rounds 1.23456 to four places as 1.2346, a date field keeps only the day of
        // moment and a time field only its 0.75, and "true" reads back as "True".
        QString asString;
    } cases[] = {
        {FieldType::ftString, 5, Variant("abcdefg"), "TStringField", "abcde"},
        {FieldType::ftFixedChar, 0, Variant("x y"), "TStringField", "x y"},
        {FieldType::ftWideString, 0, Variant(u"\u00e9t\u00e9"), "TStringField",
         QString::fromUtf16(u"\u00e9t\u00e9")},
        {FieldType::ftGuid, 0, Variant("{1}"), "TStringField", "{1}"},
        {FieldType::ftSmallint, 0, Variant("-12"), "TSmallintField", "-12"},
        {FieldType::ftInteger, 0, Variant(42.0), "TIntegerField", "42"},
        {FieldType::ftWord, 0, Variant(65535), "TWordField", "65535"},
        {FieldType::ftAutoInc, 0, Variant(5), "TAutoIncField", "5"},
        {FieldType::ftLargeint, 0, Variant(1099511627776LL), "TLargeintField", "1099511627776"},
        {FieldType::ftBoolean, 0, Variant("true"), "TBooleanField", "True"},
        {FieldType::ftFloat, 0, Variant("2.5"), "TFloatField", "2.5"},
        {FieldType::ftCurrency, 0, Variant(1.23456), "TCurrencyField", "1.2346"},
        {FieldType::ftBCD, 0, Variant(7), "TBCDField", "7"},
        {FieldType::ftFMTBcd, 0, Variant(0.5), "TBCDField", "0.5"},
        {FieldType::ftDate, 0, Variant::fromDate(moment), "TDateField", mb::dateToText(day)},
        {FieldType::ftTime, 0, Variant::fromDate(moment), "TTimeField", mb::timeToText(0.75)},
        {FieldType::ftDateTime, 0, Variant::fromDate(moment), "TDateTimeField", mb::dateTimeToText(moment)},
        {FieldType::ftTimeStamp, 0, Variant::fromDate(moment), "TDateTimeField", mb::dateTimeToText(moment)},
        {FieldType::ftBytes, 0, Variant("\x01z"), "TBytesField", "\x01z"},
        {FieldType::ftVarBytes, 0, Variant("ab"), "TVarBytesField", "ab"},
        {FieldType::ftBlob, 0, Variant("blob"), "TBlobField", "blob"},
        {FieldType::ftOraBlob, 0, Variant("b"), "TBlobField", "b"},
        {FieldType::ftTypedBinary, 0, Variant("b"), "TBlobField", "b"},
        {FieldType::ftMemo, 0, Variant("line 1\nline 2"), "TMemoField", "line 1\nline 2"},
        {FieldType::ftFmtMemo, 0, Variant("m"), "TMemoField", "m"},
        {FieldType::ftOraClob, 0, Variant("m"), "TMemoField", "m"},
        {FieldType::ftGraphic, 0, Variant("gif"), "TGraphicField", "gif"},
        {FieldType::ftVariant, 0, Variant(3), "TVariantField", "3"},
    };
    // For each type it checks the class the definition makes, that this class descends from the
    // field class, the type the field reports and the text of the written value, then makes a
    // round trip through AsVariant that must keep the same text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        auto ds = makeDataSet({{"F", c.type, c.size}});
        // Looking up the lower-case f finds F, so field names are matched without regard to case.
        mb::TField& f = ds->FieldByName(QStringLiteral("f"));
        EXPECT_EQ(f.hostClass()->name(), QString::fromLatin1(c.cls));
        EXPECT_TRUE(f.hostClass()->inheritsFrom(&mb::fieldClass()));
        EXPECT_EQ(f.DataType(), c.type);
        // Written from a value of another kind in several cases, e.g. text into the Smallint and a
        // double into the Integer.
        appendRow(*ds, {c.written});
        EXPECT_EQ(f.AsString(), c.asString);
        EXPECT_FALSE(f.IsNull());
        // What AsVariant gives can be written back unchanged.
        const Variant v = f.AsVariant();
        ds->Edit();
        f.SetAsVariant(v);
        ds->Post();
        EXPECT_EQ(f.AsString(), c.asString);
    }
}

TEST_F(Fields, TypedReadsAndWritesConvert) {
    const double day = *mb::encodeDate(2024, 3, 5);
    auto ds = makeDataSet({{"S", FieldType::ftString, 20},
                           {"I", FieldType::ftInteger},
                           {"F", FieldType::ftFloat},
                           {"B", FieldType::ftBoolean},
                           {"D", FieldType::ftDate},
                           {"C", FieldType::ftCurrency}});
    ds->Append();
    // Each typed setter converts to the field's own type: integer 12 into text, "34" into an
    // integer, 1 into True, and a date text parsed under the English settings.
    ds->FieldByName("S").SetAsInteger(12);
    ds->FieldByName("I").SetAsString(QStringLiteral("34"));
    ds->FieldByName("F").SetAsInteger(3);
    ds->FieldByName("B").SetAsInteger(1);
    ds->FieldByName("D").SetAsString(mb::dateToText(day));
    // Currency keeps four decimals, so 2.123456 reads back as 2.1235.
    ds->FieldByName("C").SetAsFloat(2.123456);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("S").AsInteger(), 12);
    EXPECT_EQ(ds->FieldByName("I").AsFloat(), 34.0);
    EXPECT_EQ(ds->FieldByName("F").AsString(), "3");
    EXPECT_TRUE(ds->FieldByName("B").AsBoolean());
    EXPECT_EQ(ds->FieldByName("D").AsDateTime(), day);
    EXPECT_EQ(ds->FieldByName("C").AsCurrency(), 2.1235);
    // A date field returns its value as a date variant, not a plain number.
    EXPECT_TRUE(ds->FieldByName("D").AsVariant().isDate());

    // An empty text clears a field that does not hold text.
    ds->Edit();
    ds->FieldByName("I").SetAsString(QString());
    EXPECT_TRUE(ds->FieldByName("I").IsNull());
    // Cancel brings back the posted 34.
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("I").AsInteger(), 34);
}

TEST_F(Fields, NullsReadAsZeroFalseOrEmpty) {
    auto ds = makeDataSet({{"S", FieldType::ftString, 10},
                           {"I", FieldType::ftInteger},
                           {"B", FieldType::ftBoolean},
                           {"D", FieldType::ftDateTime}});
    // Append and Post with nothing written leave every field Null.
    ds->Append();
    ds->Post();
    // Every typed read of a Null gives the empty value of its kind: empty text, 0, 0.0, false, and
    // a date of 0.0.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        mb::TField& f = *ds->FieldAt(i);
        SCOPED_TRACE(f.FieldName.toStdString());
        EXPECT_TRUE(f.IsNull());
        EXPECT_TRUE(f.AsVariant().isNull());
        EXPECT_EQ(f.AsString(), QString());
        EXPECT_EQ(f.AsInteger(), 0);
        EXPECT_EQ(f.AsFloat(), 0.0);
        EXPECT_FALSE(f.AsBoolean());
        EXPECT_EQ(f.AsDateTime(), 0.0);
    }
}

TEST_F(Fields, RefusedWrites) {
    auto ds = makeDataSet({{"I", FieldType::ftInteger},
                           {"S", FieldType::ftSmallint},
                           {"W", FieldType::ftWord},
                           {"D", FieldType::ftDate},
                           {"R", FieldType::ftString, 5}});
    // R is read-only while the others are writable, so R's write is refused for that reason alone.
    ds->FieldByName("R").ReadOnly = true;
    ds->Append();
    struct Case {
        const char* field;
        Variant value;
        // Text that is not a number fails integer conversion, Smallint and Word writes outside
        // their ranges are refused with the range in the message, and an unreadable date fails
        // conversion.
        const char* error;
    } cases[] = {
        {"I", Variant("abc"), "EConvertError: 'abc' is not a valid integer value"},
        {"S", Variant(40000),
         "EDatabaseError: 40000 is not a valid value for field 'S'. The allowed range is -32768 to 32767"},
        {"W", Variant(-1),
         "EDatabaseError: -1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
        {"D", Variant("soon"), "EConvertError: 'soon' is not a valid date and time"},
        {"R", Variant("x"), "EDatabaseError: Field 'R' cannot be modified"},
    };
    for (const Case& c : cases) {
        mb::TField& f = ds->FieldByName(QString::fromLatin1(c.field));
        // Each refused write raises and leaves the new record's field Null.
        EXPECT_EQ(raised([&] { f.SetAsVariant(c.value); }), c.error) << c.field;
        EXPECT_TRUE(f.IsNull()) << c.field;
    }
}

TEST_F(Fields, DisplayNameWidthAndOrder) {
    auto ds = makeDataSet(
        {{"A", FieldType::ftString, 12}, {"B", FieldType::ftInteger}, {"C", FieldType::ftBoolean}});
    mb::TField& a = ds->FieldByName("A");
    // DisplayName is the field name until a DisplayLabel is set.
    EXPECT_EQ(a.DisplayName(), "A");
    a.DisplayLabel = QStringLiteral("Label");
    EXPECT_EQ(a.DisplayName(), "Label");
    // The string field's display width follows its size, 12 here, and the boolean field's is 5.
    EXPECT_EQ(a.DisplayWidth, 12);
    EXPECT_EQ(ds->FieldByName("C").DisplayWidth, 5);
    // Moving a field changes the order of Fields, not where its values are.
    appendRow(*ds, {Variant("x"), Variant(1), Variant(true)});
    // Moving A to index 2 puts it after B and C; FieldAt(2) then reads A's x, so a record's values
    // follow their fields.
    a.SetIndex(2);
    EXPECT_EQ(ds->GetFieldNames(), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(a.Index(), 2);
    EXPECT_EQ(ds->FieldAt(2)->AsString(), "x");
    // Like definitions, a field's size cannot change while the set is open.
    EXPECT_EQ(raised([&] { a.SetSize(3); }),
              "EDatabaseError: Cannot perform this operation on an open dataset");
}

TEST_F(Fields, UnsupportedTypesKeepTheSetClosed) {
    const FieldType unsupported[] = {FieldType::ftUnknown,   FieldType::ftCursor,    FieldType::ftADT,
                                     FieldType::ftArray,     FieldType::ftReference, FieldType::ftDataSet,
                                     FieldType::ftInterface, FieldType::ftIDispatch};
    for (FieldType t : unsupported) {
        mb::TDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("Ok"), FieldType::ftInteger, 0, false);
        ds.FieldDefs().Add(QStringLiteral("Odd"), t, 0, false);
        // Opening names the unsupported field; the set stays closed with no fields at all, not
        // even the valid Ok.
        EXPECT_EQ(raised([&] { ds.Open(); }), "EDatabaseError: Field 'Odd' is of an unsupported type")
            << static_cast<int>(t);
        EXPECT_FALSE(ds.Active());
        EXPECT_EQ(ds.FieldCount(), 0);
    }
}

} // namespace
