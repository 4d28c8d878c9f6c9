// The XML classes as scripts use them: a document loaded from a memory stream
// at any position, then a sequence of the element operations scripts may call
// in any order (adding an element to its own descendant, freeing a parent
// or the root, assigning a tree to one of its own children...).
#include "FuzzSupport.h"
#include "XmlTree.h"

#include "engine/modules/core/StreamDevice.h"
#include "engine/modules/core/TMemoryStream.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/TfsXMLDocument.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Names a script may try, those the format cannot carry included (refused).
const QString kNames[] = {QStringLiteral("a"),   QStringLiteral("b"),   QStringLiteral("item"),
                          QString(),             QStringLiteral("A"),   QStringLiteral("x-y"),
                          QStringLiteral("&lt;"), QStringLiteral("x/"), QStringLiteral("a b")};

void loadFrom(mb::TfsXMLDocument& doc, fuzz::Input& in) {
    mb::TMemoryStream stream;
    QByteArray bytes = in.chunk(255);
    bytes += in.untilNul();
    stream.Write(bytes.constData(), bytes.size());
    // A script may load from any position, also one past the end.
    stream.SetPosition(static_cast<qint64>(in.byte()) % (bytes.size() + 8));
    mb::StreamDevice device(stream, QIODevice::ReadOnly);
    doc.LoadFromStream(device);
}

QByteArray saved(const mb::TfsXMLDocument& doc) {
    mb::TMemoryStream stream;
    {
        mb::StreamDevice device(stream, QIODevice::WriteOnly);
        doc.SaveToStream(device);
    }
    return stream.bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    auto doc = std::make_unique<mb::TfsXMLDocument>();
    // Elements a script created and has not added anywhere yet.
    std::vector<std::unique_ptr<mb::TfsXMLItem>> loose;
    try {
        loadFrom(*doc, in);
    } catch (const mb::ScriptError&) {
    }
    for (int step = 0; step < 64 && !in.atEnd(); ++step) {
        std::vector<mb::TfsXMLItem*> all = fuzz::treeItems(*doc->Root());
        for (const auto& item : loose)
            for (mb::TfsXMLItem* i : fuzz::treeItems(*item))
                all.push_back(i);
        mb::TfsXMLItem* a = all[in.below(all.size())];
        mb::TfsXMLItem* b = all[in.below(all.size())];
        const auto looseOf = [&](mb::TfsXMLItem* item) {
            return std::find_if(loose.begin(), loose.end(), [item](const auto& p) { return p.get() == item; });
        };
        try {
            switch (in.byte() % 12) {
            case 0:
                a->Add()->SetName(kNames[in.below(std::size(kNames))]);
                break;
            case 1:
                a->AddItem(b);
                break;
            case 2:
                a->InsertItem(static_cast<int>(in.byte()) - 2, b);
                break;
            case 3:
                a->Clear();
                break;
            case 4: {
                const QString& name = kNames[in.below(std::size(kNames))];
                a->SetProp(name, QString::fromUtf8(in.chunk(16)));
                fuzz::readEveryProp(*a);
                break;
            }
            case 5:
                (void)a->Find(kNames[in.below(std::size(kNames))]);
                (void)a->FindItem(kNames[in.below(std::size(kNames))]);
                (void)a->IndexOf(b);
                (void)a->Root();
                break;
            case 6: {
                // The script frees the element.
                const auto it = looseOf(a);
                if (it != loose.end())
                    loose.erase(it);
                else
                    delete a;
                break;
            }
            case 7:
                loose.push_back(std::make_unique<mb::TfsXMLItem>(kNames[in.below(std::size(kNames))]));
                break;
            case 8:
                a->Assign(*b);
                break;
            case 9:
                doc->Clear();
                break;
            case 10:
                loadFrom(*doc, in);
                break;
            case 11: {
                QByteArray bytes;
                try {
                    bytes = saved(*doc);
                } catch (const mb::ScriptError&) {
                    fuzz::check(!fuzz::savable(*doc->Root()), "a document that may be saved is saved",
                                fuzz::treeShape(*doc->Root()));
                    break;
                }
                fuzz::check(fuzz::savable(*doc->Root()), "an element without a name is not saved",
                            fuzz::treeShape(*doc->Root()));
                mb::TfsXMLDocument again;
                mb::TMemoryStream stream;
                stream.Write(bytes.constData(), bytes.size());
                stream.SetPosition(0);
                mb::StreamDevice device(stream, QIODevice::ReadOnly);
                try {
                    again.LoadFromStream(device);
                } catch (const mb::ScriptError&) {
                    fuzz::check(false, "a saved document reads back", QString::fromUtf8(bytes));
                }
                fuzz::check(fuzz::treeShape(*again.Root()) == fuzz::treeShape(*doc->Root()),
                            "a saved document reads back the same",
                            QString::fromUtf8(bytes) + QLatin1String("\n  ") + fuzz::treeShape(*doc->Root()) +
                                QLatin1String("\n  ") + fuzz::treeShape(*again.Root()));
                break;
            }
            }
        } catch (const mb::ScriptError&) {
            // Refused operations (a cycle, an index out of range) change nothing.
        }
        // A loose element that became a child in any way belongs to its tree now.
        for (std::size_t i = loose.size(); i-- > 0;)
            if (loose[i]->Parent() != nullptr) {
                (void)loose[i].release();
                loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }
    // Freeing the document with loose elements still held mirrors a script's end.
    doc.reset();
    return 0;
}
