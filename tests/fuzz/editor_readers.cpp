// What the editor reads from outside: a DOS FTP batch file to import, the
// update service's answer (and the addresses in the settings), the
// completion-list files, and the declarations those lists are made from.
//   - An imported batch file gives a script whose every line is one line and
//     which compiles, with the program's script API, as PascalScript.
//   - The newest version is "0.0.0.0" or four numbers joined by dots.
//   - A list file's lines hold no line break; the lists found by name point
//     at lines that have that name.
#include "FuzzSupport.h"

#include "IDE/core/FtpBatchImport.h"
#include "IDE/core/MetaDataLists.h"
#include "IDE/core/UpdateCheck.h"
#include "engine/builtins/ShowMessageHook.h"
#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"
#include "runner/api/ScriptApi.h"
#include "runner/metadata/CompletionLists.h"
#include "shared/ini/IniFile.h"

#include <QDir>
#include <QRegularExpression>

#include <exception>

namespace {

// The file name passed to the converter holds a CR LF pair. The one-line check below would catch
// it if that name reached the script's lines.
void checkBatchImport(const QByteArray& bytes) {
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    const mb::FtpBatchConversion c = mb::ConvertFtpBatchScript(lines, QStringLiteral("batch\r\n.txt"));
    // Any outcome other than Converted must leave the script empty and give a non-empty warning.
    if (c.outcome != mb::FtpBatchConversion::Outcome::Converted) {
        fuzz::check(c.script.isEmpty() && !c.warning.isEmpty(),
                    "a batch file not imported gives a warning only");
        return;
    }
    for (const QString& line : c.script)
        fuzz::check(!line.contains(u'\n') && !line.contains(u'\r'), "an imported script's line is one line",
                    line);
    mb::TfsScript script;
    // The script gets the global unit as parent and the program's API, so it compiles against the
    // same names a script of the program sees.
    script.SetParent(mb::ScriptGlobalUnit());
    script.SetSyntaxType(QStringLiteral("PascalScript"));
    script.SetLines(c.script);
    mb::api::RegisterScriptApi(script, QStringLiteral("imported.qlavpas"), nullptr);
    bool compiled = false;
    // An exception from Compile leaves compiled false, so it is reported by the check with the
    // error text, instead of ending the run.
    try {
        compiled = script.Compile();
    } catch (const std::exception&) {
    }
    fuzz::check(compiled, "an imported script compiles",
                script.ErrorMsg() + QStringLiteral(" at ") + script.ErrorPos() + QStringLiteral("\n") +
                    c.script.join(u'\n'));
}

void checkUpdateAnswer(fuzz::Input& in) {
    // Half the time the status is 200. Otherwise it is any 16-bit value, which can also be 200.
    const int status = in.flag() ? 200 : static_cast<int>(in.u16());
    const QByteArray body = in.chunk(80);
    const QString version = mb::versionFromAnswer(status, body);
    // Static, so the pattern is built once per process rather than once per input.
    static const QRegularExpression fourNumbers(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$"));
    fuzz::check(fourNumbers.match(version).hasMatch(), "a version is four numbers", version);
    // A version other than the unknown one may only come from a 200 answer whose body holds its
    // text.
    fuzz::check(version == mb::unknownVersion() || (status == 200 && body.contains(version.toLatin1())),
                "a version comes from a good answer", version);

    mb::IniFile settings;
    settings.setText(QString::fromUtf8(in.rest()));
    // The second default address is empty, so the trim and web-page checks also meet an empty
    // fallback.
    const mb::UpdateAddresses a =
        mb::updateAddresses(settings, {QStringLiteral("http://v"), QStringLiteral("")});
    for (const QString& address : {a.versionUrl, a.downloadUrl}) {
        fuzz::check(address == address.trimmed(), "an address is trimmed", address);
        // A case-insensitive "http" prefix covers https as well.
        if (mb::isWebPageAddress(address))
            fuzz::check(address.startsWith(QLatin1String("http"), Qt::CaseInsensitive),
                        "a web page address is http or https", address);
    }
}

void checkListFiles(fuzz::Input& in) {
    const QString folder = fuzz::scratchFolder() + QStringLiteral("/MetaData");
    // Cleared and remade on each input, so list files from an earlier input cannot be read again.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const char* files[] = {"objnames.lul", "funcnames.lul", "funcparams.lul", "TType.lul", "TType.met"};
    // Each of the five files is written only when its flag is set, with its bytes up to a NUL.
    // This makes missing files a common case.
    for (const char* name : files)
        if (in.flag())
            fuzz::writeScratchFile(QStringLiteral("MetaData/") + QLatin1String(name), in.untilNul());

    for (const char* name : files) {
        const auto lines = mb::readListFile(folder + u'/' + QLatin1String(name));
        // A list file that cannot be read gives no value and is skipped.
        if (!lines)
            continue;
        for (const QString& line : *lines)
            fuzz::check(!line.contains(u'\n') && !line.endsWith(u'\r'), "a list line holds no line end",
                        line);
    }
    const mb::MetaDataLists lists = mb::loadMetaDataLists(folder);
    for (int i = 0; i < lists.LookupList.size(); ++i) {
        const int at = lists.functionIndex(lists.LookupList[i].trimmed());
        if (lists.LookupList[i].trimmed().isEmpty())
            continue;
        fuzz::check(at >= 0 && at <= i, "a listed function is found at its first line", lists.LookupList[i]);
        fuzz::check(
            lists.LookupList[at].trimmed().compare(lists.LookupList[i].trimmed(), Qt::CaseInsensitive) == 0,
            "a function is found at a line of its name", lists.LookupList[i]);
        (void)lists.parameters(at);
    }
    // Every type spelling in the object list must be known as a type and be spelled back
    // unchanged.
    for (const QString& spelling : *lists.ObjLookupList)
        fuzz::check(lists.isType(spelling) && lists.typeSpelling(spelling) == spelling,
                    "a listed type is found", spelling);
    if (const auto members = mb::loadMemberList(folder, QStringLiteral("TType"), false))
        (void)members->items.size();

    // Whatever input is left is read as declarations. Each parameter taken from them must be
    // non-empty and carry no surrounding blanks.
    for (const QString& parameter : mb::metadata::declaredParameters(QString::fromUtf8(in.rest())))
        fuzz::check(!parameter.isEmpty() && parameter == parameter.trimmed(), "a parameter is trimmed text",
                    parameter);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    mb::initScriptEngine();
    // Messages a script shows are dropped, so no run waits on them.
    mb::setShowMessageHook([](const QString&) {});
    (void)mb::ScriptGlobalUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // The first byte chooses the target, and the target reads the rest of the input.
    switch (in.byte() % 3) {
    case 0:
        checkBatchImport(in.rest());
        break;
    case 1:
        checkUpdateAnswer(in);
        break;
    default:
        checkListFiles(in);
        break;
    }
    return 0;
}
