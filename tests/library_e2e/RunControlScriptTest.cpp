// Random numbers and the levels of the library's own log lines, which show
// through SkipComments: it drops the information lines (level 1) and no others.
#include "ScriptRun.h"

using namespace libe2e;

// Each library call in the actions writes its own lines next to the script's Log; the list below
// is every line, in order.
TEST_F(LibraryScript, SkipCommentsDropsOnlyTheInformationLines) {
    put("in/a.txt", "a");
    const mbtest::ClosedLoopbackPort closed;
    const quint16 nobody = closed.port();
    // Four cases: a zip that works, a zip into a missing folder, a failing mail, and an append
    // into a missing folder. Together they give information, error and plain lines.
    const QByteArray actions = "  Log('zip ' + B(AddToZip('in/*.txt', 'a.zip')));\n"
                               "  Log('zip ' + B(AddToZip('in/*.txt', 'none/a.zip')));\n"
                               "  Log('mail ' + B(SendMail('a@example.org', 'b@example.org', 's', 't', '', "
                               "'127.0.0.1', " +
                               QByteArray::number(nobody) +
                               ", '', '')));\n"
                               "  AppendStringToFile('x', 'none/a.txt');\n";
    const QStringList all{"Adding file(s) in/*.txt to archive a.zip",
                          "File(s) successfully added to zip archive", // level 1
                          "zip T",
                          "Adding file(s) in/*.txt to archive none/a.zip",
                          "Error while adding file(s) to zip archive",
                          "zip F",
                          "Sending email to b@example.org via 127.0.0.1",
                          "Error while trying to send email",
                          "mail F",
                          "Could not append to none/a.txt"};
    // Without SkipComments, all ten lines show.
    EXPECT_EQ(lines(withHelpers({}, actions)), all);
    QStringList skipped = all;
    // Index 1, "File(s) successfully added to zip archive", is the only information line. The
    // "Adding ..." and error lines stay.
    skipped.removeAt(1);
    EXPECT_EQ(lines(withHelpers({}, "  SkipComments(True);\n" + actions)), skipped);
    // Switched off again, the next information line shows.
    EXPECT_EQ(lines(withHelpers({}, "  SkipComments(True);\n  SkipComments(False);\n" + actions)), all);
}

// Out of 3000 draws of RandInt(10), lo and hi record the extremes. Because each draw is one digit,
// Length(seen) counts the distinct values.
TEST_F(LibraryScript, RandIntStaysBelowItsLimit) {
    const QByteArray body =
        "  lo := 1000; hi := -1; seen := '';\n"
        "  for i := 1 to 3000 do begin\n"
        "    r := RandInt(10);\n"
        "    if r < lo then lo := r;\n"
        "    if r > hi then hi := r;\n"
        "    if Pos(IntToStr(r), seen) = 0 then seen := seen + IntToStr(r);\n"
        "  end;\n"
        "  Log(IntToStr(lo) + ' ' + IntToStr(hi) + ' ' + IntToStr(Length(seen)));\n"
        "  ones := 0;\n"
        "  for i := 1 to 500 do ones := ones + RandInt(1);\n"
        "  Log(IntToStr(ones) + ' ' + IntToStr(RandInt(0)) + ' ' + IntToStr(RandInt(-5)));\n"
        "  big := 0;\n"
        "  for i := 1 to 500 do begin\n"
        "    r := RandInt(2000000000);\n"
        "    if (r < 0) or (r >= 2000000000) then big := big + 1;\n"
        "  end;\n"
        "  Log(IntToStr(big));\n";
    const QStringList got = lines(withHelpers("var i, r, lo, hi, ones, big: Integer; seen: string;\n", body));
    // One Log per block: range, small limits, large limit.
    ASSERT_EQ(got.size(), 3);
    const QStringList parts = got[0].split(u' ');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_GE(parts[0].toInt(), 0);
    EXPECT_LE(parts[1].toInt(), 9);
    // At least two distinct values among the draws, so the result is not constant.
    EXPECT_GE(parts[2].toInt(), 2); // not one value over and over
    // 500 draws of RandInt(1) sum to 0, so each was 0. RandInt(0) and RandInt(-5) also give 0
    // here.
    EXPECT_EQ(got[1], "0 0 0");
    // No draw of RandInt(2000000000) fell outside 0 to 1999999999.
    EXPECT_EQ(got[2], "0");
}
