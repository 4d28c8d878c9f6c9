// The XML element and document as scripts use them, and their ownership.
#include "BuiltinCall.h"
#include "ScriptClasses.h"

#include "engine/modules/core/TStringList.h"
#include "engine/xml/TfsXMLDocument.h"

using mb::Variant;
using namespace mbtest;

namespace {

// Find and FindItem differ on a missing name. Find only reports an index, -1 when absent. FindItem
// creates the child and returns it. Later lookups ignore case: "CONFIG" and "Config" both reach
// the child made for "config", and Count stays 1.
TEST(XmlClasses, FindItemAddsAMissingChild) {
    ScriptClasses s;
    Variant item = s.create("TfsXMLItem");
    // Find leaves the tree as it is; Count is still 0 here.
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Find", {Variant("config")}).toInt32(), -1);
    Variant found = s.call(item, "TfsXMLItem", "FindItem", {Variant("config")});
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Count").toInt32(), 1);
    EXPECT_EQ(s.call(found, "TfsXMLItem", "Name").toString(), "config");
    // rawInt compares object identity, so the upper-case lookup returns the existing child rather
    // than adding a second one.
    EXPECT_EQ(s.call(item, "TfsXMLItem", "FindItem", {Variant("CONFIG")}).rawInt(), found.rawInt());
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Find", {Variant("Config")}).toInt32(), 0);
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Count").toInt32(), 1);
    EXPECT_EQ(s.call(found, "TfsXMLItem", "Parent").rawInt(), item.rawInt());
    // Root follows Parent links to the top; with a single level that top is item itself.
    EXPECT_EQ(s.call(found, "TfsXMLItem", "Root").rawInt(), item.rawInt());
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Items", {Variant(0)}).rawInt(), found.rawInt());
    // Only the top element is freed here; its child goes with it, as the ownership tests below
    // show.
    s.call(item, "TObject", "Free");
}

// Prop is an indexed property: the attribute name travels in the trailing argument list of assign
// and call.
TEST(XmlClasses, PropertiesAndAttributes) {
    ScriptClasses s;
    Variant item = s.create("TfsXMLItem");
    s.assign(item, "TfsXMLItem", "Name", Variant("host"));
    s.assign(item, "TfsXMLItem", "Prop", Variant("a \"quoted\" <value>"), {Variant("title")});
    s.assign(item, "TfsXMLItem", "Prop", Variant("22"), {Variant("port")});
    // The attribute is found by the name "TITLE" although it was set as "title", and quotes and
    // angle brackets come back unchanged.
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Prop", {Variant("TITLE")}).toString(), "a \"quoted\" <value>");
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Prop", {Variant("port")}).toString(), "22");
    // A missing attribute reads as an empty string rather than raising.
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Prop", {Variant("none")}).toString(), "");
    // Text renders the element with its attributes in name="value" form.
    EXPECT_TRUE(s.call(item, "TfsXMLItem", "Text").toString().contains("port=\"22\""));
    // Data holds a signed integer; -42 survives the round trip.
    s.assign(item, "TfsXMLItem", "Data", Variant(-42));
    EXPECT_EQ(s.call(item, "TfsXMLItem", "Data").toInt32(), -42);
    // With no children, Items(0) raises EListError naming the index instead of returning nil.
    EXPECT_EQ(raisedBy([&] { s.call(item, "TfsXMLItem", "Items", {Variant(0)}); }),
              "EListError: List index out of bounds (0)");
    s.call(item, "TObject", "Free");
}

