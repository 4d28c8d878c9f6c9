#include "runner/console/ConsoleFront.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// What the file holds now, read through its descriptor (not the stream's buffer).
QByteArray contentOf(std::FILE* f) {
    QByteArray out;
    char buf[256];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fileno(f), buf, sizeof buf, at);
        if (n <= 0)
            break;
        out.append(buf, n);
        at += n;
    }
    return out;
}

} // namespace

TEST(ConsoleFront, EachLineIsWrittenAsUtf8AndFlushedAtOnce) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    mb::ConsoleFront front(f);
    mb::TMF mf;
    mf.setSink(&front);
    mf.SyncUI = false;

    mf.Log(0, "Loading script: /srv/jöb.qlavpas");
    EXPECT_EQ(contentOf(f), QStringLiteral("Loading script: /srv/jöb.qlavpas\n").toUtf8());
    mf.Log(4, "Runtime error: x > y");
    mf.Prog(50); // progress has no console form
    mf.Log(8, "日本");
    EXPECT_EQ(contentOf(f),
              QStringLiteral("Loading script: /srv/jöb.qlavpas\nRuntime error: x > y\n日本\n").toUtf8());
    std::fclose(f);
}
