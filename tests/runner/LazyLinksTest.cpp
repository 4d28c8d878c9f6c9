// The network libraries are opened at the first call of one of their
// functions; calls pass their arguments through unchanged, variadic ones too.

#include <curl/curl.h>
#include <libssh/libssh.h>

#include <gtest/gtest.h>

#include <cstring>
#include <link.h>

namespace {

bool loaded(const char* name) {
    struct Search {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, s->name) != nullptr)
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

TEST(LazyLinks, LibrariesOpenAtTheirFirstCall) {
#ifndef MB_LAZY_LINKS
    GTEST_SKIP() << "this build links the network libraries as usual";
#endif
    // Each test runs in a process of its own: nothing has called them yet.
    EXPECT_FALSE(loaded("libcurl.so"));
    EXPECT_FALSE(loaded("libssh.so"));

    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    EXPECT_TRUE(loaded("libcurl.so"));
    EXPECT_FALSE(loaded("libssh.so"));
    // Variadic arguments of each width reach the library: a text, a long, an
    // option it does not know.
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:9/lazy"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 250L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, static_cast<CURLoption>(CURLOPTTYPE_LONG + 9999), 1L), CURLE_UNKNOWN_OPTION);
    char* url = nullptr;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url), CURLE_OK);
    EXPECT_STREQ(url, "http://127.0.0.1:9/lazy");
    EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");
    curl_easy_cleanup(curl);

    ssh_session ssh = ssh_new();
    ASSERT_NE(ssh, nullptr);
    EXPECT_TRUE(loaded("libssh.so"));
    const unsigned int port = 2222;
    EXPECT_EQ(ssh_options_set(ssh, SSH_OPTIONS_HOST, "127.0.0.1"), SSH_OK);
    EXPECT_EQ(ssh_options_set(ssh, SSH_OPTIONS_PORT, &port), SSH_OK);
    EXPECT_EQ(ssh_is_connected(ssh), 0);
    ssh_free(ssh);
}
