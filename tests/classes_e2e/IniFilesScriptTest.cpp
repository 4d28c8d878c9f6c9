// Ini files from a script: both classes, typed values, lists, and the writes
// that are refused.
#include "library_e2e/ScriptRun.h"

using namespace libe2e;

namespace {

TEST_F(LibraryScript, IniFilesFromAScript) {
    // The file already holds a comment and a [Main] section. The expected file below shows that
    // new keys follow Name and the comment is kept.
    put("app.ini", "; settings\n[Main]\nName=first\n");
    // ReadString('main', 'NAME') finds Name=first, so section and key lookups ignore case.
    // WriteTStrings stores Items0, Items1 and Count. A key containing '=' raises
    // EIniFileException. The TMemIniFile change reaches only copy.ini through SaveIniFileToStream.
    // Writing under a folder that does not exist fails with a message naming the path.
    const QByteArray body =
        "  Ini := TIniFile.Create('app.ini');\n"
        "  Ini.WriteInteger('Main', 'Count', 3);\n"
        "  Ini.WriteBool('Main', 'On', True);\n"
        "  Ini.WriteFloat('Main', 'Ratio', 0.25);\n"
        "  L := TStringList.Create;\n"
        "  L.Add('a'); L.Add('b c');\n"
        "  Ini.WriteTStrings('List', L);\n"
        "  L.Clear;\n"
        "  Ini.ReadSection('Main', L);\n"
        "  Log(L.CommaText);\n"
        "  Log(Ini.ReadString('main', 'NAME', '?') + ' ' + IntToStr(Ini.ReadInteger('Main', 'Count', 0)) + ' "
        "' +\n"
        "      B(Ini.ReadBool('Main', 'On', False)) + ' ' + FloatToStr(Ini.ReadFloat('Main', 'Ratio', 0)));\n"
        "  Log(Ini.FileName);\n"
        "  try\n"
        "    Ini.WriteString('Main', 'Bad=Key', 'x');\n"
        "  except\n"
        "    Log(ExceptionClassName + ': ' + ExceptionMessage);\n"
        "  end;\n"
        "  Ini.Free;\n"
        "  Mem := TMemIniFile.Create('app.ini');\n"
        "  Mem.ReadTStrings('List', L);\n"
        "  Log(IntToStr(L.Count) + ' ' + L[1]);\n"
        "  Mem.WriteString('Main', 'Name', 'changed');\n"
        "  Log(Mem.ReadString('Main', 'Name', ''));\n"
        "  S := TFileStream.Create('copy.ini', fmCreate);\n"
        "  Mem.SaveIniFileToStream(S);\n"
        "  S.Free;\n"
        "  Mem.Free;\n"
        "  L.Free;\n"
        "  try\n"
        "    Ini := TIniFile.Create('missing/folder/x.ini');\n"
        "    Ini.WriteString('S', 'k', 'v');\n"
        "  except\n"
        "    Log(ExceptionMessage);\n"
        "  end;\n"
        "  Ini.Free;\n";
    const QStringList got =
        lines(withHelpers("var Ini: TIniFile; Mem: TMemIniFile; L: TStringList; S: TFileStream;\n", body));
    EXPECT_EQ(got, (QStringList{"Name,Count,On,Ratio", "first 3 T 0.25", "app.ini",
                                "EIniFileException: Invalid ini entry: Bad=Key", "2 b c", "changed",
                                "Unable to write to missing/folder/x.ini"}));
    // The TIniFile writes are on disk, with WriteBool stored as 1. Name is still first, because
    // only the in-memory object changed it.
    EXPECT_EQ(mbtest::readFile(work("app.ini")),
              QByteArray("; settings\n[Main]\nName=first\nCount=3\nOn=1\nRatio=0.25\n"
                         "[List]\nItems0=a\nItems1=b c\nCount=2\n"));
    // The in-memory change reached the copy, never the file itself.
    EXPECT_TRUE(mbtest::readFile(work("copy.ini")).contains("Name=changed"));
}

} // namespace
