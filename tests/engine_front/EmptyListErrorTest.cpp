// An empty list ("()" after a routine's name or a call, "[]" after a C++Script
// variable) must not change where the compiler reports a later error: each
// program, in each spelling of its lists, gives the error of the broken
// statement, on the broken statement's line.

#include "FrontEndTestSupport.h"

#include <gtest/gtest.h>

using fronttest::compileIn;

namespace {

struct Program {
    const char* syntax;
    // The lines, "%1" to "%n" standing for the lists of the spellings and "#"
    // for the place of the broken statement.
    QStringList lines;
    // Each spelling gives one text for each of %1 to %n.
    std::vector<QStringList> spellings;
    // Statements that do not compile; one at a time stands at "#".
    QStringList broken;
};

QString filled(const QStringList& lines, const QStringList& spelling, const QString& broken, int& line) {
    QStringList out;
    for (int i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        for (int k = 0; k < spelling.size(); ++k)
            l.replace(QStringLiteral("%%1").arg(k + 1), spelling[k]);
        if (l.contains(u'#')) {
            l.replace(u'#', broken);
            line = i + 1;
        }
        out << l;
    }
    return out.join("\r\n");
}

// The placements of "#": a program for each line that holds one, the others
// blanked.
std::vector<QStringList> placements(const QStringList& lines) {
    std::vector<QStringList> out;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(u'#'))
            continue;
        QStringList one = lines;
        for (int j = 0; j < one.size(); ++j)
            if (j != i && one[j].contains(u'#'))
                one[j].remove(u'#');
        out.push_back(one);
    }
    return out;
}

} // namespace

TEST(EmptyLists, LaterErrorsAreReportedWhereTheyAre) {
    const Program programs[] = {
        {"PascalScript",
         {"procedure Greet%1;", "begin", "  #", "end;", "function Two%1: Integer;", "begin", "  Result := 2;",
          "  #", "end;", "var s: string;", "begin", "  Greet%2;", "  #", "  s := CreateTempDir%2;", "  #",
          "end."},
         {{"", ""}, {"()", "()"}, {"()", ""}, {"", "()"}},
         {"Log(1 +);", "s := ;", "if then Log('a');", "Log('a') Log('b');"}},
        {"BasicScript",
         {"Sub Greet%1", "  #", "End Sub", "Function Two%1", "  #", "  Return 2", "End Function", "Dim s",
          "Greet%2", "#", "s = CreateTempDir%2", "#"},
         {{"", ""}, {"()", "()"}, {"()", ""}, {"", "()"}},
         {"Log(1 +)", "s = ", "If Then", "Log(\"a\") Log(\"b\")"}},
        {"C++Script",
         {"void greet(%1)", "{", "  #", "}", "int two(%1) { return 2; }", "int a%3;", "{", "  #",
          "  greet(%2);", "  #", "  a[0] = two(%2);", "  #", "}"},
         {{"", "", "[]"}, {"int n", "1", "[1]"}, {"", "", "[1]"}, {"int n", "1", "[]"}},
         {"Log(1 +);", "a = ;", "if a) a = 1;", "Log(\"a\") Log(\"b\");"}},
        {"JScript",
         {"function greet(%1) {", "  #", "}", "var s;", "#", "greet(%2);", "#", "s = CreateTempDir(%2);",
          "#"},
         {{"", ""}, {"n", "1"}, {"", "1"}, {"n", ""}},
         {"Log(1 +);", "s = ;", "if s) s = 1;", "Log(\"a\" \"b\");"}},
    };
    for (const Program& p : programs) {
        for (const QStringList& lines : placements(p.lines)) {
            for (const QString& broken : p.broken) {
                QString first;
                for (const QStringList& spelling : p.spellings) {
                    int line = 0;
                    const QString text = filled(lines, spelling, broken, line);
                    SCOPED_TRACE((QString(p.syntax) + ":\n" + text).toStdString());
                    const auto r = compileIn(p.syntax, text);
                    ASSERT_FALSE(r.ok);
                    EXPECT_EQ(r.errorPos.section(u':', 0, 0), QString::number(line))
                        << r.errorMsg.toStdString();
                    // The same message and column whatever the lists hold.
                    const QString error = r.errorMsg + " at " + r.errorPos;
                    if (first.isEmpty())
                        first = error;
                    EXPECT_EQ(error, first);
                }
            }
        }
    }
}
