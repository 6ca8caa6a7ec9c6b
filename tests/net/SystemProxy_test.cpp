#include "net/SystemProxy.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SystemProxy, VariableFormsGiveHostAndPort) {
    EXPECT_EQ(proxyFromVariable("proxy.test:3128"), "proxy.test:3128");
    EXPECT_EQ(proxyFromVariable("http://proxy.test:3128"), "proxy.test:3128");
    EXPECT_EQ(proxyFromVariable("HTTP://proxy.test:3128/"), "proxy.test:3128");
    EXPECT_EQ(proxyFromVariable(" http://user:secret@10.0.0.1:8080/path "), "10.0.0.1:8080");
    EXPECT_EQ(proxyFromVariable("proxy.test"), "proxy.test");
    EXPECT_EQ(proxyFromVariable("proxy.test:"), "proxy.test");
}

TEST(SystemProxy, UnusableValuesGiveNoProxy) {
    EXPECT_EQ(proxyFromVariable(""), "");
    EXPECT_EQ(proxyFromVariable("https://proxy.test:3128"), "");
    EXPECT_EQ(proxyFromVariable("socks5://proxy.test:1080"), "");
    EXPECT_EQ(proxyFromVariable("[::1]:3128"), "");
    EXPECT_EQ(proxyFromVariable("proxy.test:99999"), "");
    EXPECT_EQ(proxyFromVariable("proxy.test:80x"), "");
    EXPECT_EQ(proxyFromVariable(":3128"), "");
    EXPECT_EQ(proxyFromVariable("pro xy:3128"), "");
}

TEST(SystemProxy, LowerCaseVariableWinsAndNoProxyNamesHosts) {
    EnvironmentReader both = fixedEnvironment({{"http_proxy", "low.test:1"},
                                               {"HTTP_PROXY", "up.test:2"},
                                               {"NO_PROXY", "*"},
                                               {"no_proxy", "Exact.Test, .suffix.test:8080"}});
    EXPECT_EQ(systemProxy(both), "low.test:1");
    EXPECT_EQ(systemProxyFor(both, "other.test"), "low.test:1");
    EXPECT_EQ(systemProxyFor(both, "exact.test"), "");
    EXPECT_EQ(systemProxyFor(both, "www.exact.test"), "low.test:1");
    EXPECT_EQ(systemProxyFor(both, "a.b.SUFFIX.test"), "");
    EXPECT_EQ(systemProxyFor(both, "suffix.test"), "low.test:1");

    EnvironmentReader upper = fixedEnvironment({{"HTTP_PROXY", "up.test:2"}, {"NO_PROXY", "*"}});
    EXPECT_EQ(systemProxy(upper), "up.test:2");
    EXPECT_EQ(systemProxyFor(upper, "any.test"), "");
    EXPECT_EQ(systemProxy(fixedEnvironment({})), "");
}

TEST(SystemProxy, EmptyNoProxyEntriesNameNothing) {
    EXPECT_FALSE(bypassesProxy("", "host.test"));
    EXPECT_FALSE(bypassesProxy(" , ,.", "host.test"));
    EXPECT_FALSE(bypassesProxy("host.test", ""));
    EXPECT_TRUE(bypassesProxy(",host.test,", "HOST.test"));
}

TEST(SystemProxy, BrowserServerList) {
    EXPECT_EQ(proxyFromServerList(1, "http=proxy.test:3128;ftp=other.test:21"), "proxy.test:3128");
    EXPECT_EQ(proxyFromServerList(1, "ftp=other.test:21;HTTP=second.test:80"), "second.test:80");
    EXPECT_EQ(proxyFromServerList(1, "ftp=other.test:21;https=third.test:443"), "");
    EXPECT_EQ(proxyFromServerList(1, "single.test:8080"), "single.test:8080");
    EXPECT_EQ(proxyFromServerList(0, "http=proxy.test:3128;ftp=other.test:21"), "");
    EXPECT_EQ(proxyFromServerList(1, ""), "");
}

}  // namespace
}  // namespace qv
