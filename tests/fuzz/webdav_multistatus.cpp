// PROPFIND answers as WebDAV servers send them, and the names and paths the
// client takes from their hrefs. A reader either throws std::runtime_error
// or gives resources with an href; no size is negative, and a name taken
// from an href holds no "/".
#include "FuzzSupport.h"

#include "runner/clients/webdav/Multistatus.h"

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const QByteArray body = in.rest();
    std::vector<mb::DavResource> found;
    try {
        found = mb::readMultistatus(body);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (const mb::DavResource& r : found) {
        fuzz::check(!r.href.isEmpty(), "a resource has an href", r.href);
        fuzz::check(!r.contentLength || *r.contentLength >= 0, "a size is not negative", r.href);
        const QString name = mb::davHrefName(r.href);
        fuzz::check(!name.contains(u'/'), "a name from an href holds no slash", name);
        const QString path = mb::davHrefPath(r.href);
        fuzz::check(path == u"/" || !path.endsWith(u'/'), "an href's path has no trailing slash", path);
        mb::parseHttpDate(r.displayName);
    }
    return 0;
}
