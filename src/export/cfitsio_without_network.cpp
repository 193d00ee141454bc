// cfitsio as Debian builds it reads remote files (http, https, ftp) through libcurl, and loading
// libcurl with its thirty libraries (TLS, Kerberos, LDAP, SSH) costs more than half of every
// korimo-cli start. Korimo never asks cfitsio for a remote file: it builds headers in memory and
// reads local files. So the program links cfitsio's static archive and gives its network layer
// these stand-ins, which report that no network transfer is possible. A URL handed to cfitsio
// then fails with cfitsio's own error instead of being fetched.
//
// The declarations follow libcurl's public interface (a handle is an opaque pointer, CURLcode
// an int); libcurl's header is not needed for that.

namespace {

// CURLcode values: 0 is success, 2 is "the transfer could not be set up".
constexpr int kCurlOk = 0;
constexpr int kCurlFailedInit = 2;

}  // namespace

extern "C" {

int curl_global_init(long /*flags*/) {
    return kCurlOk;
}

void curl_global_cleanup() {}

void* curl_easy_init() {
    return nullptr;
}

int curl_easy_setopt(void* /*handle*/, int /*option*/, ...) {
    return kCurlFailedInit;
}

int curl_easy_perform(void* /*handle*/) {
    return kCurlFailedInit;
}

void curl_easy_cleanup(void* /*handle*/) {}

}  // extern "C"
