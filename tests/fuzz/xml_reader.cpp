// The XML subset reader, as grammar documents and the intermediate form are
// read: whatever it accepts is written back and must read back the same.
#include "FuzzSupport.h"
#include "XmlTree.h"

#include "engine/values/ScriptError.h"
#include "engine/xml/TfsXMLDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    mb::TfsXMLDocument doc;
    try {
        doc.loadFromBytes(in.rest());
    } catch (const mb::ScriptError&) {
        // "Invalid file format": what was read so far stays and is used below.
    }
    for (mb::TfsXMLItem* item : fuzz::treeItems(*doc.Root())) {
        try {
            fuzz::readEveryProp(*item);
        } catch (const mb::ScriptError&) {
            // A malformed character reference is an EConvertError for whoever reads it.
        }
    }

    const QString shape = fuzz::treeShape(*doc.Root());
    doc.SetAutoIndent(size % 2 == 1);
    QByteArray saved;
    try {
        saved = doc.saveToBytes();
    } catch (const mb::ScriptError&) {
        fuzz::check(!fuzz::savable(*doc.Root()), "a document that may be saved is saved", shape);
        return 0;
    }
    fuzz::check(fuzz::savable(*doc.Root()), "an element without a name is not saved", shape);
    mb::TfsXMLDocument again;
    try {
        again.loadFromBytes(saved);
    } catch (const mb::ScriptError&) {
        fuzz::check(false, "a saved document reads back", QString::fromUtf8(saved));
    }
    fuzz::check(fuzz::treeShape(*again.Root()) == shape, "a saved document reads back the same",
                shape + QLatin1String("\n  ") + fuzz::treeShape(*again.Root()));
    return 0;
}
