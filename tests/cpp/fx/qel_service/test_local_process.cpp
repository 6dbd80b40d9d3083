#include "fx/qel_service/local_process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fx/qel_service/pelmarix_connection.hpp"
#include "fx/qelnet_message_encoding/wire.hpp"

using namespace qel::fx::qel_service;
namespace wire = qel::fx::qelnet_message_encoding;

TEST(LocalProcess, AnEphemeralProcessStartsNothingAndShowsWhy) {
    setenv("QEL_EPHEMERAL", "1", 1);
    initialize_default_local_process();
    unsetenv("QEL_EPHEMERAL");
    const auto state = get_pelmarix_state();
    EXPECT_EQ(state_text(state.kind), "disabled");
    EXPECT_EQ(state.reason, "QEL_EPHEMERAL=1");
}

TEST(ProcessRole, RoleTextsAreReadAfterLowerCasing) {
    const std::pair<const char*, std::optional<ProcessRole>> cases[] = {
        {"USER", ProcessRole::UserPythonProcess},      {"UserPythonProcess", ProcessRole::UserPythonProcess},
        {"user_python_process", ProcessRole::UserPythonProcess}, {"Pelmarix", ProcessRole::Pelmarix},
        {"qpython", ProcessRole::QPython},              {"unset", ProcessRole::Unset},
        {" user", std::nullopt},                        {"user-python-process", std::nullopt},
        {"admin", std::nullopt},
    };
    for (const auto& [text, role] : cases) EXPECT_EQ(role_from_str(text), role) << text;
}

TEST(SessionWire, HelloAndDataMessagesHaveTheirFixedLayout) {
    wire::MessageId id;
    for (int i = 0; i < 10; ++i) id[i] = static_cast<std::uint8_t>(0xa0 + i);
    wire::NodeId node{0x21, 0x53, 0xdc, 0xf5, 0x2f, 0xad};
    const auto hello = wire::client_hello(0, id, node);
    ASSERT_EQ(hello.size(), 45u);
    EXPECT_EQ(hello[0], 0x29);
    EXPECT_EQ(hello[1], 36);
    EXPECT_EQ(hello[9], 0x21);
    EXPECT_EQ(hello[25], 0x4f);
    EXPECT_EQ(hello[26], 1);
    EXPECT_EQ(hello[44], 0);
    const auto frame = wire::parse_session_frame(hello);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->id, id);
    EXPECT_EQ(frame->identity, node);

    const std::uint8_t payload[] = {0x4f, 7};
    const auto message = wire::data_message(node, node, id, {1, node, id, 5 * wire::kTicksPerSecond}, payload);
    ASSERT_EQ(message.size(), 106u);
    const auto parsed = wire::parse_routed(message);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, wire::kDataMessageQelBinaryToken);
    EXPECT_EQ(std::vector<std::uint8_t>(parsed->payload.begin(), parsed->payload.end()),
              std::vector<std::uint8_t>(payload, payload + 2));
    auto broken = message;
    broken[62] = 4;  // no such return disposition
    EXPECT_FALSE(wire::parse_routed(broken));
    broken = message;
    broken[1] += 1;  // the declared size disagrees with the record
    EXPECT_FALSE(wire::parse_routed(broken));
}
