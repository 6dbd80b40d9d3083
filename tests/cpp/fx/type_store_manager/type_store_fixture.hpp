#pragma once
// Shared by the type store tests: a policy and a fake parent per test, restored afterwards, and
// a reader of the Event records the type store logged.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fx/log_store/log_store.hpp"
#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "fx/type_store_manager/parent_request.hpp"
#include "fx/type_store_manager/type_names.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_string.hpp"
#include "../log_store/record_reader.hpp"

namespace qel::fx::type_store_manager::testing {

inline std::string unique_suffix() {
    static std::atomic<int> n{0};
    static const unsigned seed = std::random_device{}();
    return "N" + std::to_string(seed % 100000) + "X" + std::to_string(n.fetch_add(1));
}

// An error value's parts, read back: its type's token and name, and its field names in order.
inline EntityTypeToken error_token(const ErrorWithoutUID_& e) {
    EntityTypeToken t;
    std::memcpy(t.data(), layout_types::Any0_::from(e).to_bytes().data() + 2, 5);
    return t;
}
inline std::string error_type_name(const ErrorWithoutUID_& e) {
    return entity_type_name_text(error_token(e)).value_or("<no name>");
}
inline std::vector<std::string> error_field_names(const ErrorWithoutUID_& e) {
    std::vector<std::string> names;
    layout_types::IteratorItemsDict1 items(
        layout_types::dict_item_region_at(layout_types::Any0_::from(e).to_bytes().data() + 7));
    while (auto kv = items.next()) names.emplace_back(kv->first.narrow<layout_types::String_>()->as_str());
    return names;
}

inline ParentReply encoding_reply(const EntityTypeToken& response_type, std::vector<std::uint8_t> bytes) {
    ParentReply r;
    r.type_name = "EncodingResponse";
    r.type_token = response_type;
    r.fields.push_back({"encoding", ReplyBytes{std::move(bytes)}});
    return r;
}

class TypeStoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        install_parent_request_handler({});
        override_unknown_entity_type_policy_for_testing(std::nullopt);
    }

    void use_policy(UnknownEntityTypePolicy p) { override_unknown_entity_type_policy_for_testing(p); }

    // A fake parent that records each request and answers with `answer`.
    template <class F>
    void play_parent(F answer) {
        install_parent_request_handler([this, answer](const ParentRequest& req, double timeout) {
            requests.push_back(req);
            timeouts.push_back(timeout);
            return answer(req);
        });
    }
    void count_parent_requests() {
        play_parent([](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> {
            return std::unexpected(make_error_value("NotConnected", "no parent in this test"));
        });
    }

    std::vector<ParentRequest> requests;
    std::vector<double> timeouts;
};

// The `Event` records whose "name" field is `name`, once at least `count` of them are stored
// (bounded wait: the collector stores records shortly after they are handed over).
inline std::vector<log_store::RecordEntity> events_named(const std::string& name, std::size_t count) {
    std::vector<log_store::RecordEntity> found;
    for (int i = 0; i < 500; ++i) {
        found.clear();
        log_store::read_log_store([&](const log_store::LogStore& s) {
            const type_store_manager::EntityTypeToken event{0xb4, 0xe8, 0x59, 0xda, 0xed};
            for (const auto& r : s.global) {
                auto e = log_store::testing::read_record_entity(r.content);
                if (!e || e->token != event) continue;
                const auto* n = e->field("name");
                if (n && std::get_if<std::string>(n) && std::get<std::string>(*n) == name) found.push_back(*e);
            }
        });
        if (found.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return found;
}

inline std::vector<std::string> field_keys(const log_store::RecordEntity& e) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : e.fields) keys.push_back(k);
    return keys;
}

inline std::string text_field(const log_store::RecordEntity& e, std::string_view key) {
    const auto* v = e.field(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<missing>";
}

// A directory of its own under the system's temporary directory, removed afterwards.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() / ("qel_type_store_" + unique_suffix());
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qel::fx::type_store_manager::testing