TEST(XmlClasses, AddItemMovesAndRefusesCycles) {
    ScriptClasses s;
    Variant a = s.create("TfsXMLItem");
    Variant b = s.create("TfsXMLItem");
    // Add makes a new child of a and returns it; the grandchild is made under that child.
    Variant child = s.call(a, "TfsXMLItem", "Add");
    Variant grandchild = s.call(child, "TfsXMLItem", "Add");
    // AddItem on an element that already has a parent moves it. a drops to 0 children, b gains 1,
    // and the grandchild travels along under child.
    s.call(b, "TfsXMLItem", "AddItem", {child});
    EXPECT_EQ(s.call(a, "TfsXMLItem", "Count").toInt32(), 0);
    EXPECT_EQ(s.call(b, "TfsXMLItem", "Count").toInt32(), 1);
    EXPECT_EQ(s.call(child, "TfsXMLItem", "Parent").rawInt(), b.rawInt());
    const QString cycle =
        QStringLiteral("Exception: Cannot make an element a child of itself or of its descendants");
    // After the move the chain is b, child, grandchild. Adding b under its own grandchild would
    // close a loop, so the call is refused with the same message as adding b to itself. InsertItem
    // applies the same check.
    EXPECT_EQ(raisedBy([&] { s.call(grandchild, "TfsXMLItem", "AddItem", {b}); }), cycle);
    EXPECT_EQ(raisedBy([&] { s.call(b, "TfsXMLItem", "AddItem", {b}); }), cycle);
    EXPECT_EQ(raisedBy([&] { s.call(b, "TfsXMLItem", "InsertItem", {Variant(0), b}); }), cycle);
    Variant first = s.create("TfsXMLItem");
    // InsertItem at 0 places the new element ahead of the moved child, so Items(0) is first.
    s.call(b, "TfsXMLItem", "InsertItem", {Variant(0), first});
    EXPECT_EQ(s.call(b, "TfsXMLItem", "Items", {Variant(0)}).rawInt(), first.rawInt());
    Variant late = s.create("TfsXMLItem");
    // b has 2 children, so index 5 is out of range and raises EListError with that index.
    EXPECT_EQ(raisedBy([&] {
                  s.call(b, "TfsXMLItem", "InsertItem", {Variant(5), late});
              }),
              "EListError: List index out of bounds (5)");
    // The failed insert leaves late without a parent (Parent reads 0). That is why it is freed on
    // its own below.
    EXPECT_EQ(s.call(late, "TfsXMLItem", "Parent").toInt32(), 0);
    // Only the top-level elements are freed; first, child and grandchild belong to b and go with
    // it.
    for (const Variant& o : {a, b, late})
        s.call(o, "TObject", "Free");
}

TEST(XmlClasses, FreeingElementsDetachesThem) {
    ScriptClasses s;
    Variant parent = s.create("TfsXMLItem");
    Variant one = s.call(parent, "TfsXMLItem", "Add");
    Variant two = s.call(parent, "TfsXMLItem", "Add");
    Variant deep = s.call(two, "TfsXMLItem", "Add");
    // Freeing a child removes it from its parent's list: 2 children become 1.
    s.call(one, "TObject", "Free"); // a child leaves its parent
    EXPECT_EQ(s.call(parent, "TfsXMLItem", "Count").toInt32(), 1);
    // Clear frees the remaining child and its descendants. Afterwards, calls on two, or a Free on
    // deep, are reported as EInvalidPointer.
    s.call(parent, "TfsXMLItem", "Clear");
    EXPECT_EQ(raisedBy([&] { s.call(two, "TfsXMLItem", "Count"); }),
              "EInvalidPointer: Invalid object reference");
    EXPECT_EQ(raisedBy([&] { s.call(deep, "TObject", "Free"); }),
              "EInvalidPointer: Invalid object reference");
    s.call(parent, "TObject", "Free");
}

