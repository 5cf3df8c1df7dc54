#include <gtest/gtest.h>

#include "bren_network/BrenNetworkManager.h"
#include "bren_network/internal/URLText.h"
#include "tests/support/OpaqueValue.h"

namespace bren {
namespace {

TEST(URLText, EncodesWhatIsNoURL) {
    using Case = std::tuple<std::string_view, bool, std::string_view>;
    for (auto& [text, isValid, encoded] :
         std::initializer_list<Case>{{"https://crm.example.com/a?b=c#d", true, "https://crm.example.com/a?b=c#d"},
                                     {"http://[::1]:8080/", true, "http://[::1]:8080/"},
                                     {"https://host/a b", false, "https://host/a%20b"},
                                     {"https://host/100%", false, "https://host/100%25"},
                                     {"https://host/a%20b", true, "https://host/a%20b"},
                                     {"https://host/?q=[1]", false, "https://host/?q=%5B1%5D"},
                                     {"https://host/\r\nX: y", false, "https://host/%0D%0AX:%20y"},
                                     {"https://host:99999/", false, "https://host:99999/"},
                                     {"https:///path", false, "https:///path"},
                                     {"file:///etc/passwd", false, "file:///etc/passwd"},
                                     {"", false, ""}}) {
        EXPECT_EQ(isValidURL(text), isValid) << text;
        EXPECT_EQ(encodeURLIfNotValid(text), encoded) << text;
    }
}

TEST(URLText, LeavesSecretsOutOfWhatIsLogged) {
    EXPECT_EQ(withoutQuery("https://host/a?token=1#x"), "https://host/a");
    EXPECT_EQ(withoutQuery("https://host#x?token=1"), "https://host");
    EXPECT_EQ(withoutQuery("https://user:word@host/a@b"), "https://host/a@b");
    EXPECT_EQ(withoutQuery("no url ?token=1"), "no url ");
}

TEST(Parameters, TravelAsEscapedText) {
    using Case = std::pair<tarvo::Value, std::string_view>;
    for (auto& [value, text] : std::initializer_list<Case>{{"a b&c=d", "n=a%20b%26c%3Dd"},
                                                           {true, "n=true"},
                                                           {nullptr, "n="},
                                                           {tarvo::Bytes{"\x01\x02"}, "n=AQI%3D"},
                                                           {tarvo::ValueList{1, "x"}, "n=%5B1%2C%22x%22%5D"},
                                                           {tarvo::ValueMap{{"k", nullptr}}, "n=%7B%22k%22%3Anull%7D"},
                                                           {tarvo::opaqueValue(), ""}})
        EXPECT_EQ(BrenNetworkManager::formattedParamString({{"n", value}}), text);
    EXPECT_EQ(BrenNetworkManager::formattedParamString({{"b&", 1}, {"a", 2}}), "b%26=1&a=2");
}

}  // namespace
}  // namespace bren
