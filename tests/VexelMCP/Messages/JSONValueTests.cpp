/*
 * Tests the JSON value type and the messages built on it, mostly by parsing a short text and then
 * comparing the value, a field or the text written back. Exact output strings fix two rules of
 * writing: object keys come out in alphabetical order, and absent fields are left out. The reading
 * tests fix which departures from a message's shape are tolerated and which throw JSONReadError.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

namespace vexelo {
namespace {

TEST(MCPJSONValue, ReadsEachKindAsItsOwnCase) {
    EXPECT_EQ(JSONValue::parse("true").kind(), JSONValue::Kind::boolean);
    EXPECT_EQ(JSONValue::parse("1").kind(), JSONValue::Kind::number);
    EXPECT_EQ(*JSONValue::parse("1").asNumber(), 1.0);
    EXPECT_EQ(JSONValue::parse("\"1\"").kind(), JSONValue::Kind::string);
    EXPECT_EQ(JSONValue::parse("[]").kind(), JSONValue::Kind::array);
    EXPECT_EQ(JSONValue::parse("{}").kind(), JSONValue::Kind::object);
    EXPECT_EQ(JSONValue::parse("null").kind(), JSONValue::Kind::null);
    // An object that breaks off must throw and not yield a partial value.
    EXPECT_THROW(JSONValue::parse("{\"a\":"), JSONReadError);
}

TEST(MCPJSONValue, EqualityFollowsValuesNotSpelling) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"1", "1.0", true},
        {"{\"a\":1,\"b\":[true,null]}", "{\"b\":[true,null],\"a\":1}", true},
        {"[1,2]", "[2,1]", false},
        {"1", "\"1\"", false},
        {"1", "true", false},
        {"\"\\u00e9\"", "\"e\\u0301\"", true},
        {"{\"\\u00e9\":1}", "{\"e\\u0301\":1}", true},
        {"\"e\"", "\"\\u00e9\"", false},
        {"{\"a\":1}", "{\"a\":1,\"b\":2}", false},
        {"null", "null", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSONValue::parse(c.a) == JSONValue::parse(c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(MCPJSONValue, WritesWholeNumbersWithoutAFraction) {
    EXPECT_EQ(JSONValue::parse("7").compactText(), "7");
    EXPECT_EQ(JSONValue::parse("7.0").compactText(), "7");
    EXPECT_EQ(JSONValue::parse("-0.5").compactText(), "-0.5");
    // A whole number too large for any integer type keeps its exponent form.
    EXPECT_EQ(JSONValue::parse("[1e300]").compactText(), "[1e+300]");
    EXPECT_EQ(JSONValue::parse("{\"a\":\"x\\ny\"}").compactText(), "{\"a\":\"x\\ny\"}");
    // JSON has no spelling for infinity, so writing it is an error.
    EXPECT_THROW(JSONValue(std::numeric_limits<double>::infinity()).compactText(), JSONWriteError);
}

TEST(MCPMessagesReading, RequestsKeepTheirIdAndNeedAMethod) {
    auto notification = MCPRequest::fromJSON(JSONValue::parse(R"({"jsonrpc":"2.0","method":"n"})"));
    EXPECT_FALSE(notification.id);
    EXPECT_FALSE(notification.params);
    // An id of null reads the same as no id at all, which makes the message a notification.
    auto withNullId =
        MCPRequest::fromJSON(JSONValue::parse(R"({"jsonrpc":"2.0","method":"n","id":null})"));
    EXPECT_FALSE(withNullId.id);
    // A missing jsonrpc field and an unknown extra one are both tolerated in a request. The
    // numeric id must come back as 7 in the response, not as text.
    auto numbered = MCPRequest::fromJSON(JSONValue::parse(R"({"method":"m","id":7,"extra":1})"));
    EXPECT_EQ(MCPResponse::success(numbered.id, JSONValue::emptyObject()).toJSON().compactText(),
              R"({"id":7,"jsonrpc":"2.0","result":{}})");
    auto texted = MCPRequest::fromJSON(JSONValue::parse(R"({"method":"m","id":"a"})"));
    EXPECT_EQ(*texted.id->asString(), "a");

    // In turn: a response without a method, a method that is not a string, and two values that are
    // not objects.
    for (const char* bad :
         {R"({"jsonrpc":"2.0","id":1,"result":{}})", R"({"method":5})", "[1]", "3"})
        EXPECT_THROW(MCPRequest::fromJSON(JSONValue::parse(bad)), JSONReadError) << bad;
}

TEST(MCPMessagesWriting, AbsentFieldsAreLeftOut) {
    // Without an id the field is dropped, not written as null.
    EXPECT_EQ(MCPResponse::failure(std::nullopt, -32700, "x").toJSON().compactText(),
              R"({"error":{"code":-32700,"message":"x"},"jsonrpc":"2.0"})");
    EXPECT_EQ((BridgeRequest{"I", "T", "m", std::nullopt}.toJSON().compactText()),
              R"({"id":"I","method":"m","token":"T"})");
    // Here id and params are JSON values and not optionals, so a null is written out, unlike the
    // nullopt params above.
    EXPECT_EQ((MCPClientRequest{"2.0", JSONValue(), "elicitation/create", JSONValue()}
                   .toJSON()
                   .compactText()),
              R"({"id":null,"jsonrpc":"2.0","method":"elicitation/create","params":null})");
    // A response must carry jsonrpc, although a request may lack it.
    EXPECT_THROW(MCPResponse::fromJSON(JSONValue::parse(R"({"id":1,"result":{}})")), JSONReadError);
}

TEST(MCPMessagesReading, BridgeResponsesAndDescriptors) {
    // A null result is read as no result.
    auto empty = BridgeResponse::fromJSON(JSONValue::parse(R"({"id":"x","result":null})"));
    EXPECT_FALSE(empty.result);
    EXPECT_FALSE(empty.error);
    auto failed =
        BridgeResponse::fromJSON(JSONValue::parse(R"({"error":{"code":-32000,"message":"m"}})"));
    EXPECT_EQ(failed.error->code, -32000);
    EXPECT_EQ(failed.error->message, "m");
    // The code must be a whole number: neither a fraction nor digits in a string will do.
    for (const char* bad : {R"({"error":{"code":-32000.5,"message":"m"}})",
                            R"({"error":{"code":"-32000","message":"m"}})"})
        EXPECT_THROW(BridgeResponse::fromJSON(JSONValue::parse(bad)), JSONReadError) << bad;

    auto descriptor = BridgeDescriptor::fromJSON(
        JSONValue::parse(R"({"host":"127.0.0.1","port":5000,"token":"T","x":1})"));
    EXPECT_EQ(descriptor, (BridgeDescriptor{"127.0.0.1", 5000, "T"}));
    // Refuses a missing host, a port above 65535, a port given as text and a fractional port. The
    // unknown field x in the valid descriptor above is ignored.
    for (const char* bad :
         {R"({"port":5000,"token":"T"})", R"({"host":"h","port":70000,"token":"T"})",
          R"({"host":"h","port":"5000","token":"T"})", R"({"host":"h","port":50.5,"token":"T"})"})
        EXPECT_THROW(BridgeDescriptor::fromJSON(JSONValue::parse(bad)), JSONReadError) << bad;
}

TEST(MCPRuntimeErrors, DescribeThemselvesByTheirMessage) {
    EXPECT_STREQ(MCPRuntimeError("Could not create socket.").what(), "Could not create socket.");
}

}  // namespace
}  // namespace vexelo