TEST(XmlClasses, DocumentsThroughStreamsAndFiles) {
    ScriptClasses s;
    Variant doc = s.create("TfsXMLDocument");
    // A new document hands out a root element at once; the tree is built under it.
    Variant root = s.call(doc, "TfsXMLDocument", "Root");
    s.assign(root, "TfsXMLItem", "Name", Variant("settings"));
    Variant entry = s.call(root, "TfsXMLItem", "Add");
    s.assign(entry, "TfsXMLItem", "Name", Variant("entry"));
    s.assign(entry, "TfsXMLItem", "Prop", Variant("Grüße & more"), {Variant("value")});

    Variant stream = s.create("TMemoryStream");
    // Four bytes are put ahead of the document. The save lands after them, so Size must exceed 4.
    s.call(stream, "TStream", "Write", {Variant("ab"), Variant(4)}); // the document follows these bytes
    s.call(doc, "TfsXMLDocument", "SaveToStream", {stream});
    const qint64 size = s.call(stream, "TStream", "Size").toInt64();
    EXPECT_GT(size, 4);
    // Loading starts at Position 4, past those bytes, so LoadFromStream reads from the current
    // position.
    s.assign(stream, "TStream", "Position", Variant(4));
    Variant copy = s.create("TfsXMLDocument");
    s.call(copy, "TfsXMLDocument", "LoadFromStream", {stream});
    Variant copyRoot = s.call(copy, "TfsXMLDocument", "Root");
    EXPECT_EQ(s.call(copyRoot, "TfsXMLItem", "Name").toString(), "settings");
    Variant copied = s.call(copyRoot, "TfsXMLItem", "FindItem", {Variant("entry")});
    // The non-ASCII letters and the ampersand survive the save and load. The expected value is
    // built with fromUtf8 to match the source literal.
    EXPECT_EQ(s.call(copied, "TfsXMLItem", "Prop", {Variant("value")}).toString(),
              QString::fromUtf8("Grüße & more"));

    TempDir dir;
    const QString path = dir.filePath("doc.xml");
    s.call(doc, "TfsXMLDocument", "SaveToFile", {Variant(path)});
    Variant fromFile = s.create("TfsXMLDocument");
    s.call(fromFile, "TfsXMLDocument", "LoadFromFile", {Variant(path)});
    // The single child of the root survives the round trip through a file.
    EXPECT_EQ(s.call(s.call(fromFile, "TfsXMLDocument", "Root"), "TfsXMLItem", "Count").toInt32(), 1);
    // Only the part before the first colon, the exception class, is compared.
    EXPECT_EQ(raisedBy([&] {
                  s.call(fromFile, "TfsXMLDocument", "LoadFromFile", {Variant(dir.filePath("none"))});
              }).section(':', 0, 0),
              "EFOpenError");
    for (const Variant& o : {doc, stream, copy, fromFile})
        s.call(o, "TObject", "Free");
}

// What a document cannot carry is refused where the script sets it, and a
// tree with an element it cannot name is not saved: nothing is lost quietly.
TEST(XmlClasses, NamesAndTextTheFormatCannotCarryAreRefused) {
    // Each refused setter must leave the tree as it was. Only a tree in which every element can be
    // named is saved.
    ScriptClasses s;
    Variant doc = s.create("TfsXMLDocument");
    Variant root = s.call(doc, "TfsXMLDocument", "Root");
    s.assign(root, "TfsXMLItem", "Name", Variant("r"));
    Variant child = s.call(root, "TfsXMLItem", "Add");
    s.assign(child, "TfsXMLItem", "Name", Variant("c"));
    // An invalid name is refused when it is assigned; the root keeps "r", checked below.
    EXPECT_TRUE(raisedBy([&] { s.assign(root, "TfsXMLItem", "Name", Variant("x/")); })
                    .startsWith("Exception: Invalid XML name \"x/\""));
    // FindItem checks the name before it would create a child, so Count stays 1.
    EXPECT_TRUE(raisedBy([&] { s.call(root, "TfsXMLItem", "FindItem", {Variant("a b")}); })
                    .startsWith("Exception: Invalid XML name \"a b\""));
    // Attribute names are checked against the same rule as element names.
    EXPECT_TRUE(raisedBy([&] { s.assign(root, "TfsXMLItem", "Prop", Variant("v"), {Variant("k=")}); })
                    .startsWith("Exception: Invalid XML name \"k=\""));
    // Assigning Text is checked too, and reported as invalid attribute text.
    EXPECT_TRUE(raisedBy([&] { s.assign(root, "TfsXMLItem", "Text", Variant("t/")); })
                    .startsWith("Exception: Invalid XML attribute text \"t/\""));
    EXPECT_EQ(s.call(root, "TfsXMLItem", "Name").toString(), "r");
    EXPECT_EQ(s.call(root, "TfsXMLItem", "Count").toInt32(), 1);

    // Add gives a child with an empty name; no setter saw it, so only the save can catch it.
    Variant unnamed = s.call(child, "TfsXMLItem", "Add");
    Variant stream = s.create("TMemoryStream");
    // The whole save is refused and the stream stays at size 0, so no partial document is written
    // before the error.
    EXPECT_TRUE(raisedBy([&] { s.call(doc, "TfsXMLDocument", "SaveToStream", {stream}); })
                    .startsWith("Exception: Invalid XML name \"\""));
    EXPECT_EQ(s.call(stream, "TStream", "Size").toInt64(), 0);
    s.assign(unnamed, "TfsXMLItem", "Name", Variant("named"));
    s.call(doc, "TfsXMLDocument", "SaveToStream", {stream});
    // Position 0 this time, since nothing preceded this save in the stream.
    s.assign(stream, "TStream", "Position", Variant(0));
    Variant copy = s.create("TfsXMLDocument");
    s.call(copy, "TfsXMLDocument", "LoadFromStream", {stream});
    // The copy is walked root, c, then the once-unnamed element.
    Variant copyChild = s.call(s.call(copy, "TfsXMLDocument", "Root"), "TfsXMLItem", "Items", {Variant(0)});
    EXPECT_EQ(s.call(s.call(copyChild, "TfsXMLItem", "Items", {Variant(0)}), "TfsXMLItem", "Name").toString(),
              "named");
    for (const Variant& o : {doc, stream, copy})
        s.call(o, "TObject", "Free");
}

