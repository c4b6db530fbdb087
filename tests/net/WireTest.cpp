/*
 * Exercises the network encoding at two levels: the message writer and reader, which put typed
 * fields behind an op code, and the state codec, whose packed body travels as a single binary
 * field of such a message. Fields are read back in the order in which they were written. A wrong
 * read shows in Ok(), while Done() also asks that nothing is left over. The tests either encode,
 * decode and compare, or feed mistyped and damaged bytes and expect a refusal.
 */
#include "platform/net/StateCodec.h"
#include "platform/net/Wire.h"

#include <gtest/gtest.h>

namespace {

TEST(Wire, RoundTripsEveryValueType) {
  net::PropertyTable table{{"s", "text"}, {"b", true}, {"i", -7}, {"f", 1.5f},
                           {"v", net::Vector3(1, 2, 3)}, {"q", net::Quaternion(1, 0, 0, 0)}};
  // The 2 is the number of fields after the op: the table and the value list. The list counts as
  // one field although it holds two values, and its empty {} arrives as nil.
  auto bytes = net::MessageWriter(net::Op::SetRoomProperties, 2).Table(table).Values({{}, 3}).Take();
  net::MessageReader r(bytes);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.Code(), net::Op::SetRoomProperties);
  EXPECT_EQ(r.Table(), table);
  auto values = r.Values();
  EXPECT_TRUE(r.Done());
  ASSERT_EQ(values.size(), 2u);
  EXPECT_TRUE(values[0].IsNil());
  EXPECT_EQ(values[1], net::Value(3));
}

// A float that holds a whole number stays a float on the wire: it reaches the other side with
// its type, and one at 2^31 or beyond is no integer that every reader would refuse as a value.
TEST(Wire, FloatsStayFloatsWhateverTheirValue) {
  for (const float f : {0.0f, 2.0f, -3.0f, 81.0f, 3e9f, -1e20f, 0.5f}) {
    const auto bytes = net::MessageWriter(net::Op::Rpc, 2).Float(f).Values({f}).Take();
    // The first field starts at index 2, after the op, and its leading byte has to be the same for
    // whole and fractional floats.
    EXPECT_EQ(bytes[2], 0xCA) << f;
    net::MessageReader r(bytes);
    EXPECT_EQ(r.Float(), f);
    const auto values = r.Values();
    ASSERT_TRUE(r.Done()) << f;
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], net::Value(f)) << f;
  }
}

TEST(Wire, ReaderFailsOnWrongTypeMissingFieldAndLeftovers) {
  auto bytes = net::MessageWriter(net::Op::JoinRoom, 2).String("a").Int(4).Take();
  {
    // Every case builds a new reader, because reads move through the message and a failure stays
    // with the reader.
    net::MessageReader r(bytes);
    r.Int(0, 10);  // a string is there
    EXPECT_FALSE(r.Ok());
  }
  {
    net::MessageReader r(bytes);
    r.String();
    EXPECT_FALSE(r.Done());  // one field left
  }
  {
    net::MessageReader r(bytes);
    r.String();
    r.Int(0, 3);  // out of bounds
    EXPECT_FALSE(r.Ok());
  }
  {
    std::vector<std::uint8_t> garbage{0xC1, 0x00, 0xFF};
    net::MessageReader r(garbage);
    // No field has been asked for yet: the constructor alone must notice that the header is bad.
    EXPECT_FALSE(r.Ok());
  }
}

TEST(StateCodec, CarStateFitsTheBudgetAndRoundTrips) {
  const net::Vector3 position(1234.567f, 0.25f, -987.654f);
  const net::Quaternion rotation = glm::angleAxis(0.7f, net::Vector3(0, 1, 0));
  const net::Vector3 velocity(23.4f, 0.0f, -11.2f);
  // The last view of actor 255: a room's first 255 actors' view ids take two varint bytes, the
  // highest actor's (32767) three.
  net::StateMessage m{255 * net::kViewsPerActor + 63, 0xBEEF, {position, rotation, velocity, 1.25f, -0.5f, 1.0f, true}};
  const auto body = net::EncodeState(m);
  const auto message = net::MessageWriter(net::Op::State, 1).Bin(body).Take();
  EXPECT_LE(message.size(), 40u);
  net::StateMessage highest = m;
  highest.viewId = net::kMaxActorNumber * net::kViewsPerActor + 63;
  // Only the view id differs, so the extra byte is its own. With 64 views per actor, 255 * 64 + 63
  // = 16383 is the most that two groups of seven bits can hold.
  EXPECT_EQ(net::EncodeState(highest).size(), body.size() + 1);
  EXPECT_EQ(net::DecodeState(net::EncodeState(highest))->viewId, highest.viewId);

  auto decoded = net::DecodeState(body);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->viewId, m.viewId);
  EXPECT_EQ(decoded->stamp, 0xBEEF);
  ASSERT_EQ(decoded->items.size(), 7u);
  const auto p = *decoded->items[0].As<net::Vector3>();
  EXPECT_NEAR(p.x, position.x, 1e-3);
  EXPECT_NEAR(p.z, position.z, 1e-3);
  const auto q = *decoded->items[1].As<net::Quaternion>();
  // q and -q are the same rotation, so the sign of the dot product is dropped before comparing.
  EXPECT_GT(std::abs(glm::dot(q, rotation)), 0.99999f);
  EXPECT_NEAR(decoded->items[3].Or(0.0f), 1.25f, 1e-3);
  EXPECT_NEAR(decoded->items[4].Or(0.0f), -0.5f, 1e-3);
  EXPECT_EQ(decoded->items[6], net::Value(true));
}

TEST(StateCodec, LargeValuesStayExactAndBadBodiesAreRefused) {
  net::StateMessage m{65, 1, {net::Vector3(1e5f, 0, 0), 5000.0f, -123456, std::string("ok")}};
  auto decoded = net::DecodeState(net::EncodeState(m));
  ASSERT_TRUE(decoded);
  // Exact equality here, where the test above allows its small values an error of 1e-3.
  EXPECT_EQ(decoded->items[0], net::Value(net::Vector3(1e5f, 0, 0)));
  EXPECT_EQ(decoded->items[1], net::Value(5000.0f));
  EXPECT_EQ(decoded->items[2], net::Value(-123456));
  EXPECT_EQ(decoded->items[3], net::Value("ok"));

  auto body = net::EncodeState(m);
  body.pop_back();
  EXPECT_FALSE(net::DecodeState(body));  // truncated
  // A body counts as valid only if its items end exactly at its last byte, neither before nor
  // after.
  body = net::EncodeState(m);
  body.push_back(0);
  EXPECT_FALSE(net::DecodeState(body));  // trailing byte
}

}  // namespace
