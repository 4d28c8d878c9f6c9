// Object trees as text ("object Name: TClass", "Prop = value", "end"), read
// by LoadFromStream into an object of one of the framework's classes (the
// form classes included). Whatever a read leaves (also when it raises half
// way) is written, and what is written must read again without an error and
// write the same text; a clone writes the same text too, but for the names
// (a clone takes none).
#include "FuzzSupport.h"

#include "engine/builtins/ShowMessageHook.h"
#include "engine/classes/TfsClassVariable.h"
#include "engine/modules/ScriptModules.h"
#include "engine/modules/core/TFmxObject.h"
#include "engine/modules/core/TMemoryStream.h"
#include "engine/objects/HostClass.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"
#include "runner/core/RunnerEngine.h"

#include <QApplication>

#include <memory>

namespace {

const char* const kRootClasses[] = {"TFmxObject", "TPanel",   "TButton", "TLabel",
                                    "TEdit",      "TListBox", "TForm"};

std::unique_ptr<mb::TFmxObject> make(const char* className) {
    mb::TfsClassVariable* cls = mb::ScriptGlobalUnit()->FindClass(QString::fromLatin1(className));
    if (cls == nullptr || cls->ClassRef() == nullptr)
        return nullptr;
    std::unique_ptr<mb::ScriptObject> made = cls->ClassRef()->newInstance();
    auto* object = dynamic_cast<mb::TFmxObject*>(made.get());
    if (object == nullptr)
        return nullptr;
    made.release();
    return std::unique_ptr<mb::TFmxObject>(object);
}

QByteArray written(const mb::TFmxObject& o) {
    mb::TMemoryStream stream;
    o.SaveToStream(stream);
    return stream.bytes();
}

// Reads the text into the object; the error it raised, if any.
QString read(mb::TFmxObject& o, const QByteArray& text) {
    mb::TMemoryStream stream;
    stream.Write(text.constData(), text.size());
    stream.SetPosition(0);
    try {
        o.LoadFromStream(stream);
    } catch (const mb::ScriptError& e) {
        return e.message().isEmpty() ? QStringLiteral("?") : e.message();
    }
    return QString();
}

// The text with "object Name: TClass" lines as "object TClass": a clone
// takes no names.
QByteArray withoutNames(const QByteArray& text) {
    QByteArray out;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype colon = trimmed.lastIndexOf(": ");
        if (trimmed.startsWith("object ") && colon > 0)
            out += line.left(line.indexOf("object ")) + "object " + trimmed.mid(colon + 2) + '\n';
        else
            out += line + '\n';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 3;
    static char name[] = "fuzz", option[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, option, offscreen, nullptr};
    static QApplication app(argc, argv);
    mb::initRunnerScriptEngine();
    mb::setShowMessageHook([](const QString&) {});
    (void)mb::ScriptGlobalUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const char* className = in.pick(kRootClasses);
    const QByteArray text = in.rest();
    std::unique_ptr<mb::TFmxObject> root = make(className);
    fuzz::check(root != nullptr, "the root's class is registered", QString::fromLatin1(className));
    (void)read(*root, text);

    const QByteArray first = written(*root);
    std::unique_ptr<mb::TFmxObject> again = make(className);
    const QString error = read(*again, first);
    fuzz::check(error.isEmpty(), "a written tree reads again",
                error + QStringLiteral("\n") + QString::fromUtf8(first));
    const QByteArray second = written(*again);
    fuzz::check(second == first, "a written tree reads back the same",
                QString::fromUtf8(first) + QStringLiteral("\n---\n") + QString::fromUtf8(second));

    std::unique_ptr<mb::TFmxObject> copy(root->Clone(nullptr));
    const QByteArray cloned = written(*copy);
    fuzz::check(withoutNames(cloned) == withoutNames(first),
                "a clone writes the same tree, but for the names",
                QString::fromUtf8(first) + QStringLiteral("\n---\n") + QString::fromUtf8(cloned));
    return 0;
}