TEST(XmlClasses, ADocumentsRootLeavesItWhenFreedOrMoved) {
    ScriptClasses s;
    Variant doc = s.create("TfsXMLDocument");
    Variant root = s.call(doc, "TfsXMLDocument", "Root");
    s.call(root, "TfsXMLItem", "Add");
    // Freeing the document's root detaches it from the document. The next Root call then yields a
    // new, empty element.
    s.call(root, "TObject", "Free");
    Variant fresh = s.call(doc, "TfsXMLDocument", "Root");
    EXPECT_NE(fresh.rawInt(), root.rawInt());
    EXPECT_EQ(s.call(fresh, "TfsXMLItem", "Count").toInt32(), 0);
    EXPECT_EQ(raisedBy([&] { s.call(root, "TfsXMLItem", "Count"); }),
              "EInvalidPointer: Invalid object reference");

    // A root added elsewhere belongs to its new parent; the document starts again.
    Variant holder = s.create("TfsXMLItem");
    // Moving the current root under another element has the same effect: the document creates yet
    // another root.
    s.call(holder, "TfsXMLItem", "AddItem", {fresh});
    EXPECT_EQ(s.call(fresh, "TfsXMLItem", "Parent").rawInt(), holder.rawInt());
    Variant third = s.call(doc, "TfsXMLDocument", "Root");
    EXPECT_NE(third.rawInt(), fresh.rawInt());
    // Freeing the document frees only its current root, third. fresh now belongs to holder and
    // lives on.
    s.call(doc, "TObject", "Free");
    EXPECT_EQ(raisedBy([&] { s.call(third, "TfsXMLItem", "Count"); }),
              "EInvalidPointer: Invalid object reference");
    EXPECT_EQ(s.call(holder, "TfsXMLItem", "Count").toInt32(), 1); // the moved root lives on
    // Freeing holder frees fresh with it.
    s.call(holder, "TObject", "Free");
    EXPECT_EQ(raisedBy([&] { s.call(fresh, "TfsXMLItem", "Count"); }),
              "EInvalidPointer: Invalid object reference");
}

TEST(Ownership, FreeDestroysOnlyWhatTheScriptMayFree) {
    ScriptClasses s;
    // A host's own object (not made by the script, owned by nobody) stays.
    mb::TStringList hostList;
    // The list lives on the stack and was not made by the script, so Free must not destroy it.
    Variant host = Variant::fromObject(&hostList);
    EXPECT_EQ(raisedBy([&] { s.call(host, "TObject", "Free"); }),
              "EInvalidPointer: The TStringList belongs to its owner and cannot be freed");
    // The refused Free left the list usable.
    EXPECT_EQ(s.call(host, "TStrings", "Count").toInt32(), 0);
    // Free on nil does nothing; Free reaches the TObject branch for any class.
    EXPECT_EQ(raisedBy([&] { s.call(Variant(0), "TObject", "Free"); }), "");
    Variant mine = s.create("TMemoryStream");
    // Objects made through create are marked script-owned, which is what allows Free to destroy
    // them.
    EXPECT_TRUE(mine.toObject()->scriptOwned());
    // Free reached through the TMemoryStream class name works the same as through TObject.
    s.call(mine, "TMemoryStream", "Free");
    EXPECT_EQ(raisedBy([&] { s.call(mine, "TObject", "Free"); }),
              "EInvalidPointer: Invalid object reference");
}

} // namespace
